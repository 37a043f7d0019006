#include "archive/archive.h"

#include "archive/byte_order.h"
#include "archive/chunk_reader.h"
#include "archive/chunk_sink.h"
#include "archive/chunk_writer.h"
#include "archive/fnv1.h"
#include "archive/type_table.h"
#include "format/resource_types.h"
#include "platform/platform.h"

namespace morvane {

DataStream* SdsArchive::Open(const char* path) {
  Close();
  if (!file_.Open(path, "rb")) return nullptr;
  uint8_t prefix[kPrefixSize];
  if (!file_.ReadExact(prefix, sizeof(prefix)) || !PrefixValid(prefix)) return nullptr;
  uint8_t body[kHeaderBodySize + 4];
  if (!file_.ReadExact(body, sizeof(body)) ||
      Fnv1Hash(body, kHeaderBodySize) != LoadU32(body + kHeaderBodySize)) {
    return nullptr;
  }
  header_ = DecodeHeaderBody(body);
  if (!ReadTypeTable(&file_, header_.typeTableOffset, &typeMap_) ||
      !descriptor_.ReadDescriptor(&file_, header_.descriptorOffset, header_.resourceCount,
                                  keepRefusedDescriptor_)) {
    return nullptr;
  }
  std::unique_ptr<ChunkReader> reader =
      ReadBlockTable(file_.readable(), header_.blockTableOffset, reporter_);
  if (!reader) return nullptr;
  reader_ = reader.get();
  stream_ = std::move(reader);
  writing_ = false;
  return stream_.get();
}

bool SdsArchive::StartReadAhead() { return reader_ != nullptr && reader_->StartReadAhead(); }

DataStream* SdsArchive::Create(const char* path, uint32_t typeCount, const uint32_t* types,
                               float maxCompressionRatio) {
  Close();
  if (!output_.Open(path, "wb")) return nullptr;
  File* file = output_.file();
  uint8_t prefix[kPrefixSize];
  EncodePrefix(prefix);
  // The header body and its checksum are left as a gap that Finish fills.
  if (!file->Write(prefix, sizeof(prefix)) ||
      !file->Seek(kHeaderBodySize + 4, File::kFromCurrent)) {
    return nullptr;
  }
  header_ = SdsHeader();
  header_.typeTableOffset = static_cast<uint32_t>(file->Tell());
  if (!WriteTypeTable(file, typeCount, types, &typeMap_) || !descriptor_.CreateDescriptor()) {
    return nullptr;
  }
  header_.blockTableOffset = static_cast<uint32_t>(file->Tell());
  unsigned threads = writerThreads_ > 0 ? writerThreads_ : AvailableProcessors();
  stream_ = StartBlockTable(file->writable(), maxCompressionRatio, threads, reporter_);
  if (!stream_) return nullptr;
  writing_ = true;
  return stream_.get();
}

bool SdsArchive::Finish(bool writeDescriptor) {
  // Only an archive being written has a stream to end; a second Finish
  // would append end markers behind the descriptor.
  if (!writing_) return false;
  // Whatever happens below, the archive is not finished a second time.
  writing_ = false;
  if (!stream_->Flush()) return false;
  // An empty stored chunk after the last data is the end marker.
  stream_->SetFlags(kStoreUncompressed, true);
  if (!stream_->Flush()) return false;
  // The chunk writer keeps the data stream below 4 GiB; a descriptor offset
  // past it could not be stored.
  File* file = output_.file();
  int64_t end = file->Tell();
  if (end < 0 || static_cast<uint64_t>(end) > kMaxArchiveOffset) return false;
  header_.descriptorOffset = static_cast<uint32_t>(end);
  uint8_t body[kHeaderBodySize + 4];
  EncodeHeaderBody(header_, body);
  StoreU32(body + kHeaderBodySize, Fnv1Hash(body, kHeaderBodySize));
  bool written = file->Seek(kPrefixSize, File::kFromStart) && file->Write(body, sizeof(body)) &&
                 file->Seek(header_.descriptorOffset, File::kFromStart);
  finished_ = written && (!writeDescriptor || descriptor_.WriteDescriptor(file));
  return finished_;
}

bool SdsArchive::Commit() {
  // The data stream's worker threads are done once Finish has run; the
  // stream goes before the file it wrote to.
  bool complete = finished_ && output_.is_open();
  stream_.reset();
  bool committed = complete && output_.Commit();
  Close();
  return committed;
}

void SdsArchive::Close() {
  writing_ = false;
  finished_ = false;
  descriptor_.Clear();
  reader_ = nullptr;
  stream_.reset();
  typeMap_.clear();
  entriesRead_ = 0;
  payloadEnd_ = 0;
  payloadMissing_ = 0;
  output_.Abandon();
  file_.Close();
}

int SdsArchive::NextEntry(uint32_t* registryIndex, uint32_t* payloadSize) {
  // The previous payload has been consumed: a stream that stands before its
  // end has ended (or failed) inside it.
  if (entriesRead_ > 0) payloadMissing_ = payloadEnd_ - stream_->Position();
  uint8_t header[kEntryHeaderSize];
  uint8_t checksum[4];
  uint32_t count = 0;
  stream_->Read(header, sizeof(header), &count);
  bool headerComplete = count == sizeof(header);
  stream_->Read(checksum, sizeof(checksum), &count);
  if (count == 0 || !headerComplete || count != sizeof(checksum)) {
    return entriesRead_ == header_.resourceCount ? kEntriesEnd : kEntriesError;
  }
  EntryHeader entry = DecodeEntryHeader(header);
  if (entry.typeId >= typeCount() || Fnv1Hash(header, sizeof(header)) != LoadU32(checksum)) {
    return entriesRead_ == header_.resourceCount ? kEntriesEnd : kEntriesError;
  }
  // A size below the entry's own 30 bytes cannot describe a payload.
  if (entry.size < kEntryOverhead) return kEntriesError;
  entryHeader_ = entry;
  entryChecksum_ = LoadU32(checksum);
  *registryIndex = typeMap_[entry.typeId];
  *payloadSize = entry.size - kEntryOverhead;
  payloadEnd_ = stream_->Position() + *payloadSize;
  descriptor_.PassResourceName();
  ++entriesRead_;
  uint16_t expected = static_cast<uint16_t>(ResourceTypeRegistry[*registryIndex].version);
  return entry.version == expected ? kEntryFound : kEntriesError;
}

bool SdsArchive::AppendEntry(uint32_t registryIndex, const uint32_t memory[4], uint32_t payloadSize,
                             const char* name) {
  // Nothing is written for a type that Create was not given, or for a
  // payload whose entry size would not fit the 32-bit size field.
  if (!writing_ || registryIndex >= kResourceTypeCount || typeMap_[registryIndex] == kNoType ||
      payloadSize > kMaxPayloadSize) {
    return false;
  }
  header_.AddTotals(memory);
  header_.resourceCount += 1;
  EntryHeader entry;
  entry.typeId = typeMap_[registryIndex];
  entry.size = payloadSize + kEntryOverhead;
  entry.version = static_cast<uint16_t>(ResourceTypeRegistry[registryIndex].version);
  for (int i = 0; i < 4; ++i) entry.memory[i] = memory[i];
  uint8_t bytes[kEntryHeaderSize + 4];
  EncodeEntryHeader(entry, bytes);
  StoreU32(bytes + kEntryHeaderSize, Fnv1Hash(bytes, kEntryHeaderSize));
  if (!stream_->Write(bytes, sizeof(bytes))) return false;
  return descriptor_.AddResourceInfo(ResourceTypeRegistry[registryIndex].name, name, memory);
}

void SdsArchive::ReportWalkEnd(int status) const {
  if (status == kEntriesError) {
    reporter_.LeftOut("Warning: Stream not fully processed!\n");
  } else if (payloadMissing_ > 0) {
    reporter_.LeftOut("Warning: Data stream ends %u bytes before the end of the last resource!\n",
                      payloadMissing_);
  }
  if (descriptor_.Damaged()) {
    reporter_.LeftOut("Warning: Resource descriptor ends early or cannot be read!\n");
  }
}

}  // namespace morvane
