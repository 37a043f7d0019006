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
#include <string>
#include <vector>

#include "format/resource_types.h"
#include "platform/file_system.h"
#include "xml/xml_reader.h"

namespace morvane {

// Bit of ResourceDefinition::flags: rebuild with the generic builder.
constexpr uint32_t kRawFlag = 1;

// One file of a Script resource.
struct ScriptEntry {
  const char* name = nullptr;
  const char* path = nullptr;
  std::string nameText, pathText;  // behind the two
};

// What creation reads from one `Resource` element. The texts are the
// definition's own; nullptr stands for a child that is not there.
struct ResourceDefinition {
  ResourceDefinition() = default;
  ResourceDefinition(const ResourceDefinition&) = delete;
  ResourceDefinition& operator=(const ResourceDefinition&) = delete;

  uint32_t type = kNoType;  // registry index
  const char* path = nullptr;
  uint32_t flags = 0;
  const char* name = nullptr;
  const char* header = nullptr;
  std::vector<ScriptEntry> scripts;

  bool raw() const { return (flags & kRawFlag) != 0; }

  std::string pathText, nameText, headerText;  // behind the pointers
};

class StreamMapReader {
 public:
  // Reads the map's text from `path` of `files` as a file is loaded for XML: line ends become
  // "\n" and the text ends at its first zero byte. False, with `error`
  // set, when it cannot be read (a path that is not a regular file is one
  // that cannot be opened) or is empty; `outOfMemory` tells when memory
  // ran out.
  bool Load(FileSystem& files, const char* path, XmlLoadError* error, bool* outOfMemory);

  // Load for a text in memory in place of a file (tests and fuzzing).
  void LoadText(std::string text);

  // A reader of the same text with a walk of its own.
  StreamMapReader Fork() const;

  // Starts a walk over the records from the first.
  void Rewind();

  enum class Step {
    kRecord,     // `definition` holds the next record
    kIncorrect,  // the next record defines no resource: no known type, or no path
    kEnd,        // no record follows
    kFailed,     // the text stops the walk: failed() and error() tell why
  };
  // Fills `definition` from the next `Resource` element of the root
  // `StreamMap`.
  Step Next(ResourceDefinition* definition);

  bool outOfMemory() const { return outOfMemory_; }
  const XmlLoadError& error() const { return error_; }

 private:
  std::shared_ptr<const std::string> text_;
  std::unique_ptr<XmlChildReader> records_;
  bool outOfMemory_ = false;
  XmlLoadError error_;
};

// Walks the whole map once: the distinct registry indices named by the
// `Type` of the records, in the order of their first appearance. False,
// with reader.error() or reader.outOfMemory() telling why, when the map
// stops the walk.
bool CollectMapTypes(StreamMapReader& reader, std::vector<uint32_t>* types);

// The bytes of the regular files of `files` that the records name, as creation will
// copy them, relative paths starting from `sourceFolder` (see SourcePath
// in build_context.h): a Script's files, every other resource's Path.
// Records that creation would refuse count nothing. The walk is its own:
// a walk of `reader` goes on unchanged.
uint64_t MapSourceBytes(FileSystem& files, const StreamMapReader& reader,
                        const std::string& sourceFolder);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_STREAM_MAP_READER_H_
