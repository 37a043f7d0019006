// Reading one chunk of a block table: its header and record, the faults of
// a chunk that claims more than a block, and inflating its data. Shared by
// the chunk reader and its read-ahead threads, so all judge every chunk
// alike.
#ifndef MORVANE_ARCHIVE_CHUNK_DECODER_H_
#define MORVANE_ARCHIVE_CHUNK_DECODER_H_

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>

#include "archive/chunk_format.h"
#include "archive/fault_listener.h"
#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

struct ChunkInfo {
  bool deflated = false;
  uint32_t storedSize = 0;  // data bytes in the file
  uint32_t plainSize = 0;   // data bytes the chunk yields
};

// Fills `chunk` from a chunk header; false for the end marker (size 0).
[[nodiscard]] bool DecodeChunkHeader(const uint8_t header[kChunkHeaderSize], ChunkInfo* chunk);
// Fills the sizes of a deflated chunk from its compressed record.
void DecodeChunkRecord(const uint8_t record[kCompressedRecordSize], ChunkInfo* chunk);

// Reads the chunk header at `*offset` of `file` and, for a deflated chunk,
// its record, in one read, and moves `*offset` behind them: kChunk (the
// data follows), kEnd (the end marker) or kCutShort (the file ends first).
enum class ChunkHead { kChunk, kEnd, kCutShort };
[[nodiscard]] ChunkHead ReadChunkHead(const RandomAccessFile* file, uint64_t* offset,
                                      ChunkInfo* chunk);
// The same from the `available` bytes at `head` that the file holds at
// `*offset` (as many as a header and record take, where the file has
// them).
[[nodiscard]] ChunkHead DecodeChunkHead(const uint8_t* head, size_t available, uint64_t* offset,
                                        ChunkInfo* chunk);

// What is wrong with a chunk too large for buffers of `blockSize` bytes.
enum ChunkFault : unsigned { kSourceTooSmall = 1, kTargetTooSmall = 2 };
[[nodiscard]] unsigned ChunkFaults(const ChunkInfo& chunk, uint32_t blockSize);
// Tells `listener` of every fault, one at a time, in their order; the
// chunk and what follows it are lost.
void TellChunkFaults(unsigned faults, FaultListener* listener);
// Every fault in one Status (Corruption, with one line per fault); ok for
// none.
Status ChunkFaultsStatus(unsigned faults);
// The Status of a chunk whose data does not inflate as it claims.
Status InflateFailure();

// Inflates the data of deflated chunks, one at a time. libdeflate does the
// work; a chunk it refuses goes to zlib, which has always judged chunks:
// zlib takes a few that libdeflate does not, and those must keep giving
// what they gave. One inflater per thread.
class ChunkInflater {
 public:
  ChunkInflater() = default;
  ~ChunkInflater();

  ChunkInflater(const ChunkInflater&) = delete;
  ChunkInflater& operator=(const ChunkInflater&) = delete;

  // OutOfMemory when either library cannot be prepared.
  [[nodiscard]] Status Init();

  // Inflates one chunk: its `storedSize` bytes must begin with a whole zlib
  // stream (bytes after the stream's end are ignored) yielding exactly
  // `plainSize` bytes, or stale buffer bytes would be handed out: else
  // InflateFailure(). When inflated, `streamLength` (if given) is set to
  // the bytes the zlib stream takes.
  [[nodiscard]] Status Inflate(const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                               uint32_t plainSize, size_t* streamLength = nullptr);

 private:
  // The same as Inflate, through zlib, for the streams libdeflate refuses.
  Status InflateWithZlib(const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                         uint32_t plainSize, size_t* streamLength);

  libdeflate_decompressor* decompressor_ = nullptr;
  z_stream zlib_ = {};
  bool zlibReady_ = false;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_DECODER_H_
