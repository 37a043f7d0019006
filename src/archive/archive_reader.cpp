/*
 * Opens an sds archive for reading and walks its entries. Opening checks the prefix and the
 * header's checksum first, since the offsets of the type table, descriptor and block table come
 * from that header. After that, each step of the walk takes one entry header from the data stream
 * and moves the descriptor on by one name, so the two stay paired. The caller must read each
 * payload to its end between steps, because the next step measures from the stream position what
 * was missing. The faults gathered on the way are told once the walk is over.
 */
#include "archive/archive_reader.h"

#include <string>
#include <utility>

#include "archive/byte_order.h"
#include "archive/fnv1.h"
#include "archive/type_table.h"
#include "format/resource_types.h"
#include "platform/platform.h"

namespace morvane {

// A failure past this point leaves file_ open, so a second call on the same reader is refused even
// if the first did not succeed. chunks_ is set last, which makes is_open() true only when every
// part was accepted.
Status ArchiveReader::Open(FileSystem& files, const char* path, bool keepRefusedDescriptor) {
  if (file_.is_open()) return Status::Invalid("the archive is open already");
  Result<FileReader> opened = FileReader::Open(files, path);
  if (!opened.ok()) return opened.status().WithMessage("the archive cannot be opened");
  file_ = std::move(opened).value();
  uint8_t prefix[kPrefixSize];
  if (!file_.ReadExact(prefix, sizeof(prefix)).ok() || !PrefixValid(prefix)) {
    return Status::Corruption("no sds prefix");
  }
  uint8_t body[kHeaderBodySize + 4];
  if (!file_.ReadExact(body, sizeof(body)).ok() ||
      Fnv1Hash(body, kHeaderBodySize) != LoadU32(body + kHeaderBodySize)) {
    return Status::Corruption("a damaged header");
  }
  header_ = DecodeHeaderBody(body);
  Status types = ReadTypeTable(&file_, header_.typeTableOffset, &typeMap_);
  if (!types.ok()) return types;
  Status descriptor = descriptor_.Read(&file_, header_.descriptorOffset, header_.resourceCount,
                                       keepRefusedDescriptor);
  if (!descriptor.ok()) return descriptor.WithMessage("no descriptor");
  Result<std::unique_ptr<ChunkReader>> chunks =
      ChunkReader::Open(file_.file(), header_.blockTableOffset, faults_);
  if (!chunks.ok()) return chunks.status();
  chunks_ = std::move(chunks).value();
  return Status::Ok();
}

// Needs a successful Open: chunks_ is null before it.
Status ArchiveReader::StartReadAhead() { return chunks_->StartReadAhead(AvailableProcessors()); }

EntryStep ArchiveReader::NextEntry(uint32_t* registryIndex, uint32_t* payloadSize) {
  // The previous payload has been consumed: a stream that stands before its
  // end has ended (or failed) inside it.
  if (entriesRead_ > 0) payloadMissing_ = payloadEnd_ - chunks_->Position();
  uint8_t header[kEntryHeaderSize];
  uint8_t checksum[4];
  bool headerComplete = chunks_->Read(header, sizeof(header)) == sizeof(header);
  uint32_t count = chunks_->Read(checksum, sizeof(checksum));
  // What an unreadable header means depends on the count: with resourceCount 3, it is the end
  // after three entries but damage after two.
  EntryStep walkOver =
      entriesRead_ == header_.resourceCount ? EntryStep::kEnd : EntryStep::kDamaged;
  if (count == 0 || !headerComplete || count != sizeof(checksum)) return walkOver;
  EntryHeader entry = DecodeEntryHeader(header);
  // The bound on typeId must hold before typeMap_ is indexed with it below.
  if (entry.typeId >= typeCount() || Fnv1Hash(header, sizeof(header)) != LoadU32(checksum)) {
    return walkOver;
  }
  // A size below the entry's own 30 bytes cannot describe a payload.
  if (entry.size < kEntryOverhead) return EntryStep::kDamaged;
  entryHeader_ = entry;
  entryChecksum_ = LoadU32(checksum);
  *registryIndex = typeMap_[entry.typeId];
  *payloadSize = entry.size - kEntryOverhead;
  // With the stream at 100 and a payload of 20 the end is 120; if the next call finds the stream
  // at 110, 10 bytes are missing.
  payloadEnd_ = chunks_->Position() + *payloadSize;
  descriptor_.PassResourceName();
  ++entriesRead_;
  uint16_t expected = static_cast<uint16_t>(ResourceTypeRegistry[*registryIndex].version);
  // On a version mismatch the entry is already counted and its header and outputs are set, though
  // the walk reports damage.
  return entry.version == expected ? EntryStep::kFound : EntryStep::kDamaged;
}

Status ArchiveReader::TakeName() {
  // Called for its effect only: asking for the name makes the descriptor read it.
  descriptor_.currentName();
  return descriptor_.outOfMemory() ? Status::OutOfMemory("the names of the descriptor")
                                   : Status::Ok();
}

// A damaged walk hides the count of missing payload bytes, while the descriptor is judged
// separately, so at most two faults come back.
std::vector<Status> ArchiveReader::WalkFaults(EntryStep last) const {
  std::vector<Status> faults;
  if (last == EntryStep::kDamaged) {
    faults.push_back(Status::Corruption("Warning: Stream not fully processed!\n"));
  } else if (payloadMissing_ > 0) {
    faults.push_back(Status::Corruption("Warning: Data stream ends " +
                                        std::to_string(payloadMissing_) +
                                        " bytes before the end of the last resource!\n"));
  }
  if (descriptor_.Damaged()) {
    faults.push_back(
        Status::Corruption("Warning: Resource descriptor ends early or cannot be read!\n"));
  }
  return faults;
}

}  // namespace morvane
