// Reads the data stream of an archive, chunk by chunk.
#ifndef MORVANE_ARCHIVE_CHUNK_READER_H_
#define MORVANE_ARCHIVE_CHUNK_READER_H_

#include <zlib.h>

#include <memory>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/chunk_prefetcher.h"
#include "archive/chunk_stream.h"
#include "report/reporter.h"

namespace morvane {

class ChunkReader : public ChunkStream {
 public:
  // Damaged chunks are reported to `reporter`, which outlives the reader.
  ChunkReader(FILE* file, Reporter& reporter);
  ~ChunkReader() override;

  // Reads the stream header at the file's position and prepares inflate.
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
  bool EndSkip(uint64_t unpassed);

  Reporter& reporter_;
  z_stream zlib_;
  std::vector<uint8_t> compressed_;  // deflated bytes of one chunk
  int64_t firstChunkOffset_ = 0;
  uint32_t available_ = 0;  // bytes of the current chunk; 0: the stream has ended
  bool inflateReady_ = false;
  std::unique_ptr<ChunkPrefetcher> prefetcher_;
  ChunkPrefetcher::Chunk* fetched_ = nullptr;  // the chunk whose header was read last
};

// Seeks to `blockTableOffset`, checks the "UEzl" magic and starts a reader.
// nullptr on failure.
std::unique_ptr<ChunkReader> ReadBlockTable(FILE* file, uint32_t blockTableOffset,
                                            Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_READER_H_
