// The resource descriptor: the XML text at the end of every archive that
// holds one ResourceInfo entry, with the resource's name, per resource.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_H_

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "xml/xml_parse.h"
#include "xml/xml_shape.h"

namespace morvane {

// The name that stands for no name.
extern const char kNotAvailable[];

class ResourceDescriptor {
 public:
  // Reads every byte from `descriptorOffset` to the end of the file, to be
  // parsed when a name is first asked for; the cursor then stands on the
  // first ResourceInfo entry. A text that does not parse is no failure; an
  // offset beyond the end of the file is. A text that could make more nodes
  // than `resourceCount` entries use, or that nests deeper than any
  // descriptor needs, is not parsed: it names no resource, like a text that
  // does not parse. The bytes of a text refused for its nodes are read only
  // when `keepRefusedText` asks for them (a dump copies them).
  bool ReadDescriptor(File* file, uint32_t descriptorOffset, uint32_t resourceCount,
                      bool keepRefusedText);

  // An empty descriptor: the declaration and the root element `xml`.
  bool CreateDescriptor();

  // Appends one ResourceInfo entry under the root.
  bool AddResourceInfo(const char* typeName, const char* name, const uint32_t memory[4]);

  // The name of the entry under the cursor (kNotAvailable when there is no
  // usable one), then moves the cursor on. The text lives until the next
  // name is taken.
  const char* NextResourceName();

  // Counts one resource whose name nobody may ask for: the cursor moves on
  // only when currentName() is next asked for. A walk that never asks for
  // names (a quiet listing) never parses the text.
  void PassResourceName() { ++namesPending_; }

  // Prints the document at the file's position; false when the file reports
  // an error.
  bool WriteDescriptor(File* file) const;

  // True when the descriptor read ends early or cannot be read: its text
  // does not end with the root element's end, or, once names were taken,
  // it did not parse, has no root, or ran out of entries before the
  // resources did. Texts are looked at, never parsed, for this alone: a
  // walk that takes no names stays as cheap as it was.
  bool Damaged() const;

  // Releases everything; the descriptor is then as new.
  void Clear();

  // The name of the resource passed last (see PassResourceName); valid
  // until the next name is taken.
  const char* currentName() const;
  // The raw bytes read by ReadDescriptor, followed by one zero byte; none
  // for a refused text that was not kept.
  std::string_view descriptorText() const {
    return std::string_view(descriptorText_.data(), descriptorLength());
  }
  uint32_t descriptorLength() const {
    return descriptorText_.empty() ? 0
                                   : static_cast<uint32_t>(descriptorText_.size() - kXmlParseSlack);
  }

 private:
  // Puts the cursor on the entry whose name is to be taken next, parsing
  // as much more of the text as that needs.
  void FindNextEntry() const;
  // Parses the root and its first `children` children, in a new document.
  void ParsePrefix(uint64_t children) const;
  // Where the next part's parse starts (see descriptor.cpp).
  char* ResumeAtPartEnd(const char* rootContent) const;
  const char* TakeName() const;

  // Filled lazily: a name asked for parses the text read from the file.
  mutable std::unique_ptr<TiXmlDocument> descriptor_;
  mutable TiXmlNode* descriptorCursor_ = nullptr;
  mutable TiXmlNode* namedEntry_ = nullptr;  // holds currentName_
  mutable const char* currentName_ = nullptr;
  mutable uint32_t namesPending_ = 0;
  mutable bool parsePending_ = false;                  // the text may be parsed further
  mutable uint64_t childrenParsed_ = 0;                // of the root, by the last parse
  mutable std::unique_ptr<XmlPrefixWalk> prefixWalk_;  // up to the last part
  mutable XmlNodeCeiling ceiling_;                     // of the text up to ceilingEnd_
  mutable char* ceilingEnd_ = nullptr;
  mutable char* partEnd_ = nullptr;  // of the last part, when more children follow
  mutable std::string hiddenText_;   // bytes under the head copied for a parse
  mutable uint64_t namesTaken_ = 0;
  mutable bool namesMissing_ = false;  // a name was taken where no entry stood
  // The bytes read, then kXmlParseSlack zeros. A parse of a part of it
  // puts a zero behind that part for its time.
  mutable std::string descriptorText_;
  bool creating_ = false;
  std::string createdEntries_;  // the printed ResourceInfo entries
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_H_
