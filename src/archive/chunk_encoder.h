// Turns the plain bytes of one chunk into the bytes the block table stores:
// the chunk header, and either the compressed record with the deflated bytes
// or the plain bytes. Deterministic: the same input always gives the same
// chunk, whichever thread encodes it.
#ifndef MORVANE_ARCHIVE_CHUNK_ENCODER_H_
#define MORVANE_ARCHIVE_CHUNK_ENCODER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/chunk_format.h"
#include "archive/deflater.h"
#include "format/chunk_coding.h"
#include "platform/status.h"

namespace morvane {

class ChunkEncoder {
 public:
  // Deflates with the library and level of `coding`; a chunk stays
  // deflated when deflated ÷ plain ≤ its largest kept ratio and the
  // deflated bytes fit one block of `blockSize`.
  ChunkEncoder(uint32_t blockSize, const ChunkCoding& coding);

  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  // Prepares deflate; OutOfMemory when the library cannot be prepared.
  [[nodiscard]] Status Init();

  // Worst-case deflated size of one block.
  uint32_t bound() const { return bound_; }

  // Encodes `size` plain bytes into `chunk` (replacing its contents). With
  // `store` the chunk is written plain without trying deflate.
  // DeflateFailure() when deflate does not finish; `chunk` is then empty.
  [[nodiscard]] Status Encode(const uint8_t* data, uint32_t size, bool store,
                              std::vector<uint8_t>* chunk);

  // Room that EncodeInPlace needs in front of the plain bytes: a chunk
  // header and a compressed record.
  static constexpr uint32_t kRoomInFront = kChunkHeaderSize + kCompressedRecordSize;

  // As Encode, for `size` plain bytes that stand at block + kRoomInFront:
  // the chunk is made in the same buffer, over the plain bytes, and is then
  // its bytes from *start on, *length of them. One buffer of kRoomInFront
  // + blockSize bytes thus holds a chunk from its plain bytes until it is
  // written.
  [[nodiscard]] Status EncodeInPlace(uint8_t* block, uint32_t size, bool store, uint32_t* start,
                                     uint32_t* length);

 private:
  uint32_t blockSize_;
  ChunkCoding coding_;
  std::unique_ptr<Deflater> deflater_;
  uint32_t bound_ = 0;
  // Deflates `size` bytes into deflated_, with its length; whether the
  // chunk stays deflated, or the failure when deflate does not finish.
  Result<bool> Deflate(const uint8_t* data, uint32_t size, uint32_t* deflatedLength);

  std::vector<uint8_t> deflated_;
};

// The chunk header and compressed record of `size` plain bytes deflated to
// `deflatedLength`, at `out` (ChunkEncoder::kRoomInFront bytes): the head
// of every deflated chunk the writer makes.
void StoreDeflatedHead(uint8_t* out, uint32_t size, uint32_t deflatedLength);

// The Status of a chunk that deflate did not finish.
Status DeflateFailure();

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_ENCODER_H_
