#include "transfer/sds_dump.h"

#include "archive/byte_order.h"
#include "archive/entry.h"
#include "format/resource_types.h"

namespace morvane {

namespace {

constexpr uint32_t kEndRecordType = 0xFFFFFFFF;

enum class RecordKind { kResource, kEnd, kBroken };

// A dump refused after its message.
Status Refused() { return Status::Corruption("a damaged sds dump"); }

void ReportMissingEnd(Reporter& reporter, const char* dumpPath) {
  reporter.Stopped("Sds dump \"%s\" ends without an end record!\n", dumpPath);
}

// Reads one record header at the dump's position and checks it.
RecordKind ReadRecordHeader(FileReader* dump, const char* dumpPath, EntryHeader* entry,
                            Reporter& reporter) {
  uint8_t bytes[kEntryHeaderSize];
  if (!dump->ReadExact(bytes, sizeof(bytes)).ok()) {
    ReportMissingEnd(reporter, dumpPath);
    return RecordKind::kBroken;
  }
  *entry = DecodeEntryHeader(bytes);
  if (entry->typeId == kEndRecordType) return RecordKind::kEnd;
  if (entry->typeId >= kResourceTypeCount) {
    reporter.Stopped("Invalid resource type %u in sds dump \"%s\"!\n", entry->typeId, dumpPath);
    return RecordKind::kBroken;
  }
  if (entry->size < kEntryOverhead) {
    reporter.Stopped("Invalid entry size %u in sds dump \"%s\"!\n", entry->size, dumpPath);
    return RecordKind::kBroken;
  }
  return RecordKind::kResource;
}

}  // namespace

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
  StoreU32(end, kEndRecordType);
  Status written = dump->Write(end, sizeof(end));
  // An Open that failed late (at the block table, say) has read the
  // descriptor already; only an archive that opened has descriptor bytes.
  if (!written.ok() || !archive.is_open()) return written;
  const DescriptorReader& descriptor = archive.descriptor();
  return dump->Write(descriptor.descriptorText().data(), descriptor.descriptorLength());
}

Status CollectDumpTypes(FileReader* dump, const char* dumpPath, std::vector<uint32_t>* types,
                        Reporter& reporter, uint32_t* records) {
  types->clear();
  if (records != nullptr) *records = 0;
  bool seen[kResourceTypeCount] = {};
  Result<uint64_t> dumpSize = dump->Size();
  if (!dumpSize.ok()) {
    ReportMissingEnd(reporter, dumpPath);
    return dumpSize.status();
  }
  dump->SeekTo(0);
  for (;;) {
    EntryHeader entry;
    RecordKind kind = ReadRecordHeader(dump, dumpPath, &entry, reporter);
    if (kind == RecordKind::kEnd) return Status::Ok();
    if (kind == RecordKind::kBroken) return Refused();
    if (records != nullptr) ++*records;
    if (!seen[entry.typeId]) {
      seen[entry.typeId] = true;
      types->push_back(entry.typeId);
    }
    // Over the checksum and the payload. A record that runs past the end of
    // the file cannot be followed by the end record.
    uint64_t next = dump->Position() + (entry.size - kEntryHeaderSize);
    if (next > dumpSize.value()) {
      ReportMissingEnd(reporter, dumpPath);
      return Refused();
    }
    dump->SeekTo(next);
  }
}

Status CopyDumpRecords(FileReader* dump, const char* dumpPath, ArchiveWriter* archive,
                       CopyBuffer* buffer, Reporter& reporter) {
  dump->SeekTo(0);
  for (;;) {
    EntryHeader entry;
    RecordKind kind = ReadRecordHeader(dump, dumpPath, &entry, reporter);
    if (kind == RecordKind::kEnd) return Status::Ok();
    if (kind == RecordKind::kBroken) return Refused();
    if (!archive->HasType(entry.typeId)) {
      // The dump changed since the first pass collected its types.
      reporter.Stopped("Invalid resource type %u in sds dump \"%s\"!\n", entry.typeId, dumpPath);
      return Refused();
    }
    // The checksum stored in the dump was computed over the registry index;
    // the archive writes one over its own type id.
    Status appended = archive->AppendCopiedEntry(entry);
    if (!appended.ok()) return appended;
    dump->SeekTo(dump->Position() + 4);
    Status copied = CopyFromFile(entry.size - kEntryOverhead, dump, archive->stream(), buffer);
    if (copied.IsCorruption()) ReportMissingEnd(reporter, dumpPath);
    if (!copied.ok()) return copied;
  }
}

Status CopyDumpDescriptor(FileReader* dump, ArchiveWriter* archive, CopyBuffer* buffer) {
  size_t read;
  while ((read = dump->Read(buffer->data(), kCopyBufferSize)) > 0) {
    Status written = archive->AppendDescriptorBytes(buffer->data(), read);
    if (!written.ok()) return written;
  }
  return Status::Ok();
}

}  // namespace morvane
