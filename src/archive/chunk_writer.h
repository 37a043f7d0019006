// Writes the data stream of a new archive in chunks of 16384 bytes, each
// deflated (by zlib at level 9 unless its ChunkCoding says otherwise) or
// stored plain by the ratio test, and takes chunks as another archive
// stores them in between. With more than one thread,
// full chunks are deflated on worker threads and written strictly in
// order, so the archive is byte for byte the same whatever the thread
// count.
#ifndef MORVANE_ARCHIVE_CHUNK_WRITER_H_
#define MORVANE_ARCHIVE_CHUNK_WRITER_H_

#include <memory>
#include <vector>

#include "archive/chunk_encoder.h"
#include "archive/chunk_pipeline.h"
#include "archive/chunk_sink.h"
#include "archive/fault_listener.h"
#include "archive/raw_chunk.h"
#include "archive/stream_writer.h"
#include "format/chunk_coding.h"
#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

class ChunkWriter final : public StreamWriter {
 public:
  // Writes "UEzl" and the stream header at the file's position, and
  // prepares `threads` threads (0 counts as 1) that deflate full chunks as
  // `coding` says. `file` stays the caller's; the writer never closes it.
  // `faults` is told of each failure that has words of its own (a chunk
  // that does not deflate, an archive that would pass 4 GiB), not of a file
  // that refuses bytes (IoError), which the operation reports naming the
  // file. Both outlive the writer.
  static Result<std::unique_ptr<ChunkWriter>> Start(WritableFile* file, const ChunkCoding& coding,
                                                    unsigned threads, FaultListener* faults);

  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // A full block of bytes becomes a chunk at once.
  Status Write(const void* source, uint32_t size) override;
  uint64_t Position() const override { return position_; }

  // Writes `chunk` unchanged, deflated or stored, as the next chunk; the
  // bytes taken since the last full chunk become a chunk of their own
  // first. Its bytes are checked, not its info: Invalid, writing nothing,
  // for anything but one whole chunk with data of at most a block.
  [[nodiscard]] Status AppendRawChunk(const RawChunk& chunk);

  // Ends the chunk being filled here, shorter than a block: the bytes
  // taken since the last chunk become a chunk of their own. Nothing when
  // there are none, so no empty chunk (the end marker) appears inside the
  // stream.
  [[nodiscard]] Status EndChunk();

  // Ends the stream: the bytes taken since the last chunk as one last
  // chunk, an empty chunk when the stream's length is a multiple of the
  // block size (as archives have always had it), then the end marker,
  // after every chunk before them. Nothing is written after it.
  [[nodiscard]] Status Finish();

  // True once the file has refused bytes (IoError): every later call
  // fails with it.
  bool FileRefused() const { return failure_.IsIoFailure(); }

 private:
  ChunkWriter(WritableFile* file, const ChunkCoding& coding, unsigned threads,
              FaultListener* faults);
  Status Init();
  // Hands the buffered bytes on as the next chunk; `store` writes them
  // plain without trying deflate.
  Status EmitChunk(bool store);
  // Keeps the first failure and tells the listener of it.
  Status Fail(Status status);

  WritableFile* file_;
  FaultListener* faults_;
  ChunkCoding coding_;
  unsigned threads_;
  std::vector<uint8_t> data_;  // the plain bytes of the chunk being filled (one thread)
  // Where the plain bytes of the chunk being filled gather: data_ on one
  // thread, else the pipeline's next block, so that they are copied once.
  uint8_t* block_ = nullptr;
  uint32_t cursor_ = 0;  // bytes of block_ taken
  uint64_t position_ = 0;
  Status failure_;
  std::unique_ptr<ChunkEncoder> encoder_;    // one thread
  std::unique_ptr<ChunkPipeline> pipeline_;  // several threads
  std::vector<uint8_t> chunk_;               // the encoded chunk (one thread)
  std::unique_ptr<ChunkSink> sink_;          // the archive file behind the magic
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_WRITER_H_
