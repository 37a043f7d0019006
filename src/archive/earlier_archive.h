// An archive built before, read so that a new archive of mostly the same
// data stream can copy its stored chunks instead of deflating them again:
// where each of its chunks lies in its data stream and in its file, and
// where each of its entries starts, by type and name. It is only read.
#ifndef MORVANE_ARCHIVE_EARLIER_ARCHIVE_H_
#define MORVANE_ARCHIVE_EARLIER_ARCHIVE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/raw_chunk.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

class EarlierArchive {
 public:
  // Opens the archive at `path`, walks its entries and finds its chunks.
  // NotFound when it cannot be opened; Corruption (or what the reader
  // returned) when it is no whole archive.
  static Result<std::unique_ptr<EarlierArchive>> Open(FileSystem& files, const char* path);

  EarlierArchive(const EarlierArchive&) = delete;
  EarlierArchive& operator=(const EarlierArchive&) = delete;

  // The largest number of plain bytes one of its chunks holds.
  uint32_t blockSize() const { return blockSize_; }

  // Its chunks in stream order, each with its first plain byte's position;
  // chunks of no plain bytes are left out.
  struct Chunk {
    uint64_t position = 0;
    uint64_t fileOffset = 0;  // of its header
    ChunkInfo info;
    uint64_t end() const { return position + info.plainSize; }
  };
  size_t chunkCount() const { return chunks_.size(); }
  const Chunk& chunk(size_t index) const { return chunks_[index]; }
  // The index of the chunk that holds data-stream position `position`;
  // chunkCount() past the last.
  size_t ChunkHolding(uint64_t position) const;

  // Reads chunk `index` as stored into `raw`, and its plain bytes into
  // `plain` (of at least a block); `asWritten` tells whether it may be
  // copied as it stands (see UnpackRawChunk). Corruption when it cannot be
  // read or does not inflate.
  [[nodiscard]] Status Load(size_t index, RawChunk* raw, uint8_t* plain, bool* asWritten);

  // Where the first entry of type `registryIndex` named `name` that was
  // not taken before starts in its data stream; nothing when there is
  // none.
  std::optional<uint64_t> TakeEntry(uint32_t registryIndex, const char* name);
  // Where the entry `fromEnd` places before its last starts, when it is of
  // type `registryIndex`.
  std::optional<uint64_t> EntryFromEnd(uint32_t registryIndex, uint32_t fromEnd) const;

 private:
  EarlierArchive() = default;
  Status WalkEntries(FileSystem& files, const char* path, uint64_t* blockTableOffset);
  Status FindChunks(uint64_t blockTableOffset);

  struct Entry {
    uint64_t start = 0;
    uint32_t registryIndex = 0;
  };
  FileReader file_;
  uint32_t blockSize_ = 0;
  std::vector<Chunk> chunks_;
  std::vector<Entry> entries_;
  // Type and name → the entries of that key in archive order, and how many
  // of them are taken. A name is known by its length and hash, not held,
  // so that a long name costs nothing here: two names alike in both (as
  // names never are but by design) only line the new bytes up with the
  // other's earlier entry, whose chunks are then copied only where they
  // run equal.
  struct NameKey {
    uint32_t registryIndex;
    size_t length;
    size_t hash;
    bool operator==(const NameKey& other) const {
      return registryIndex == other.registryIndex && length == other.length && hash == other.hash;
    }
  };
  struct NameKeyHash {
    size_t operator()(const NameKey& key) const { return key.hash ^ key.registryIndex; }
  };
  static NameKey KeyOf(uint32_t registryIndex, const char* name);
  struct Named {
    std::vector<uint64_t> starts;
    size_t taken = 0;
  };
  std::unordered_map<NameKey, Named, NameKeyHash> named_;
  ChunkInflater inflater_;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_EARLIER_ARCHIVE_H_
