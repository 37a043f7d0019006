// Reading the stream map: the XML file that extraction writes next to the
// extracted files and that creation reads to rebuild an archive from them.
// One `Resource` element per resource, in archive order; every value is
// the text of a child element, read with white space condensed (a blank
// written as "&#x20;" stays one). The map is read record by record, in
// parts, so that memory follows its text and not a document of it.
#ifndef MORVANE_RESOURCES_STREAM_MAP_READER_H_
#define MORVANE_RESOURCES_STREAM_MAP_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/resource_types.h"
#include "platform/file_system.h"
#include "xml/xml_reader.h"

namespace morvane {

// Bit of ResourceDefinition::flags: rebuild with the generic builder.
constexpr uint32_t kRawFlag = 1;

// The names of an entry's four memory figures, in entry header order, as
// the descriptor and the stream map call them.
extern const char* const kMemoryFigureElements[4];

// One file of a Script resource.
struct ScriptEntry {
  const char* name = nullptr;
  const char* path = nullptr;
  std::string nameText, pathText;  // behind the two, unless read in place
  // The four hash words of `Hash`, in payload order, and the CRC-32 of the
  // file they were made for (`Crc`); without a Crc they are kept whatever
  // the file holds.
  bool hasHash = false;
  uint32_t hash[4] = {0, 0, 0, 0};
  bool hasCrc = false;
  uint32_t crc = 0;
};

// What creation reads from one `Resource` element. The texts are the
// definition's own, but for a text of 64 KiB or more, which is read where
// it stands in the part of the walk's text that the definition keeps, not
// copied; nullptr stands for a child that is not there.
struct ResourceDefinition {
  ResourceDefinition() = default;
  ResourceDefinition(const ResourceDefinition&) = delete;
  ResourceDefinition& operator=(const ResourceDefinition&) = delete;

  uint32_t type = kNoType;  // registry index
  const char* path = nullptr;
  uint32_t flags = 0;
  const char* name = nullptr;
  const char* header = nullptr;
  // `SourceDataDescription`: the descriptor's name where it differs from
  // the name the payload stores (`name`).
  const char* sourceName = nullptr;
  // SlotRamRequired, SlotVramRequired, OtherRamRequired, OtherVramRequired.
  uint32_t memory[4] = {0, 0, 0, 0};
  std::vector<ScriptEntry> scripts;

  bool raw() const { return (flags & kRawFlag) != 0; }

  // What holds `text`, one of the definition's texts, when it was read in
  // place into a part of the walk's text that holds little else, so that
  // a long name can be kept past the definition without a copy; nullptr
  // for any other text.
  std::shared_ptr<const std::string> KeeperOf(const char* text) const;

  // Behind the pointers, unless read in place.
  std::string pathText, nameText, headerText, sourceNameText;
  // The part of the walk's text that holds the texts read in place.
  std::shared_ptr<const std::string> keptPart;
};

class StreamMapReader {
 public:
  // Reads the map's text from `path` of `files` as a file is loaded for XML: line ends become
  // "\n" and the text ends at its first zero byte. Fails, with `error`
  // set, when it cannot be read (the file system's reason; a path that is
  // not a regular file is one that cannot be opened) or is empty
  // (Corruption); OutOfMemory, `error` untouched, when memory ran out.
  [[nodiscard]] Status Load(FileSystem& files, const char* path, XmlLoadError* error);

  // Load for a text in memory in place of a file (tests and fuzzing).
  void LoadText(std::string text);

  // A reader of the same text with a walk of its own.
  StreamMapReader Fork() const;

  // Starts a walk over the records from the first.
  void Rewind();

  enum class Step {
    kRecord,  // `definition` holds the next record
    // The next record defines no resource: no known type, no path, or a
    // memory figure that is not an unsigned 32-bit decimal, a Hash that is
    // not 32 or a Crc that is not 8 hexadecimal digits (either case).
    kIncorrect,
    kEnd,     // no record follows
    kFailed,  // the text stops the walk: failed() and error() tell why
  };
  // Fills `definition` from the next `Resource` element of the root
  // `StreamMap`.
  Step Next(ResourceDefinition* definition);

  // The `Type` texts of the `Types` elements that this walk has passed,
  // in their order; "" for one without text.
  const std::vector<std::string>& tableNames() const { return tableNames_; }

  bool outOfMemory() const { return outOfMemory_; }
  const XmlLoadError& error() const { return error_; }

 private:
  std::shared_ptr<const std::string> text_;
  std::unique_ptr<XmlChildReader> records_;
  // Takes the names of a `Types` element into tableNames_.
  void ReadTableNames(pugi::xml_node types);

  bool outOfMemory_ = false;
  XmlLoadError error_;
  std::vector<std::string> tableNames_;
};

// Walks the whole map once for the types of a new archive's table: the
// names of every `Types` element (each once, in their order, wherever the
// element stands), then the types of the records that creation will write,
// in order of first appearance. A record counts when it defines a
// resource and its source can be opened now (a Script always writes its
// resource), its files looked up in `files` from `sourceFolder`. Fails,
// with reader.error() or reader.outOfMemory() telling why, when the map
// stops the walk (Corruption), OutOfMemory when memory ran out. A `Types`
// name the registry lacks sets `unknownType`.
[[nodiscard]] Status CollectMapTypes(FileSystem& files, StreamMapReader& reader,
                                     const std::string& sourceFolder, std::vector<uint32_t>* types,
                                     std::optional<std::string>* unknownType);

// The bytes of the regular files of `files` that the records name, as creation will
// copy them, relative paths starting from `sourceFolder` (see SourcePath
// in build_context.h): a Script's files, every other resource's Path.
// Records that creation would refuse count nothing. The walk is its own:
// a walk of `reader` goes on unchanged.
uint64_t MapSourceBytes(FileSystem& files, const StreamMapReader& reader,
                        const std::string& sourceFolder);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_STREAM_MAP_READER_H_
