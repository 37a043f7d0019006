/*
 * Indexes an archive twice over: by entry, through an ArchiveReader that walks the data stream,
 * and by chunk, through the heads in the block table. Both indexes use data-stream positions, so a
 * start from TakeEntry or EntryFromEnd can be passed to ChunkHolding, and the index that gives to
 * Load. Open builds everything and returns an object only when each step succeeded.
 */
#include "archive/earlier_archive.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "archive/archive_reader.h"
#include "archive/byte_order.h"
#include "archive/chunk_format.h"
#include "archive/fault_listener.h"

namespace morvane {

// A null name counts as the empty one, since a string_view must not be made from null.
EarlierArchive::NameKey EarlierArchive::KeyOf(uint32_t registryIndex, const char* name) {
  std::string_view text = name != nullptr ? name : "";
  return NameKey{registryIndex, text.size(), std::hash<std::string_view>()(text)};
}

Result<std::unique_ptr<EarlierArchive>> EarlierArchive::Open(FileSystem& files, const char* path) {
  std::unique_ptr<EarlierArchive> earlier(new (std::nothrow) EarlierArchive());
  if (!earlier) return Status::OutOfMemory();
  uint64_t blockTableOffset = 0;
  Status walked = earlier->WalkEntries(files, path, &blockTableOffset);
  if (!walked.ok()) return walked;
  Result<FileReader> opened = FileReader::Open(files, path);
  if (!opened.ok()) return opened.status().WithMessage("the archive cannot be opened");
  earlier->file_ = std::move(opened).value();
  Status found = earlier->FindChunks(blockTableOffset);
  if (!found.ok()) return found;
  Status ready = earlier->inflater_.Init();
  if (!ready.ok()) return ready;
  return earlier;
}

Status EarlierArchive::WalkEntries(FileSystem& files, const char* path,
                                   uint64_t* blockTableOffset) {
  // The walk's faults are judged by its end.
  IgnoredFaults faults;
  ArchiveReader archive(&faults);
  Status opened = archive.Open(files, path);
  if (!opened.ok()) return opened;
  EntryStep step;
  for (;;) {
    Entry entry;
    // Taken before NextEntry moves the stream, so that it is where the entry begins and not its
    // payload.
    entry.start = archive.stream()->Position();
    uint32_t payloadSize = 0;
    step = archive.NextEntry(&entry.registryIndex, &payloadSize);
    if (step != EntryStep::kFound) break;
    // Entries of the same type and name gather under one key in archive order, the order TakeEntry
    // gives them out in.
    named_[KeyOf(entry.registryIndex, archive.currentName())].starts.push_back(entry.start);
    entries_.push_back(entry);
    archive.stream()->Skip(payloadSize);
  }
  if (!archive.WalkFaults(step).empty() || step == EntryStep::kDamaged) {
    return Status::Corruption("a damaged archive");
  }
  *blockTableOffset = archive.header().blockTableOffset;
  return Status::Ok();
}

// Reads only the heads and steps over the data. Positions are the running sum of plain sizes:
// chunks of 16384, 16384 and 100 plain bytes start at 0, 16384 and 32768.
Status EarlierArchive::FindChunks(uint64_t blockTableOffset) {
  const RandomAccessFile* file = file_.file();
  uint8_t head[4 + kStreamHeaderSize];
  if (file->ReadAt(blockTableOffset, head, sizeof(head)) != sizeof(head) ||
      LoadU32(head) != kBlockTableMagic) {
    return Status::Corruption("no block table");
  }
  blockSize_ = LoadU32(head + 4);
  uint64_t offset = blockTableOffset + sizeof(head);
  uint64_t position = 0;
  for (;;) {
    Chunk chunk;
    // Kept before ReadChunkHead moves the offset on, as Load reads the chunk from its header.
    chunk.fileOffset = offset;
    ChunkHead read = ReadChunkHead(file, &offset, &chunk.info);
    if (read == ChunkHead::kEnd) return Status::Ok();
    // Checking the sizes against the block size here is what lets Load do with a plain buffer of
    // one block.
    if (read == ChunkHead::kCutShort || ChunkFaults(chunk.info, blockSize_) != 0) {
      return Status::Corruption("a damaged chunk");
    }
    chunk.position = position;
    offset += chunk.info.storedSize;
    position += chunk.info.plainSize;
    if (chunk.info.plainSize > 0) chunks_.push_back(chunk);
  }
}

// Finds the first chunk that starts after the position and steps back one. With starts 0, 16384
// and 32768 and the end at 32868, position 20000 gives index 1, and 32868 gives 3, the count.
size_t EarlierArchive::ChunkHolding(uint64_t position) const {
  auto after =
      std::upper_bound(chunks_.begin(), chunks_.end(), position,
                       [](uint64_t value, const Chunk& chunk) { return value < chunk.position; });
  // The first chunk kept starts at 0, so this happens only when there are no chunks.
  if (after == chunks_.begin()) return chunks_.size();
  size_t index = static_cast<size_t>(after - chunks_.begin()) - 1;
  return position < chunks_[index].end() ? index : chunks_.size();
}

// `index` must be below chunkCount(); it is not checked.
Status EarlierArchive::Load(size_t index, RawChunk* raw, uint8_t* plain, bool* asWritten) {
  const Chunk& chunk = chunks_[index];
  uint64_t length =
      kChunkHeaderSize + (chunk.info.deflated ? kCompressedRecordSize : 0) + chunk.info.storedSize;
  raw->bytes.resize(static_cast<size_t>(length));
  if (file_.file()->ReadAt(chunk.fileOffset, raw->bytes.data(), raw->bytes.size()) !=
      raw->bytes.size()) {
    return Status::Corruption("a chunk cut short");
  }
  raw->info = chunk.info;
  raw->position = chunk.position;
  raw->fileOffset = chunk.fileOffset;
  return UnpackRawChunk(*raw, &inflater_, plain, asWritten);
}

std::optional<uint64_t> EarlierArchive::TakeEntry(uint32_t registryIndex, const char* name) {
  auto found = named_.find(KeyOf(registryIndex, name));
  // Each start is given out once: two entries alike at 0 and 500 give 0, then 500, then nothing.
  if (found == named_.end() || found->second.taken == found->second.starts.size()) {
    return std::nullopt;
  }
  return found->second.starts[found->second.taken++];
}

std::optional<uint64_t> EarlierArchive::EntryFromEnd(uint32_t registryIndex,
                                                     uint32_t fromEnd) const {
  // Must come before the subtraction, which would wrap. Of 5 entries, 0 means the last (index 4),
  // 4 the first, and 5 gives nothing.
  if (fromEnd >= entries_.size()) return std::nullopt;
  const Entry& entry = entries_[entries_.size() - 1 - fromEnd];
  if (entry.registryIndex != registryIndex) return std::nullopt;
  return entry.start;
}

}  // namespace morvane
