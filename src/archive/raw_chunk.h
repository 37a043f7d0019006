// One chunk of a block table exactly as the archive stores it, so that it
// can be copied into another archive without inflating or deflating it.
#ifndef MORVANE_ARCHIVE_RAW_CHUNK_H_
#define MORVANE_ARCHIVE_RAW_CHUNK_H_

#include <cstdint>
#include <vector>

#include "archive/chunk_decoder.h"
#include "archive/chunk_format.h"
#include "platform/status.h"

namespace morvane {

struct RawChunk {
  ChunkInfo info;              // deflated or stored, data size, plain size
  uint64_t position = 0;       // data-stream position of its first plain byte
  uint64_t fileOffset = 0;     // where its header lies in the archive file
  std::vector<uint8_t> bytes;  // header, record (when deflated), data

  // The bytes in front of the data: the header, and the record of a
  // deflated chunk.
  uint32_t headLength() const {
    return kChunkHeaderSize + (info.deflated ? kCompressedRecordSize : 0);
  }
  // The data as stored: deflated bytes, or the plain bytes themselves.
  const uint8_t* data() const { return bytes.data() + headLength(); }
  // The end marker (a stored chunk of no bytes) ends the data stream.
  bool IsEndMarker() const { return !info.deflated && info.plainSize == 0; }
};

// Reads the header (and record) that the `size` bytes at `bytes` start
// with into `info`. Invalid unless the bytes are one whole chunk with
// data, neither the end marker nor larger than a block of `blockSize`
// bytes in either of its sizes.
[[nodiscard]] Status DecodeRawChunk(const uint8_t* bytes, size_t size, uint32_t blockSize,
                                    ChunkInfo* info);

// Gives the plain bytes of `chunk` (a whole chunk with data) in `plain`,
// of at least its plain size: inflated, or copied when stored.
// InflateFailure() when it does not inflate to exactly that size. On
// success `*asWritten` tells whether the chunk is laid out as our writer
// lays one out, as only such a chunk may be carried into a new archive as
// it stands: stored (flag 0), or deflated with flag 1, a header size of
// the record plus its compressed size, the record's fixed words as the
// writer puts them and nothing after the zlib stream. A reader takes the
// others alike, but the bytes it passes over are not known to be harmless.
[[nodiscard]] Status UnpackRawChunk(const RawChunk& chunk, ChunkInflater* inflater, uint8_t* plain,
                                    bool* asWritten);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_RAW_CHUNK_H_
