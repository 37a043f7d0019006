/*
 * Walks the chunks behind a block table and inflates each deflated one twice, with zlib directly
 * and with the tool's ChunkInflater, noting where the two disagree. The walk ends quietly at a
 * zero size or at the first chunk that does not fit, so damaged archives can be passed in as well.
 */
#include "support/inflate_check.h"

#include <zlib.h>

#include "archive/chunk_decoder.h"

namespace morvane_test {

namespace {

uint32_t U32At(const Bytes& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

bool ZlibInflates(const uint8_t* stored, uint32_t storedSize, uint8_t* plain, uint32_t plainSize) {
  z_stream zlib = {};
  if (inflateInit(&zlib) != Z_OK) return false;
  zlib.next_in = const_cast<uint8_t*>(stored);
  zlib.avail_in = storedSize;
  zlib.next_out = plain;
  zlib.avail_out = plainSize;
  // The whole input and output are at hand, so one call must reach the end of the stream and fill
  // `plain` exactly; a stream that gives fewer bytes is refused.
  bool taken = inflate(&zlib, Z_NO_FLUSH) == Z_STREAM_END && zlib.avail_out == 0;
  inflateEnd(&zlib);
  return taken;
}

}  // namespace

void CompareInflaters(const Bytes& file, size_t blockTable, const std::string& label,
                      InflateComparison* comparison) {
  morvane::ChunkInflater inflater;
  if (!inflater.Init().ok()) {
    comparison->differences.push_back(label + ": no inflater");
    return;
  }
  if (blockTable + 9 > file.size() || U32At(file, blockTable) != 0x6C7A4555u) return;
  // The reader refuses larger blocks before it reads a chunk.
  const uint32_t blockSize = U32At(file, blockTable + 4);
  if (blockSize > (16u << 20)) return;
  size_t at = blockTable + 9;
  while (at + 5 <= file.size()) {
    uint32_t size = U32At(file, at);
    if (size == 0) return;
    if (file[at + 4] == 0) {
      // The loop condition keeps this subtraction from wrapping: with 100 bytes and `at` 40, 55
      // are left.
      if (size > file.size() - at - 5) return;
      at += 5 + size;
      continue;
    }
    if (at + 5 + 32 > file.size()) return;
    uint32_t plainSize = U32At(file, at + 5);
    uint32_t storedSize = U32At(file, at + 5 + 16);
    at += 5 + 32;
    if (plainSize > blockSize || storedSize > blockSize || storedSize > file.size() - at) return;
    // The spare byte stays zero under zlib, so a nonzero byte the inflater writes just past
    // `plainSize` shows as a difference.
    Bytes byZlib(plainSize + 1);
    Bytes byInflater(plainSize + 1);
    const uint8_t* stored = file.data() + at;
    bool zlibTakes = ZlibInflates(stored, storedSize, byZlib.data(), plainSize);
    bool inflaterTakes = inflater.Inflate(stored, storedSize, byInflater.data(), plainSize).ok();
    ++comparison->chunks;
    if (zlibTakes != inflaterTakes || (zlibTakes && byZlib != byInflater)) {
      // `at` has already passed the 5 and 32 header bytes; taking off 37 names the chunk's start.
      comparison->differences.push_back(label + ": chunk at " + std::to_string(at - 37) +
                                        (zlibTakes ? " taken by zlib" : " refused by zlib"));
    }
    at += storedSize;
  }
}

}  // namespace morvane_test
