// The sds dump: every extracted resource unchanged behind its entry header,
// in one file. Each record is the 26-byte entry header with the registry
// index in place of the archive type id, the entry's stored checksum and
// the payload; a 26-byte end record (0xFFFFFFFF, then zeros) follows the
// last one, and the archive's descriptor bytes run from there to the end.
// `e -s` writes it (extract/dump_writer.h), `c -s` reads it
// (create/dump_reader.h).
#ifndef MORVANE_STREAM_MAP_SDS_DUMP_H_
#define MORVANE_STREAM_MAP_SDS_DUMP_H_

#include <cstdint>

namespace morvane {

// The type field of the end record, where a record holds a registry index.
constexpr uint32_t kDumpEndRecordType = 0xFFFFFFFF;

}  // namespace morvane

#endif  // MORVANE_STREAM_MAP_SDS_DUMP_H_
