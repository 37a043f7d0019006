// Building the resource descriptor of a new archive: one ResourceInfo
// entry per resource, written behind the data stream once every resource
// is in.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace morvane {

class DescriptorBuilder {
 public:
  // Adds one ResourceInfo entry. `typeName` must outlive the builder (it
  // is a name of the type registry). False when memory runs out.
  bool AddResourceInfo(const char* typeName, const char* name, const uint32_t memory[4]);

  // Prints the descriptor at the file's position: the declaration, the
  // root element `xml` and every entry added; false when the file reports
  // an error.
  bool WriteDescriptor(File* file) const;

  // Prints the entries added so far, without declaration and root, into
  // `text`; false when memory runs out.
  bool PrintEntries(std::string* text) const;

  // Lets every entry go; the builder is then as new.
  void Clear();

 private:
  // What an entry holds, kept small: the printed text of a descriptor of
  // many resources costs ten times as much.
  struct Entry {
    const char* typeName;
    uint32_t memory[4];
  };
  // Calls `visit(entry, name)` for each entry in order.
  template <typename Visit>
  void ForEachEntry(Visit visit) const;

  std::vector<Entry> entries_;
  // Each entry's name and a zero byte, in order, in blocks.
  std::vector<std::string> names_;
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
