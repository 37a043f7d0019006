// The stream map: the XML file that extraction writes next to the extracted
// files and that creation reads to rebuild an archive from them. One
// `Resource` element per extracted resource, in archive order; every value
// is the text of a child element. Extraction writes it through
// StreamMapWriter (stream_map_writer.h), creation reads it through
// StreamMapReader (stream_map_reader.h).
#ifndef MORVANE_STREAM_MAP_STREAM_MAP_H_
#define MORVANE_STREAM_MAP_STREAM_MAP_H_

#include "stream_map/stream_map_reader.h"

#endif  // MORVANE_STREAM_MAP_STREAM_MAP_H_
