#include "archive/archive_writer.h"

#include <new>
#include <utility>

#include "archive/byte_order.h"
#include "archive/chunk_sink.h"
#include "archive/fnv1.h"
#include "archive/type_table.h"
#include "format/resource_types.h"
#include "platform/platform.h"

namespace morvane {

namespace {

Status Refused() { return Status::IoError("the archive refused bytes"); }

}  // namespace

Status ArchiveWriter::Create(FileSystem& files, const char* path, uint32_t typeCount,
                             const uint32_t* types, const ChunkCoding& coding) {
  Abandon();
  if (!output_.Open(files, path, "wb")) return Status::IoError("the archive cannot be created");
  File* file = output_.file();
  uint8_t prefix[kPrefixSize];
  EncodePrefix(prefix);
  // The header body and its checksum are left as a gap that Finish fills.
  if (!file->Write(prefix, sizeof(prefix)) ||
      !file->Seek(kHeaderBodySize + 4, File::kFromCurrent)) {
    return Refused();
  }
  header_ = SdsHeader();
  header_.typeTableOffset = static_cast<uint32_t>(file->Tell());
  Status table = WriteTypeTable(file, typeCount, types, &typeMap_);
  if (!table.ok()) return table;
  descriptor_.Clear();
  header_.blockTableOffset = static_cast<uint32_t>(file->Tell());
  unsigned threads = threads_ > 0 ? threads_ : AvailableProcessors();
  Result<std::unique_ptr<ChunkWriter>> chunks =
      ChunkWriter::Start(file->writable(), coding, threads, faults_);
  if (!chunks.ok()) return chunks.status();
  chunks_ = std::move(chunks).value();
  entriesCopied_ = 0;
  if (earlier_ != nullptr && earlier_->blockSize() == kWriterBlockSize) {
    reuser_.reset(new (std::nothrow) ChunkReuser(earlier_, chunks_.get()));
    if (!reuser_) return Status::OutOfMemory();
  }
  return Status::Ok();
}

bool ArchiveWriter::HasType(uint32_t registryIndex) const {
  return registryIndex < typeMap_.size() && typeMap_[registryIndex] != kNoType;
}

Status ArchiveWriter::WriteEntry(const EntryHeader& entry) {
  uint8_t bytes[kEntryHeaderSize + 4];
  EncodeEntryHeader(entry, bytes);
  StoreU32(bytes + kEntryHeaderSize, Fnv1Hash(bytes, kEntryHeaderSize));
  return stream()->Write(bytes, sizeof(bytes));
}

Status ArchiveWriter::BeginEntry(std::optional<uint64_t> earlierStart) {
  return reuser_ ? reuser_->BeginEntry(earlierStart) : Status::Ok();
}

Status ArchiveWriter::AppendEntry(uint32_t registryIndex, const uint32_t memory[4],
                                  uint32_t payloadSize, const char* name,
                                  std::shared_ptr<const std::string> nameKeeper) {
  // Nothing is written for a type that Create was not given, or for a
  // payload whose entry size would not fit the 32-bit size field.
  if (!chunks_) return Status::Invalid("no archive is being written");
  if (!HasType(registryIndex)) return Status::Invalid("a type the archive does not hold");
  if (payloadSize > kMaxPayloadSize) return Status::Invalid("a payload beyond 4 GiB");
  header_.AddTotals(memory);
  header_.resourceCount += 1;
  EntryHeader entry;
  entry.typeId = typeMap_[registryIndex];
  entry.size = payloadSize + kEntryOverhead;
  entry.version = static_cast<uint16_t>(ResourceTypeRegistry[registryIndex].version);
  for (int i = 0; i < 4; ++i) entry.memory[i] = memory[i];
  Status begun = BeginEntry(reuser_ ? earlier_->TakeEntry(registryIndex, name) : std::nullopt);
  if (!begun.ok()) return begun;
  Status written = WriteEntry(entry);
  if (!written.ok()) return written;
  if (!descriptor_.AddResourceInfo(ResourceTypeRegistry[registryIndex].name, name, memory,
                                   std::move(nameKeeper))) {
    return Status::OutOfMemory();
  }
  return Status::Ok();
}

Status ArchiveWriter::AppendCopiedEntry(const EntryHeader& entry) {
  if (!chunks_) return Status::Invalid("no archive is being written");
  if (!HasType(entry.typeId)) return Status::Invalid("a type the archive does not hold");
  header_.AddTotals(entry.memory);
  header_.resourceCount += 1;
  EntryHeader copied = entry;
  copied.typeId = typeMap_[entry.typeId];
  std::optional<uint64_t> earlierStart;
  if (reuser_ && entriesCopied_ < copiedEntries_) {
    earlierStart = earlier_->EntryFromEnd(entry.typeId, copiedEntries_ - 1 - entriesCopied_);
  }
  ++entriesCopied_;
  Status begun = BeginEntry(earlierStart);
  if (!begun.ok()) return begun;
  return WriteEntry(copied);
}

void ArchiveWriter::CountCopiedEntry(const uint32_t memory[4]) {
  header_.AddTotals(memory);
  header_.resourceCount += 1;
}

Status ArchiveWriter::Finish() { return EndStream(/*writeDescriptor=*/true); }

Status ArchiveWriter::FinishForDescriptor() { return EndStream(/*writeDescriptor=*/false); }

Status ArchiveWriter::EndStream(bool writeDescriptor) {
  // Only an archive being written has a stream to end; a second Finish
  // would append end markers behind the descriptor.
  if (!chunks_ || finished_) return Status::Invalid("no archive is being written");
  // Whatever happens below, the stream is not ended a second time; its
  // worker threads are done, and it goes before the file it wrote to.
  Status ended = reuser_ ? reuser_->Finish() : Status::Ok();
  if (ended.ok()) ended = chunks_->Finish();
  reuser_.reset();
  chunks_.reset();
  if (!ended.ok()) return ended;
  // The chunk writer keeps the data stream below 4 GiB; a descriptor offset
  // past it could not be stored.
  File* file = output_.file();
  int64_t end = file->Tell();
  if (end < 0 || static_cast<uint64_t>(end) > kMaxArchiveOffset) return Refused();
  header_.descriptorOffset = static_cast<uint32_t>(end);
  uint8_t body[kHeaderBodySize + 4];
  EncodeHeaderBody(header_, body);
  StoreU32(body + kHeaderBodySize, Fnv1Hash(body, kHeaderBodySize));
  if (!file->Seek(kPrefixSize, File::kFromStart) || !file->Write(body, sizeof(body)) ||
      !file->Seek(header_.descriptorOffset, File::kFromStart) ||
      (writeDescriptor && !descriptor_.WriteDescriptor(file))) {
    return Refused();
  }
  finished_ = true;
  return Status::Ok();
}

Status ArchiveWriter::AppendDescriptorBytes(const void* bytes, size_t size) {
  if (!finished_) return Status::Invalid("the archive is not finished");
  return output_.file()->Write(bytes, size) ? Status::Ok() : Refused();
}

Status ArchiveWriter::Flush() {
  return output_.is_open() && output_.file()->Flush() ? Status::Ok() : Refused();
}

Status ArchiveWriter::Commit() {
  bool complete = finished_ && output_.is_open();
  reuser_.reset();
  chunks_.reset();
  bool committed = complete && output_.Commit();
  Abandon();
  if (!complete) return Status::Invalid("the archive is not finished");
  return committed ? Status::Ok() : Status::IoError("the archive cannot be put in place");
}

void ArchiveWriter::Abandon() {
  finished_ = false;
  reuser_.reset();
  chunks_.reset();
  descriptor_.Clear();
  typeMap_.clear();
  output_.Abandon();
}

}  // namespace morvane
