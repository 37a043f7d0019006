// The resource descriptor: the XML text at the end of every archive that
// holds one ResourceInfo entry, with the resource's name, per resource.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_H_

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace morvane {

// The name that stands for no name.
extern const char kNotAvailable[];

class ResourceDescriptor {
 public:
  // Reads every byte from `descriptorOffset` to the end of the file, parses
  // it and stands on the first ResourceInfo entry. A text that does not
  // parse is no failure; an offset beyond the end of the file is.
  bool ReadDescriptor(File* file, uint32_t descriptorOffset);

  // An empty document: the declaration and the root element `xml`.
  bool CreateDescriptor();

  // Appends one ResourceInfo entry under the root.
  bool AddResourceInfo(const char* typeName, const char* name, const uint32_t memory[4]);

  // The name of the entry under the cursor (kNotAvailable when there is no
  // usable one), then moves the cursor on. The text lives until Clear().
  const char* NextResourceName();

  // Prints the document at the file's position; false when the file reports
  // an error.
  bool WriteDescriptor(File* file) const;

  // Releases everything; the descriptor is then as new.
  void Clear();

  const char* currentName() const { return currentName_; }
  // The raw bytes read by ReadDescriptor, followed by one zero byte.
  const std::string& descriptorText() const { return descriptorText_; }
  uint32_t descriptorLength() const { return static_cast<uint32_t>(descriptorText_.size()); }

 private:
  std::unique_ptr<TiXmlDocument> descriptor_;
  TiXmlNode* descriptorCursor_ = nullptr;
  const char* currentName_ = nullptr;
  std::string descriptorText_;
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_H_
