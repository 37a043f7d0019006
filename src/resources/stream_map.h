// The stream map: the XML file that extraction writes next to the extracted
// files and that creation reads to rebuild an archive from them. One
// `Resource` element per extracted resource, in archive order; every value
// is the text of a child element. Extraction writes it through
// StreamMapWriter (stream_map_writer.h).
#ifndef MORVANE_RESOURCES_STREAM_MAP_H_
#define MORVANE_RESOURCES_STREAM_MAP_H_

#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/resource_types.h"
#include "platform/file_system.h"

namespace morvane {

// Bit of ResourceDefinition::flags: rebuild with the generic builder.
constexpr uint32_t kRawFlag = 1;

// One file of a Script resource. The texts belong to the loaded document.
struct ScriptEntry {
  const char* name = nullptr;
  const char* path = nullptr;
};

// What creation reads from one `Resource` element. The texts point into the
// loaded document and live as long as it does.
struct ResourceDefinition {
  uint32_t type = kNoType;  // registry index
  const char* path = nullptr;
  uint32_t flags = 0;
  const char* name = nullptr;
  const char* header = nullptr;
  std::vector<ScriptEntry> scripts;

  bool raw() const { return (flags & kRawFlag) != 0; }
};

// Writes 2 × count upper-case hexadecimal digits, high nibble first, and a
// terminating zero into `out`, which holds at least 2 × count + 1 bytes.
// Returns the position after the last digit.
char* HexEncode(char* out, const uint8_t* bytes, uint32_t count);

// Reading.

// The distinct registry indices named by the `Type` of the map's `Resource`
// elements, in the order of their first appearance.
std::vector<uint32_t> CollectMapTypes(const TiXmlDocument& document);

// Fills `definition` from the children of one `Resource` element. True when
// it names a known type and, unless that type is Script, a path.
bool ParseResourceDefinition(const TiXmlElement& resource, ResourceDefinition* definition);

// The bytes of the regular files of `files` that the `Resource` elements
// under `root` name, as creation will copy them, relative paths starting
// from `sourceFolder` (see SourcePath in build_context.h): a Script's
// files, every other resource's Path. Records that creation would refuse
// count nothing.
uint64_t MapSourceBytes(FileSystem& files, const TiXmlElement& root,
                        const std::string& sourceFolder);

// Appends the name and path of one `Script` element to the definition's
// script list; an element without either is dropped. False only when the
// list cannot grow.
bool ParseScriptEntry(const TiXmlElement& script, ResourceDefinition* definition);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_STREAM_MAP_H_
