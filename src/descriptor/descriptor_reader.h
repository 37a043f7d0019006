// Reading the resource descriptor: the XML text at the end of every
// archive that holds one ResourceInfo entry, with the resource's name, per
// resource. The text is kept as read; names are taken from it in parts, in
// the order of the resources, as they are asked for.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_READER_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "descriptor/descriptor.h"
#include "platform/file.h"
#include "xml/xml_reader.h"

namespace morvane {

class DescriptorReader {
 public:
  // Reads every byte from `descriptorOffset` to the end of the file, to be
  // parsed when a name is first asked for. A text that does not parse is
  // no failure; an offset beyond the end of the file is, and so is memory
  // that runs out. A text that could make more nodes than `resourceCount`
  // entries use is not parsed: it names no resource, like a text that
  // does not parse, and so does a text that nests deeper than kMaxXmlDepth.
  // The bytes of a text refused for its nodes are read only when
  // `keepRefusedText` asks for them (a dump copies them). Corruption for
  // an offset past the end, OutOfMemory, or the file's failure.
  [[nodiscard]] Status Read(FileReader* file, uint32_t descriptorOffset, uint32_t resourceCount,
                            bool keepRefusedText);

  // Read for a text in memory, as if it filled a file behind its resources
  // (tests and fuzzing).
  void ReadText(std::string text, uint32_t resourceCount);

  // The name of the next entry (kNotAvailable when there is no usable
  // one), exactly as it stands between its tags, entities decoded. The
  // text lives until the next name is taken.
  const char* NextResourceName();

  // Counts one resource whose name nobody may ask for yet: it is taken only
  // when currentName() is next asked for. A walk that never asks for names
  // (a quiet listing) never parses the text.
  void PassResourceName() { ++namesPending_; }

  // The name of the resource passed last (see PassResourceName); valid
  // until the next name is taken.
  const char* currentName();

  // Where the name taken last stands in the text, when it is the text's
  // own bytes there (no entity, nothing decoded), as nearly every name is:
  // a caller that keeps the text can keep the name as its place in it.
  struct TextSpan {
    size_t start = 0;
    size_t size = 0;
  };
  std::optional<TextSpan> currentNameInText() const { return nameInText_; }

  // The TypeName of the entry whose name was taken last, exactly as it
  // stands between its tags; nullptr when no entry stood there or it has
  // none. Valid as long as currentName().
  const char* currentTypeName() const { return currentTypeName_; }

  // Where the entry of the name taken last starts and ends in the text;
  // both 0 when no entry stood there.
  size_t entryStart() const { return entryStart_; }
  size_t entryEnd() const { return entryEnd_; }

  // Where the child of the root that the name after those taken (and
  // passed) so far would come from starts in the text; nothing when no
  // child stands there. An entry written in front of it names the next
  // resource, whatever children follow. The walk moves on to it, so the
  // name taken last, which may be read where it stands, is gone.
  std::optional<size_t> NextEntryStart();

  // True when the descriptor read ends early or cannot be read: its text
  // does not end with the root element's end, or, once names were taken,
  // it did not parse, has no root, or ran out of entries before the
  // resources did. Only the text's end is looked at for this alone.
  bool Damaged() const;

  // True once memory ran out while names were taken: that name and every
  // later one is kNotAvailable. Not counted as damage (Damaged()).
  bool outOfMemory() const { return outOfMemory_; }

  // The raw bytes read by Read; none for a refused text that was not kept.
  std::string_view descriptorText() const { return text_; }
  uint32_t descriptorLength() const { return static_cast<uint32_t>(text_.size()); }

  // Hands over the raw bytes read by Read; the reader is then as new.
  std::string TakeText();

  // Releases everything; the reader is then as new.
  void Clear();

 private:
  void TakeName();
  // Brings the walk over the root's children to the entry the next name
  // comes from: the first ResourceInfo entry at the start, else the child
  // after the entry taken last; may throw std::bad_alloc.
  void ReachNextEntry();

  std::string text_;
  bool read_ = false;
  bool parsable_ = false;                    // not refused for its nodes
  std::unique_ptr<XmlChildReader> entries_;  // made when a name is first taken
  bool onEntry_ = false;                     // entries_ stands on the next entry
  bool moveOn_ = false;                      // entries_ still stands on the entry taken last
  uint32_t namesPending_ = 0;
  bool namesMissing_ = false;  // a name was taken where no entry stood
  bool outOfMemory_ = false;
  std::string name_;
  const char* currentName_ = nullptr;
  std::optional<TextSpan> nameInText_;
  std::string typeName_;
  const char* currentTypeName_ = nullptr;
  size_t entryStart_ = 0;
  size_t entryEnd_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_READER_H_
