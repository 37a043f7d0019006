// Building the resource descriptor of a new archive: one ResourceInfo
// entry per resource, kept as printed text, and the whole text written
// behind the data stream.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace morvane {

class DescriptorBuilder {
 public:
  // Appends one ResourceInfo entry under the root. False when memory runs
  // out.
  bool AddResourceInfo(const char* typeName, const char* name, const uint32_t memory[4]);

  // Prints the descriptor at the file's position: the declaration, the
  // root element `xml` and every entry added; false when the file reports
  // an error.
  bool WriteDescriptor(File* file) const;

  // Lets every entry go; the builder is then as new.
  void Clear();

 private:
  std::string entries_;  // the printed ResourceInfo entries
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_BUILDER_H_
