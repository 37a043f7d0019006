// Building the resource descriptor of a new archive: one ResourceInfo
// entry per resource, written behind the data stream once every resource
// is in.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace morvane {

class DescriptorBuilder {
 public:
  // Adds one ResourceInfo entry. `typeName` must outlive the builder (it
  // is a name of the type registry). A `nameKeeper` that holds `name` is
  // kept with it instead of a copy, so that a long name read where its
  // text stands is not held twice. OutOfMemory when memory runs out.
  [[nodiscard]] Status AddResourceInfo(const char* typeName, const char* name,
                                       const uint32_t memory[4],
                                       std::shared_ptr<const std::string> nameKeeper = nullptr);

  // Prints the descriptor at the file's position: the declaration, the
  // root element `xml` and every entry added; the file's failure when it
  // refuses bytes, OutOfMemory when memory runs out.
  [[nodiscard]] Status WriteDescriptor(FileWriter* file) const;

  // Prints the entries added so far, without declaration and root, into
  // `text`; OutOfMemory when memory runs out.
  [[nodiscard]] Status PrintEntries(std::string* text) const;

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
  // Each entry's name and a zero byte, in order, in blocks, but for the
  // names kept where they stand.
  std::vector<std::string> names_;
  struct KeptName {
    size_t entry;  // index into entries_
    const char* name;
    std::shared_ptr<const std::string> keeper;
  };
  std::vector<KeptName> keptNames_;  // by entry
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
