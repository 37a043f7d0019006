// The sds dump as `e -s` writes it (the format: stream_map/sds_dump.h).
#ifndef MORVANE_EXTRACT_DUMP_WRITER_H_
#define MORVANE_EXTRACT_DUMP_WRITER_H_

#include <cstdint>

#include "archive/archive_reader.h"
#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

// Extraction: writes the record header and checksum of the entry the
// archive has just read; the caller copies the payload behind it.
[[nodiscard]] Status WriteDumpRecordHeader(FileWriter* dump, const ArchiveReader& archive,
                                           uint32_t registryIndex);

// Extraction: the end record, then the descriptor bytes of `archive` (none
// when it is not open).
[[nodiscard]] Status WriteDumpEnd(FileWriter* dump, const ArchiveReader& archive);

}  // namespace morvane

#endif  // MORVANE_EXTRACT_DUMP_WRITER_H_
