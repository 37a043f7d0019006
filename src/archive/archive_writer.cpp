/*
 * Builds an archive in a replacement file, front to back except for the header body, whose offsets
 * and totals are known only at the end. Create writes the prefix and type table and starts the
 * chunk writer; appended entries then go through stream(), which is the chunk reuser when an
 * earlier archive is in use. Ending the stream fills the header gap and returns to the
 * descriptor's place, and Commit accepts nothing less than a finished archive. The reuser points
 * at the chunk writer, which writes to the output file, so they are torn down in that order.
 */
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

// Replaces the words but keeps the status code, so a full device can still be told from other
// failures. An ok status stays ok, which lets callers pass a result through without testing it.
Status Refused(const Status& reason) { return reason.WithMessage("the archive refused bytes"); }

}  // namespace

Status ArchiveWriter::Create(FileSystem& files, const char* path, uint32_t typeCount,
                             const uint32_t* types, const ChunkCoding& coding) {
  // Ends any earlier archive first, so that its chunk writer is gone before output_ is opened
  // again.
  Abandon();
  Status opened = output_.Open(files, path);
  if (!opened.ok()) return opened.WithMessage("the archive cannot be created");
  FileWriter* file = output_.file();
  uint8_t prefix[kPrefixSize];
  EncodePrefix(prefix);
  // The header body and its checksum are left as a gap that Finish fills.
  Status written = file->Write(prefix, sizeof(prefix));
  // Skips 52 + 4 bytes, from 16 to 72, where the type table then starts.
  if (written.ok()) written = file->SeekTo(file->Position() + kHeaderBodySize + 4);
  if (!written.ok()) return Refused(written);
  // Clears the totals and resourceCount of a previous archive, which Abandon leaves alone.
  header_ = SdsHeader();
  header_.typeTableOffset = static_cast<uint32_t>(file->Position());
  // Also fills typeMap_, on which HasType and both append methods depend.
  Status table = WriteTypeTable(file, typeCount, types, &typeMap_);
  if (!table.ok()) return table;
  descriptor_.Clear();
  header_.blockTableOffset = static_cast<uint32_t>(file->Position());
  unsigned threads = threads_ > 0 ? threads_ : AvailableProcessors();
  Result<std::unique_ptr<ChunkWriter>> chunks =
      ChunkWriter::Start(file->file(), coding, threads, faults_);
  if (!chunks.ok()) return chunks.status();
  chunks_ = std::move(chunks).value();
  entriesCopied_ = 0;
  // Stored chunks can be taken over only when both archives cut their data into blocks of the same
  // size; otherwise the earlier archive is ignored and writing goes on without it.
  if (earlier_ != nullptr && earlier_->blockSize() == kWriterBlockSize) {
    reuser_.reset(new (std::nothrow) ChunkReuser(earlier_, chunks_.get()));
    if (!reuser_) return Status::OutOfMemory();
  }
  return Status::Ok();
}

bool ArchiveWriter::HasType(uint32_t registryIndex) const {
  // The bound is tested first, so an index beyond the map is answered with false.
  return registryIndex < typeMap_.size() && typeMap_[registryIndex] != kNoType;
}

Status ArchiveWriter::WriteEntry(const EntryHeader& entry) {
  uint8_t bytes[kEntryHeaderSize + 4];
  EncodeEntryHeader(entry, bytes);
  // The checksum covers the header alone, not the payload, and goes out with it in a single write.
  StoreU32(bytes + kEntryHeaderSize, Fnv1Hash(bytes, kEntryHeaderSize));
  return stream()->Write(bytes, sizeof(bytes));
}

// Must run before the entry's header is written, as it tells the reuser where the matching entry
// of the earlier archive starts. Without a reuser it does nothing.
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
  // Keeps the addition of kEntryOverhead below from wrapping around 32 bits. This and the two
  // checks before it come ahead of the totals, so a refused entry is not counted.
  if (payloadSize > kMaxPayloadSize) return Status::Invalid("a payload beyond 4 GiB");
  header_.AddTotals(memory);
  header_.resourceCount += 1;
  EntryHeader entry;
  entry.typeId = typeMap_[registryIndex];
  entry.size = payloadSize + kEntryOverhead;
  entry.version = static_cast<uint16_t>(ResourceTypeRegistry[registryIndex].version);
  for (int i = 0; i < 4; ++i) entry.memory[i] = memory[i];
  // TakeEntry uses up the earlier entry it returns, so a repeated name is matched with the next
  // one of the same type and name.
  Status begun = BeginEntry(reuser_ ? earlier_->TakeEntry(registryIndex, name) : std::nullopt);
  if (!begun.ok()) return begun;
  Status written = WriteEntry(entry);
  if (!written.ok()) return written;
  return descriptor_.AddResourceInfo(ResourceTypeRegistry[registryIndex].name, name, memory,
                                     std::move(nameKeeper));
}

Status ArchiveWriter::AppendCopiedEntry(const EntryHeader& entry) {
  if (!chunks_) return Status::Invalid("no archive is being written");
  if (!HasType(entry.typeId)) return Status::Invalid("a type the archive does not hold");
  header_.AddTotals(entry.memory);
  header_.resourceCount += 1;
  EntryHeader copied = entry;
  // Callers pass a registry index in typeId; the file needs the archive's own id. Size and version
  // stay as given.
  copied.typeId = typeMap_[entry.typeId];
  std::optional<uint64_t> earlierStart;
  if (reuser_ && entriesCopied_ < copiedEntries_) {
    // Counts down to the last entry: with copiedEntries_ at 3, the calls ask for 2, 1 and 0 from
    // the end. The test above keeps the unsigned subtraction from going below zero; entries beyond
    // the announced number get no match.
    earlierStart = earlier_->EntryFromEnd(entry.typeId, copiedEntries_ - 1 - entriesCopied_);
  }
  ++entriesCopied_;
  Status begun = BeginEntry(earlierStart);
  if (!begun.ok()) return begun;
  return WriteEntry(copied);
}

void ArchiveWriter::CountCopiedEntry(const uint32_t memory[4]) {
  // Writes no bytes and leaves entriesCopied_ alone, so it does not shift the matching in
  // AppendCopiedEntry.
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
  // The reuser goes first because it holds a pointer to the chunk writer.
  reuser_.reset();
  chunks_.reset();
  if (!ended.ok()) return ended;
  // The chunk writer keeps the data stream below 4 GiB; a descriptor offset
  // past it could not be stored.
  FileWriter* file = output_.file();
  // With the chunk writer done, the file position is the end of the data stream, which is where
  // the descriptor starts.
  uint64_t end = file->Position();
  if (end > kMaxArchiveOffset) return Status::IoError("the archive refused bytes");
  header_.descriptorOffset = static_cast<uint32_t>(end);
  uint8_t body[kHeaderBodySize + 4];
  EncodeHeaderBody(header_, body);
  StoreU32(body + kHeaderBodySize, Fnv1Hash(body, kHeaderBodySize));
  Status written = file->SeekTo(kPrefixSize);
  if (written.ok()) written = file->Write(body, sizeof(body));
  // Without this step back, the descriptor would overwrite the type table that follows the header.
  if (written.ok()) written = file->SeekTo(header_.descriptorOffset);
  if (written.ok() && writeDescriptor) written = descriptor_.WriteDescriptor(file);
  if (!written.ok()) return Refused(written);
  // Set only after the writes above have succeeded, so a failed ending can never be committed.
  finished_ = true;
  return Status::Ok();
}

Status ArchiveWriter::AppendDescriptorBytes(const void* bytes, size_t size) {
  if (!finished_) return Status::Invalid("the archive is not finished");
  // Continues at the file's current position, which EndStream left at the descriptor offset.
  return Refused(output_.file()->Write(bytes, size));
}

Status ArchiveWriter::Flush() {
  if (!output_.is_open()) return Status::IoError("the archive refused bytes");
  return Refused(output_.file()->Flush());
}

Status ArchiveWriter::Commit() {
  // Taken before the cleanup below, because Abandon resets finished_ and the message still depends
  // on it.
  bool complete = finished_ && output_.is_open();
  reuser_.reset();
  chunks_.reset();
  Status committed = complete ? output_.Commit() : Status::Invalid("the archive is not finished");
  // Runs whether or not the commit worked, so another attempt needs a new Create.
  Abandon();
  return committed.WithMessage(complete ? "the archive cannot be put in place"
                                        : "the archive is not finished");
}

// Leaves the thread count and the earlier archive set, since they apply to archives created later.
void ArchiveWriter::Abandon() {
  finished_ = false;
  reuser_.reset();
  chunks_.reset();
  descriptor_.Clear();
  typeMap_.clear();
  output_.Abandon();
}

}  // namespace morvane
