// The stream map: the XML file that extraction writes next to the extracted
// files and that creation reads to rebuild an archive from them. One
// `Resource` element per extracted resource, in archive order; every value
// is the text of a child element. Extraction writes it through
// StreamMapWriter (stream_map_writer.h), creation reads it through
// StreamMapReader (stream_map_reader.h).
#ifndef MORVANE_RESOURCES_STREAM_MAP_H_
#define MORVANE_RESOURCES_STREAM_MAP_H_

#include <cstdint>

#include "resources/stream_map_reader.h"

namespace morvane {

// Writes 2 × count upper-case hexadecimal digits, high nibble first, and a
// terminating zero into `out`, which holds at least 2 × count + 1 bytes.
// Returns the position after the last digit.
char* HexEncode(char* out, const uint8_t* bytes, uint32_t count);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_STREAM_MAP_H_
