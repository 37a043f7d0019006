// The sds dump as `c -s` reads it (the format: stream_map/sds_dump.h).
#ifndef MORVANE_CREATE_DUMP_READER_H_
#define MORVANE_CREATE_DUMP_READER_H_

#include <cstdint>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/file.h"
#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/copy.h"

namespace morvane {

// Creation, first pass: the registry indices of the records in the order of
// their first appearance, and how many records there are (`records`, when
// given). Checks every record header and that an end record comes before
// the end of the file; Corruption after a message naming `dumpPath` when
// one does not, which refuses the dump.
[[nodiscard]] Status CollectDumpTypes(FileReader* dump, const char* dumpPath,
                                      std::vector<uint32_t>* types, Reporter& reporter,
                                      uint32_t* records = nullptr);

// Creation, second pass: copies every record from the start of the dump
// into the archive's data stream, with the archive's type id and a new
// checksum, and counts it in the header totals. Leaves the dump behind its
// end record. Fails when the dump (Corruption, after a message of its
// own) or the stream fails.
[[nodiscard]] Status CopyDumpRecords(FileReader* dump, const char* dumpPath, ArchiveWriter* archive,
                                     CopyBuffer* buffer, Reporter& reporter);

// Creation, after FinishForDescriptor: copies the rest of the dump, the
// descriptor bytes, unchanged behind the archive's data stream. Not ok
// when the archive refused bytes.
[[nodiscard]] Status CopyDumpDescriptor(FileReader* dump, ArchiveWriter* archive,
                                        CopyBuffer* buffer);

}  // namespace morvane

#endif  // MORVANE_CREATE_DUMP_READER_H_
