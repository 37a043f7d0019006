#include "extract/dump_writer.h"

#include "archive/byte_order.h"
#include "archive/entry.h"
#include "stream_map/sds_dump.h"

namespace morvane {

Status WriteDumpRecordHeader(FileWriter* dump, const ArchiveReader& archive,
                             uint32_t registryIndex) {
  EntryHeader entry = archive.entryHeader();
  entry.typeId = registryIndex;
  uint8_t bytes[kEntryHeaderSize + 4];
  EncodeEntryHeader(entry, bytes);
  StoreU32(bytes + kEntryHeaderSize, archive.entryChecksum());
  return dump->Write(bytes, sizeof(bytes));
}

Status WriteDumpEnd(FileWriter* dump, const ArchiveReader& archive) {
  uint8_t end[kEntryHeaderSize] = {};
  StoreU32(end, kDumpEndRecordType);
  Status written = dump->Write(end, sizeof(end));
  // An Open that failed late (at the block table, say) has read the
  // descriptor already; only an archive that opened has descriptor bytes.
  if (!written.ok() || !archive.is_open()) return written;
  const DescriptorReader& descriptor = archive.descriptor();
  return dump->Write(descriptor.descriptorText().data(), descriptor.descriptorLength());
}

}  // namespace morvane
