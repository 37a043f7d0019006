// Reading one chunk of a block table: its header and record, the faults of
// a chunk that claims more than a block, and inflating its data. Shared by
// the chunk reader and its read-ahead thread, so both judge every chunk
// alike.
#ifndef MORVANE_ARCHIVE_CHUNK_DECODER_H_
#define MORVANE_ARCHIVE_CHUNK_DECODER_H_

#include <zlib.h>

#include <cstdint>

#include "archive/chunk_format.h"
#include "archive/fault_listener.h"
#include "platform/status.h"

namespace morvane {

struct ChunkInfo {
  bool deflated = false;
  uint32_t storedSize = 0;  // data bytes in the file
  uint32_t plainSize = 0;   // data bytes the chunk yields
};

// Fills `chunk` from a chunk header; false for the end marker (size 0).
bool DecodeChunkHeader(const uint8_t header[kChunkHeaderSize], ChunkInfo* chunk);
// Fills the sizes of a deflated chunk from its compressed record.
void DecodeChunkRecord(const uint8_t record[kCompressedRecordSize], ChunkInfo* chunk);

// What is wrong with a chunk too large for buffers of `blockSize` bytes.
enum ChunkFault : unsigned { kSourceTooSmall = 1, kTargetTooSmall = 2 };
unsigned ChunkFaults(const ChunkInfo& chunk, uint32_t blockSize);
// Tells `listener` of every fault, one at a time, in their order; the
// chunk and what follows it are lost.
void TellChunkFaults(unsigned faults, FaultListener* listener);
// Every fault in one Status (Corruption, with one line per fault); ok for
// none.
Status ChunkFaultsStatus(unsigned faults);
// The Status of a chunk whose data does not inflate as it claims.
Status InflateFailure();

// Inflates one chunk: it must be a whole zlib stream yielding exactly
// `plainSize` bytes, or stale buffer bytes would be handed out.
bool InflateChunk(z_stream* zlib, const uint8_t* deflated, uint32_t storedSize, uint8_t* plain,
                  uint32_t plainSize);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_DECODER_H_
