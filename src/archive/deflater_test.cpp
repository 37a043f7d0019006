/*
 * Checks both codecs of MakeDeflater against plain zlib: the default must match its output
 * exactly, while libdeflate's streams must inflate back to the input. The stream tests run growing
 * prefixes of one sample through a single deflater, so state carried over from an earlier chunk
 * would show as a wrong stream.
 */
#include "archive/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::Concat;
using morvane_test::RandomBytes;
using morvane_test::ZlibCompress;

Bytes DeflateWith(Deflater* deflater, const Bytes& data) {
  uint32_t size = static_cast<uint32_t>(data.size());
  Bytes out(deflater->Bound(size));
  Result<uint32_t> length =
      deflater->Deflate(data.data(), size, out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_TRUE(length.ok());
  // After a failed call the result is empty, not Bound's worth of unused bytes.
  out.resize(length.ok() ? length.value() : 0);
  return out;
}

Bytes Inflated(const Bytes& stream, size_t size) {
  // The spare byte lets a stream that holds one byte too many come back longer and fail the
  // caller's comparison; it also keeps the buffer non-empty for size 0.
  Bytes plain(size + 1);
  uLongf length = static_cast<uLongf>(plain.size());
  EXPECT_EQ(uncompress(plain.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
  plain.resize(length);
  return plain;
}

const Bytes& Samples() {
  static const Bytes samples = [] {
    Bytes text(20000);
    for (size_t i = 0; i < text.size(); ++i) {
      // The phrase repeats every 22 bytes, and its characters move up by one every 3001: by 0 at i
      // = 3000, by 1 at 3001.
      text[i] = static_cast<uint8_t>("a map of the harbour, "[i % 22] + (i / 3001));
    }
    return Concat({text, RandomBytes(3000, 5), Bytes(4000, 0)});
  }();
  return samples;
}

// The default writes what zlib at level 9 writes, byte for byte.
TEST(DeflaterTest, ZlibIsLevelNine) {
  std::unique_ptr<Deflater> zlib = MakeDeflater(ChunkCodec::kZlib, kZlibLevel);
  ASSERT_NE(zlib, nullptr);
  // 16384 ends within the 20000 bytes of text; the full size takes in the random bytes and the
  // zeros too.
  for (size_t size : {size_t{0}, size_t{1}, size_t{16384}, Samples().size()}) {
    Bytes data(Samples().begin(), Samples().begin() + size);
    EXPECT_EQ(DeflateWith(zlib.get(), data), ZlibCompress(data, 9)) << size;
  }
}

// Every libdeflate level writes a zlib stream that zlib gives back whole,
// and the same stream each time.
TEST(DeflaterTest, EveryLibdeflateLevelWritesZlibStreams) {
  for (int level = 1; level <= 12; ++level) {
    SCOPED_TRACE(level);
    std::unique_ptr<Deflater> deflater = MakeDeflater(ChunkCodec::kLibdeflate, level);
    ASSERT_NE(deflater, nullptr);
    for (size_t size : {size_t{0}, size_t{1}, size_t{16384}, Samples().size()}) {
      Bytes data(Samples().begin(), Samples().begin() + size);
      Bytes stream = DeflateWith(deflater.get(), data);
      EXPECT_EQ(Inflated(stream, data.size()), data) << size;
      EXPECT_EQ(DeflateWith(deflater.get(), data), stream) << size;
    }
  }
}

TEST(DeflaterTest, LevelsOutsideLibdeflatesAreRefused) {
  for (int level : {-1, 13, 100})
    EXPECT_EQ(MakeDeflater(ChunkCodec::kLibdeflate, level), nullptr) << level;
}

}  // namespace
}  // namespace morvane
