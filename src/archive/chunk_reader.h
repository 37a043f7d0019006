// Reads the data stream of an archive, chunk by chunk.
#ifndef MORVANE_ARCHIVE_CHUNK_READER_H_
#define MORVANE_ARCHIVE_CHUNK_READER_H_

#include <zlib.h>

#include <memory>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/chunk_prefetcher.h"
#include "archive/chunk_stream.h"
#include "platform/file.h"
#include "report/reporter.h"

namespace morvane {

class ChunkReader : public ChunkStream {
 public:
  // Reads `file` from `offset`, where the stream header lies. The file
  // stays the archive's; the reader never closes it. Damaged chunks are
  // reported to `reporter`, which outlives the reader.
  ChunkReader(const RandomAccessFile* file, uint64_t offset, Reporter& reporter);
  ~ChunkReader() override;

  // Reads the stream header and prepares inflate.
  bool Init() override;
  // Back to the first chunk, also after the stream has ended.
  void Rewind() override;
  bool Read(void* destination, uint32_t size, uint32_t* count = nullptr) override;
  bool Skip(uint32_t size) override;

  // From the next chunk on, chunks are read and inflated ahead on a thread
  // of their own. Worth it when nearly every chunk will be read (whole
  // extractions); skipping then no longer saves inflating. The bytes
  // delivered and every message stay the same. False when the thread
  // cannot be started; the reader then goes on reading by itself.
  bool StartReadAhead();

 private:
  enum LoadResult { kLoaded = 0, kEnd = 1, kError = 2 };
  LoadResult ReadChunkHeader(ChunkInfo* chunk);
  bool LoadChunkData(const ChunkInfo& chunk);
  bool PassChunkData(const ChunkInfo& chunk);
  LoadResult LoadNextChunk();
  // Reads exactly `size` bytes at the reading position and moves it on.
  bool ReadExact(void* destination, size_t size);
  bool EndSkip(uint64_t unpassed);

  Reporter& reporter_;
  z_stream zlib_;
  std::vector<uint8_t> compressed_;  // deflated bytes of one chunk
  const RandomAccessFile* file_;
  uint64_t offset_;  // where the next byte is read
  uint64_t firstChunkOffset_ = 0;
  uint32_t available_ = 0;  // bytes of the current chunk; 0: the stream has ended
  bool inflateReady_ = false;
  std::unique_ptr<ChunkPrefetcher> prefetcher_;
  ChunkPrefetcher::Chunk* fetched_ = nullptr;  // the chunk whose header was read last
};

// Checks the "UEzl" magic at `blockTableOffset` and starts a reader behind
// it. nullptr on failure.
std::unique_ptr<ChunkReader> ReadBlockTable(const RandomAccessFile* file, uint32_t blockTableOffset,
                                            Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_READER_H_
