// The sds dump: every extracted resource unchanged behind its entry header,
// in one file. Each record is the 26-byte entry header with the registry
// index in place of the archive type id, the entry's stored checksum and
// the payload; a 26-byte end record (0xFFFFFFFF, then zeros) follows the
// last one, and the archive's descriptor bytes run from there to the end.
#ifndef MORVANE_TRANSFER_SDS_DUMP_H_
#define MORVANE_TRANSFER_SDS_DUMP_H_

#include <cstdint>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "platform/file.h"
#include "platform/status.h"
#include "report/reporter.h"
#include "resources/copy.h"

namespace morvane {

// Extraction: writes the record header and checksum of the entry the
// archive has just read; the caller copies the payload behind it.
[[nodiscard]] Status WriteDumpRecordHeader(FileWriter* dump, const ArchiveReader& archive,
                                           uint32_t registryIndex);

// Extraction: the end record, then the descriptor bytes of `archive` (none
// when it is not open).
[[nodiscard]] Status WriteDumpEnd(FileWriter* dump, const ArchiveReader& archive);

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

#endif  // MORVANE_TRANSFER_SDS_DUMP_H_
