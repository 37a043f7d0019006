// Writes the data stream of a new archive in chunks of 16384 bytes, each
// deflated at level 9 or stored plain by the ratio test.
#ifndef MORVANE_ARCHIVE_CHUNK_WRITER_H_
#define MORVANE_ARCHIVE_CHUNK_WRITER_H_

#include <memory>

#include "archive/chunk_stream.h"

namespace morvane {

class ChunkWriter : public ChunkStream {
 public:
  // `threshold`: a chunk stays deflated when deflated ÷ plain ≤ threshold.
  ChunkWriter(FILE* file, float threshold);
  ~ChunkWriter() override;

  // Prepares deflate and writes the stream header.
  bool Init() override;
  void SetFlags(uint32_t mask, bool on) override;
  bool Write(const void* source, uint32_t size, uint32_t* count = nullptr) override;
  // Writes the buffered bytes as one chunk (an empty buffer gives the end
  // marker).
  bool Flush() override;

 private:
  int level_ = 9;
  uint32_t flags_ = 0;
  uint32_t bound_ = 0;
  float threshold_;
  bool deflateReady_ = false;
};

// Writes "UEzl" at the file's position and starts a writer. nullptr on
// failure.
std::unique_ptr<ChunkWriter> StartBlockTable(FILE* file, float threshold);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_WRITER_H_
