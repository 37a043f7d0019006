#include "archive/chunk_decoder.h"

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

// What zlib alone makes of a chunk, as the reader judged chunks before
// libdeflate: one inflate call over the stored bytes into exactly
// `plainSize` bytes. Empty when zlib refuses the chunk.
bool ZlibTakes(const Bytes& stored, uint32_t plainSize, Bytes* plain) {
  z_stream zlib = {};
  if (inflateInit(&zlib) != Z_OK) return false;
  plain->assign(plainSize + 1, 0);  // never an empty buffer
  zlib.next_in = const_cast<uint8_t*>(stored.data());
  zlib.avail_in = static_cast<uInt>(stored.size());
  zlib.next_out = plain->data();
  zlib.avail_out = plainSize;
  bool taken = inflate(&zlib, Z_NO_FLUSH) == Z_STREAM_END && zlib.avail_out == 0;
  inflateEnd(&zlib);
  plain->resize(plainSize);
  return taken;
}

Bytes Text(size_t size) {
  static const char kWords[] = "the tide comes over the stones and goes ";
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(kWords[i % 40] + i / 997);
  return bytes;
}

// A zlib stream made with the given deflate settings.
Bytes Deflated(const Bytes& data, int level, int strategy) {
  z_stream zlib = {};
  EXPECT_EQ(deflateInit2(&zlib, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&zlib, data.size()));
  zlib.next_in = const_cast<uint8_t*>(data.data());
  zlib.avail_in = static_cast<uInt>(data.size());
  zlib.next_out = out.data();
  zlib.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zlib, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - zlib.avail_out);
  deflateEnd(&zlib);
  return out;
}

Bytes With(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(ChunkInflaterTest, TakesExactlyWhatZlibTakes) {
  const Bytes text = Text(3000);
  const Bytes stream = ZlibCompress(text);
  const uint32_t size = static_cast<uint32_t>(text.size());
  const Bytes cut(stream.begin(), stream.end() - 1);
  struct Case {
    const char* what;
    Bytes stored;
    uint32_t plainSize;
    bool taken;
  } cases[] = {
      {"a whole stream", stream, size, true},
      {"bytes after the stream's end", Concat({stream, Bytes{1, 2, 3, 4, 5, 6, 7, 8}}), size, true},
      {"one byte after the stream's end", Concat({stream, Bytes{0}}), size, true},
      {"the record claims one byte fewer", stream, size - 1, false},
      {"the record claims one byte more", stream, size + 1, false},
      {"the checksum cut short", cut, size, false},
      {"no checksum", Bytes(stream.begin(), stream.end() - 4), size, false},
      {"another checksum", With(stream, stream.size() - 1, stream.back() ^ 1), size, false},
      {"no zlib header", Bytes(stream.begin() + 2, stream.end()), size, false},
      {"a header that fails its check", With(stream, 1, stream[1] ^ 1), size, false},
      {"a preset dictionary asked for", With(stream, 1, 0xBB), size, false},
      {"a window beyond 32 KiB", With(stream, 0, 0x88), size, false},
      {"a small window declared", With(With(stream, 0, 0x28), 1, 0x15), size, true},
      {"a reserved block type", With(stream, 2, stream[2] | 6), size, false},
      {"nothing", Bytes(), size, false},
      {"an empty stream", ZlibCompress(Bytes()), 0, true},
      {"an empty stream for one byte", ZlibCompress(Bytes()), 1, false},
      {"stored blocks", Deflated(text, 0, Z_DEFAULT_STRATEGY), size, true},
      {"fixed codes", Deflated(text, 9, Z_FIXED), size, true},
      {"Huffman codes only", Deflated(text, 9, Z_HUFFMAN_ONLY), size, true},
      {"runs only", Deflated(text, 9, Z_RLE), size, true},
      {"level 1", Deflated(text, 1, Z_DEFAULT_STRATEGY), size, true},
      {"noise", ZlibCompress(RandomBytes(5000, 4)), 5000, true},
      {"cut in its middle", Bytes(stream.begin(), stream.begin() + stream.size() / 2), size, false},
  };
  ChunkInflater inflater;
  ASSERT_TRUE(inflater.Init().ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes expected;
    ASSERT_EQ(ZlibTakes(c.stored, c.plainSize, &expected), c.taken);
    Bytes plain(c.plainSize + 1, 0xEE);
    Status inflated = inflater.Inflate(c.stored.data(), static_cast<uint32_t>(c.stored.size()),
                                       plain.data(), c.plainSize);
    EXPECT_EQ(inflated.ok(), c.taken);
    if (!c.taken) {
      EXPECT_EQ(inflated.message(), "Error: Stream not fully decompressed!\n");
    }
    // Nothing is written past the chunk's size.
    EXPECT_EQ(plain.back(), 0xEE);
    plain.resize(c.plainSize);
    if (c.taken) {
      EXPECT_EQ(plain, expected);
    }
  }
}

// Every bit of a few streams flipped, and every cut of them. Whatever zlib
// takes, the inflater takes with the same bytes. libdeflate also reads the
// two length codes and two distance codes that deflate reserves (as the
// longest length and the farthest distance), which zlib refuses; a flip
// that turns the longest length's code into a reserved one leaves the
// bytes and their checksum as they were, and the inflater then delivers
// exactly the bytes of the stream before the flip.
TEST(ChunkInflaterTest, AgreesWithZlibOnEveryFlippedBitAndCut) {
  const Bytes text = Text(700);
  const Bytes noise = RandomBytes(200, 9);
  const struct {
    Bytes plain;
    Bytes stream;
  } streams[] = {{text, ZlibCompress(text)},
                 {text, Deflated(text, 9, Z_FIXED)},
                 {text, Deflated(text, 6, Z_HUFFMAN_ONLY)},
                 {text, Deflated(text, 0, Z_DEFAULT_STRATEGY)},
                 {noise, ZlibCompress(noise)}};
  ChunkInflater inflater;
  ASSERT_TRUE(inflater.Init().ok());
  size_t checked = 0;
  size_t readMore = 0;  // taken by the inflater alone
  auto check = [&](const Bytes& stored, const Bytes& original, const std::string& what) {
    uint32_t size = static_cast<uint32_t>(original.size());
    Bytes expected;
    bool taken = ZlibTakes(stored, size, &expected);
    Bytes plain(size + 1);
    bool inflated =
        inflater.Inflate(stored.data(), static_cast<uint32_t>(stored.size()), plain.data(), size)
            .ok();
    plain.resize(size);
    ++checked;
    if (taken) {
      EXPECT_TRUE(inflated) << what;
      EXPECT_EQ(plain, expected) << what;
    } else if (inflated) {
      ++readMore;
      EXPECT_EQ(plain, original) << what;
    }
  };
  for (const auto& s : streams) {
    for (size_t bit = 0; bit < s.stream.size() * 8; ++bit) {
      Bytes flipped = s.stream;
      flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      check(flipped, s.plain, "bit " + std::to_string(bit));
    }
    for (size_t length = 0; length < s.stream.size(); ++length) {
      check(Bytes(s.stream.begin(), s.stream.begin() + length), s.plain,
            "cut at " + std::to_string(length));
    }
  }
  EXPECT_LT(readMore * 100, checked);
}

}  // namespace
}  // namespace morvane
