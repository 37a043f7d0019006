/*
 * Tests the PNG writer and reader through memory alone. One group of cases encodes a small image
 * and decodes it whole, cut short or with one bit flipped. The other assembles files from chunks,
 * so that the reader also meets palettes, grey, 16-bit channels, interlacing and oversized
 * headers, which EncodePng does not write. Refusals are checked by message or status code, so a
 * change of wording in the codec can fail a case here.
 */
#include "image/png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// PNG files built byte by byte: chunks with their lengths and checksums,
// the image data deflated by zlib from the filtered rows the case gives.
void Append32(std::vector<uint8_t>& out, uint32_t value) {
  // Most significant byte first, as PNG stores its integers: 7 becomes 0, 0, 0, 7.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, but the checksum covers type and data together, which is why
// the two are joined in `typed` first. An IEND chunk with no data still gets a length of 0 and a
// checksum over its four letters.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Append32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Append32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
  // `size` goes in as the room available, the worst case for this input, and comes back from
  // compress as the bytes really used; the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

// The cases fill this by position, so the order of the fields matters. Nothing here checks that
// `rows` fits the size, depth and colour type given.
struct PngParts {
  uint32_t width, height;
  uint8_t depth, colourType, interlace;
  std::vector<uint8_t> rows;  // filtered scanlines, as the IDAT chunks inflate
  // Left empty, either one's chunk is not written at all.
  std::vector<uint8_t> palette, transparency;
};

// The chunk order is part of the format: the palette must come before the transparency that refers
// to it, and both before the image data.
std::vector<uint8_t> BuildPng(const PngParts& parts) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Append32(header, parts.width);
  Append32(header, parts.height);
  // The two zeros are the compression and filter methods, the only ones PNG defines. With both
  // sides the header comes to 4 + 4 + 5 = 13 bytes.
  header.insert(header.end(), {parts.depth, parts.colourType, 0, 0, parts.interlace});
  AppendChunk(out, "IHDR", header);
  if (!parts.palette.empty()) AppendChunk(out, "PLTE", parts.palette);
  if (!parts.transparency.empty()) AppendChunk(out, "tRNS", parts.transparency);
  AppendChunk(out, "IDAT", Deflated(parts.rows));
  AppendChunk(out, "IEND", {});
  return out;
}

// The sides differ, so swapped width and height would show. As 37 is odd, the products modulo 256
// do not repeat within the 140 bytes (byte 7 is 259, stored as 3), so a shifted or swapped channel
// shows too.
RgbaImage TestImage() {
  RgbaImage image;
  image.width = 7;
  image.height = 5;
  for (uint32_t i = 0; i < 7 * 5 * 4; ++i) image.pixels.push_back(static_cast<uint8_t>(i * 37));
  return image;
}

TEST(PngCodecTest, RoundTripGivesThePixelsBack) {
  const RgbaImage image = TestImage();
  Result<std::vector<uint8_t>> png = EncodePng(image);
  ASSERT_TRUE(png.ok()) << png.status().message();
  // More than the 8 bytes of the signature, which also makes the range of four bytes below valid.
  ASSERT_GT(png.value().size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.value().begin(), png.value().begin() + 4),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  Result<RgbaImage> decoded = DecodePng(png.value().data(), png.value().size());
  ASSERT_TRUE(decoded.ok()) << decoded.status().message();
  EXPECT_EQ(decoded.value().width, 7u);
  EXPECT_EQ(decoded.value().height, 5u);
  EXPECT_EQ(decoded.value().pixels, image.pixels);
}

// `rgba` is the whole decoded image, four bytes per pixel, rows top down.
struct KindCase {
  const char* name;
  PngParts parts;
  std::vector<uint8_t> rgba;
};

// Every colour type and depth comes out as 8-bit RGBA. Each row starts
// with its filter byte, 0 (none).
TEST(PngCodecTest, EveryKindOfPngBecomesEightBitRgba) {
  // Pixels below 8 bits are packed from the high bits down. The 0x80 of the 1-bit case starts with
  // 1 and 0, white then black; 0x24 in the 2-bit palette is 00 10 01 00, the indices 0, 2 and 1
  // and then padding. The grey transparency entry {0, 7} is one 16-bit level, so the pixels of
  // grey 7 get alpha 0.
  const KindCase cases[] = {
      {"grey", {2, 1, 8, 0, 0, {0, 7, 200}, {}, {}}, {7, 7, 7, 255, 200, 200, 200, 255}},
      {"grey of 1 bit", {2, 1, 1, 0, 0, {0, 0x80}, {}, {}}, {255, 255, 255, 255, 0, 0, 0, 255}},
      {"grey with a transparent level",
       {2, 1, 8, 0, 0, {0, 7, 200}, {}, {0, 7}},
       {7, 7, 7, 0, 200, 200, 200, 255}},
      {"grey and alpha", {1, 1, 8, 4, 0, {0, 9, 99}, {}, {}}, {9, 9, 9, 99}},
      {"colour", {1, 1, 8, 2, 0, {0, 1, 2, 3}, {}, {}}, {1, 2, 3, 255}},
      {"colour of 16 bits",
       {1, 1, 16, 2, 0, {0, 0xFF, 0xFF, 0x80, 0x80, 0, 0}, {}, {}},
       {255, 128, 0, 255}},
      {"colour and alpha of 16 bits",
       {1, 1, 16, 6, 0, {0, 0, 0, 0xFF, 0xFF, 0x80, 0x80, 0x40, 0x40}, {}, {}},
       {0, 255, 128, 64}},
      // Indices 1 and 0; the one transparency entry covers index 0 alone.
      {"palette",
       {2, 1, 8, 3, 0, {0, 1, 0}, {10, 20, 30, 40, 50, 60}, {128}},
       {40, 50, 60, 255, 10, 20, 30, 128}},
      {"palette of 2 bits",
       {3, 1, 2, 3, 0, {0, 0x24}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {}},
       {10, 20, 30, 255, 70, 80, 90, 255, 40, 50, 60, 255}},
      // Adam7 on 2 x 2: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the
      // second row.
      {"interlaced",
       {2, 2, 8, 0, 1, {0, 10, 0, 20, 0, 30, 40}, {}, {}},
       {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> png = BuildPng(c.parts);
    Result<RgbaImage> decoded = DecodePng(png.data(), png.size());
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    EXPECT_EQ(decoded.value().width, c.parts.width);
    EXPECT_EQ(decoded.value().height, c.parts.height);
    EXPECT_EQ(decoded.value().pixels, c.rgba);
  }
}

// Cut at every length short of the whole, the file is refused for that
// reason, and nothing is read past the cut (the sanitizer build checks).
TEST(PngCodecTest, AFileCutAnywhereIsRefused) {
  const std::vector<uint8_t> png = EncodePng(TestImage()).value();
  for (size_t length = 0; length < png.size(); ++length) {
    // A copy of exactly `length` bytes: a read past the cut then leaves the vector's data instead
    // of finding the rest of `png`.
    const std::vector<uint8_t> cut(png.begin(), png.begin() + length);
    Result<RgbaImage> decoded = DecodePng(cut.data(), cut.size());
    ASSERT_FALSE(decoded.ok()) << length;
    EXPECT_EQ(decoded.status().message(), "not a readable PNG: the file ends early") << length;
  }
}

struct DamageCase {
  const char* name;
  size_t offset;  // of the byte changed; from the end when `fromEnd`
  bool fromEnd;
};

// The offsets follow from the layout: 8 bytes of signature, then the header chunk of 8 + 13 + 4 =
// 25. Its checksum thus starts at 29, and the image data chunk at 33 with its data at 41, so
// offset 43 lies just behind the two bytes of the zlib header.
TEST(PngCodecTest, DamagedFilesAreRefusedWithLibpngsReason) {
  const std::vector<uint8_t> png = EncodePng(TestImage()).value();
  const DamageCase cases[] = {
      {"signature", 1, false},
      {"header's checksum", 8 + 8 + 13, false},
      {"header's width", 8 + 8 + 2, false},
      {"image data", 8 + 25 + 10, false},
      {"end's checksum", 1, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = png;
    // Flipping one bit changes the byte whatever it held. In the width it turns 7 into 16391,
    // above the largest side, yet the answer must be corruption: the header's checksum fails
    // before the size is looked at.
    damaged[c.fromEnd ? damaged.size() - c.offset : c.offset] ^= 0x40;
    Result<RgbaImage> decoded = DecodePng(damaged.data(), damaged.size());
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.status().code(), Status::Code::kCorruption);
    const std::string prefix = "not a readable PNG: ";
    EXPECT_EQ(decoded.status().message().compare(0, prefix.size(), prefix), 0)
        << decoded.status().message();
    // Something must follow the prefix, which shows that libpng's words came through the error
    // callback.
    EXPECT_GT(decoded.status().message().size(), prefix.size());
  }
}

// The size is refused from the header, before the image data (here a few
// bytes that would not even inflate) is touched or memory taken for it.
TEST(PngCodecTest, ImagesTooLargeAreRefusedFromTheirHeader) {
  // Each pair breaks one limit: the width, the height, and the total alone, since 8193 x 8192 is
  // 8192 pixels too many although both sides are allowed.
  const std::pair<uint32_t, uint32_t> sizes[] = {{16385, 1}, {1, 100000}, {8193, 8192}};
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Append32(header, width);
    Append32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    // libpng reads chunks until it meets the image data, so this one has to be there for the
    // header to be reported.
    AppendChunk(png, "IDAT", {1, 2, 3});
    AppendChunk(png, "IEND", {});
    Result<RgbaImage> decoded = DecodePng(png.data(), png.size());
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.status().message(),
              "the PNG is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; at most 16384 on a side and 8192 x 8192 in all are read");
  }
}

// A default image has both sides 0 and is refused before any libpng structure is created.
TEST(PngCodecTest, AnEmptyImageIsNotWritten) {
  Result<std::vector<uint8_t>> png = EncodePng(RgbaImage{});
  ASSERT_FALSE(png.ok());
  EXPECT_EQ(png.status().message(), "an image of 0 x 0 pixels cannot be written as PNG");
}

}  // namespace
}  // namespace morvane
