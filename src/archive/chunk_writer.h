// Writes the data stream of a new archive in chunks of 16384 bytes, each
// deflated at level 9 or stored plain by the ratio test. With more than one
// thread, full chunks are deflated on worker threads and written strictly in
// order, so the archive is byte for byte the same whatever the thread count.
#ifndef MORVANE_ARCHIVE_CHUNK_WRITER_H_
#define MORVANE_ARCHIVE_CHUNK_WRITER_H_

#include <memory>

#include "archive/chunk_encoder.h"
#include "archive/chunk_pipeline.h"
#include "archive/chunk_sink.h"
#include "archive/chunk_stream.h"
#include "platform/file.h"

namespace morvane {

class ChunkWriter : public ChunkStream {
 public:
  // `threshold`: a chunk stays deflated when deflated ÷ plain ≤ threshold.
  // `threads`: how many threads deflate full chunks. `file` stays the
  // archive's; the writer never closes it. Failures are reported to
  // `reporter`, which outlives the writer.
  ChunkWriter(WritableFile* file, float threshold, unsigned threads, Reporter& reporter);

  // Prepares deflate and writes the stream header.
  bool Init() override;
  void SetFlags(uint32_t mask, bool on) override;
  bool Write(const void* source, uint32_t size, uint32_t* count = nullptr) override;
  // Writes the buffered bytes as one chunk (an empty buffer gives the end
  // marker) after every chunk before it.
  bool Flush() override;

 private:
  // Hands the full data buffer on as the next chunk.
  bool EmitFullChunk();
  bool store() const { return (flags_ & kStoreUncompressed) != 0; }

  static constexpr int kLevel = 9;
  WritableFile* file_;
  Reporter& reporter_;
  uint32_t flags_ = 0;
  float threshold_;
  unsigned threads_;
  std::unique_ptr<ChunkEncoder> encoder_;    // one thread
  std::unique_ptr<ChunkPipeline> pipeline_;  // several threads
  std::vector<uint8_t> chunk_;               // the encoded chunk (one thread)
  std::unique_ptr<ChunkSink> sink_;          // the archive file behind the magic
};

// Writes "UEzl" at the file's position and starts a writer on `threads`
// threads. nullptr on failure.
std::unique_ptr<ChunkWriter> StartBlockTable(WritableFile* file, float threshold, unsigned threads,
                                             Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_WRITER_H_
