/*
 * Runs TexturePayloadFromPng on textures and PNG files built in memory and checks the returned
 * bytes, facts, warnings and refusals. OldPayload makes the old texture, Noise and PngOf make the
 * picture, Replace makes the call, and LevelsOf cuts the headers off the result. Expected block
 * levels come from calling squish directly, so they do not depend on the encoder being tested,
 * while expected headers are the old bytes with a few fields patched. The helpers that index into
 * a payload do not check its length, so the buffers passed to them must be long enough.
 */
#include "replacement/texture_from_png.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/decode_level.h"
#include "image/encode_level.h"
#include "image/mip_chain.h"
#include "image/pixel_format.h"
#include "image/png_codec.h"
#include "support/dds_images.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::DdsFourCcImage;
using morvane_test::DdsMaskImage;
using morvane_test::MixedBytes;

// Lengths of the kind's header bytes in front of the DDS header. The helpers below take the
// texture's as their default, and offsets into a payload are this length plus the offset from the
// magic.
constexpr uint32_t kTextureHead = 10;
constexpr uint32_t kMipmapHead = 9;
// Written out again because new_dds_header.cpp keeps its own constants in an unnamed namespace.
constexpr uint32_t kHasPitch = 0x8;
constexpr uint32_t kHasLinearSize = 0x80000;

// Reads a little-endian field; the four bytes from `at` on must exist.
uint32_t Get(const Bytes& bytes, size_t at) {
  return bytes[at] | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
         (uint32_t{bytes[at + 3]} << 24);
}

// The counterpart of Get: overwrites four bytes in place and does not make the buffer longer.
void Put(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The offsets of a DDS file that a replacement may change.
constexpr size_t kFlagsAt = 8, kHeightAt = 12, kWidthAt = 16, kPitchAt = 20, kMipCountAt = 28;

// How the old image names its format: a FourCC, or masks with their flags.
struct FormatCase {
  const char* name;  // as the DDS facts name it
  // Null for a format told by masks; OldPayload then builds the image from the three fields below,
  // and otherwise leaves them unread.
  const char* fourCc;
  uint32_t bits;
  // In the order red, green, blue, alpha; a zero mask means the format has no such channel.
  uint32_t masks[4];
  uint32_t pixelFlags;
};

// Flag bits of the DDS pixel format. A format with alpha beside its colour sets two of them:
// A8R8G8B8 has 0x40 | 0x1.
constexpr uint32_t kRgb = 0x40, kAlpha = 0x1, kLuminance = 0x20000, kAlphaOnly = 0x2;

// The names have to be those PixelFormatOfDdsName knows, since the tests look the format up by
// them. X8R8G8B8 differs from A8R8G8B8 in just the alpha mask and the alpha flag.
const FormatCase kFormats[] = {
    {"DXT1", "DXT1", 0, {}, 0},
    {"DXT3", "DXT3", 0, {}, 0},
    {"DXT5", "DXT5", 0, {}, 0},
    {"ATI1", "ATI1", 0, {}, 0},
    {"ATI2", "ATI2", 0, {}, 0},
    {"A8R8G8B8", nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, kRgb | kAlpha},
    {"X8R8G8B8", nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0}, kRgb},
    {"R8G8B8", nullptr, 24, {0xFF0000, 0xFF00, 0xFF, 0}, kRgb},
    {"R5G6B5", nullptr, 16, {0xF800, 0x07E0, 0x001F, 0}, kRgb},
    {"A1R5G5B5", nullptr, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, kRgb | kAlpha},
    {"A4R4G4B4", nullptr, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, kRgb | kAlpha},
    {"L8", nullptr, 8, {0xFF, 0, 0, 0}, kLuminance},
    {"A8L8", nullptr, 16, {0xFF, 0, 0, 0xFF00}, kLuminance | kAlpha},
    {"A8", nullptr, 8, {0, 0, 0, 0xFF}, kAlphaOnly},
};

const FormatCase& FormatNamed(const std::string& name) {
  for (const FormatCase& format : kFormats) {
    if (name == format.name) return format;
  }
  // Records the failure without leaving the function, which still has to return a reference; the
  // first row serves for that.
  ADD_FAILURE() << name;
  return kFormats[0];
}

// A texture's payload: the kind's header bytes (0xA0, 0xA1, ...), the
// DDS header, whose reserved words hold bytes that a replacement must
// keep, and old pixel bytes that it must drop.
Bytes OldPayload(const FormatCase& format, uint32_t width, uint32_t height, uint32_t mips,
                 uint32_t headSize = kTextureHead) {
  const Bytes oldPixels = MixedBytes(100, 3);
  Bytes image = format.fourCc ? DdsFourCcImage(format.fourCc, width, height, mips, oldPixels)
                              : DdsMaskImage(format.bits, format.masks, format.pixelFlags, width,
                                             height, mips, oldPixels);
  // Each byte holds its own offset, so a copy that is shifted as well as one that is cleared shows
  // up. Bytes 32 to 75 lie between the mip count and the pixel format, 116 to 127 behind the
  // second caps word at 112; the fields that give the image its meaning are left alone.
  for (size_t at = 32; at < 76; ++at) image[at] = static_cast<uint8_t>(at);
  for (size_t at = 116; at < 128; ++at) image[at] = static_cast<uint8_t>(at);
  Bytes payload;
  for (uint32_t i = 0; i < headSize; ++i) payload.push_back(static_cast<uint8_t>(0xA0 + i));
  payload.insert(payload.end(), image.begin(), image.end());
  return payload;
}

RgbaImage Noise(uint32_t width, uint32_t height, uint32_t seed) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  // Four bytes a pixel, alpha included, so transparency is as mixed as the colours. The width is
  // widened first so that the product is worked out in size_t.
  image.pixels = MixedBytes(size_t{width} * height * 4, seed);
  return image;
}

Bytes PngOf(const RgbaImage& image) { return EncodePng(image).value(); }

Result<PngReplacement> Replace(const Bytes& old, const Bytes& png,
                               uint32_t headSize = kTextureHead) {
  return TexturePayloadFromPng(old.data(), old.size(), headSize, png.data(), png.size());
}

// The levels behind the kind's header and the DDS header of 128 bytes.
Bytes LevelsOf(const Bytes& payload, uint32_t headSize = kTextureHead) {
  // Holds for headers without a DX10 extension; the DX10 test cuts at 148 itself.
  return Bytes(payload.begin() + headSize + 128, payload.end());
}

// The storage is asked for with the same flags as the compression, because the block size depends
// on them: 8 bytes for DXT1 and 16 for DXT5.
Bytes SquishBlocks(const RgbaImage& image, int flags) {
  Bytes blocks(squish::GetStorageRequirements(static_cast<int>(image.width),
                                              static_cast<int>(image.height), flags));
  squish::CompressImage(image.pixels.data(), static_cast<int>(image.width),
                        static_cast<int>(image.height), blocks.data(), flags);
  return blocks;
}

// Every level is squish's CompressImage of that level's pixels with the
// iterative cluster fit, the one set of flags for all of them; the PNG's
// own pixels on top, each level below a box-filtered half.
TEST(TexturePayloadFromPngTest, BlockFormatsAreSquishCompressImageOfEveryLevel) {
  // Joined to every row's format flag, so a different fit in the encoder would give other blocks
  // and fail the comparison.
  const int fit = squish::kColourIterativeClusterFit;
  const std::pair<const char*, int> cases[] = {{"DXT1", squish::kDxt1 | fit},
                                               {"DXT3", squish::kDxt3 | fit},
                                               {"DXT5", squish::kDxt5 | fit},
                                               {"ATI1", squish::kBc4 | fit},
                                               {"ATI2", squish::kBc5 | fit}};
  // Alpha crosses 128 all over, so that DXT1 blocks take their
  // transparent mode.
  const RgbaImage pixels = Noise(16, 12, 5);
  for (const auto& [format, flags] : cases) {
    SCOPED_TRACE(format);
    Result<PngReplacement> replaced =
        Replace(OldPayload(FormatNamed(format), 16, 12, 4), PngOf(pixels));
    ASSERT_TRUE(replaced.ok()) << replaced.status().message();
    Bytes expected;
    // The levels are 16 x 12, 8 x 6, 4 x 3 and 2 x 1. The last three do not fill whole 4 x 4
    // blocks, so blocks with pixels missing are compared as well.
    for (const RgbaImage& level : MipChain(pixels, 4)) {
      const Bytes blocks = SquishBlocks(level, flags);
      expected.insert(expected.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(LevelsOf(replaced.value().payload), expected);
  }
}

// The DXGI names of the blocks take the same encoding, behind the 20
// bytes of the extension.
TEST(TexturePayloadFromPngTest, Dx10HeadersKeepTheirExtensionAndEncodeAlike) {
  Bytes old = OldPayload(FormatNamed("DXT5"), 8, 8, 2);
  // The FourCC lies 84 bytes from the magic. Replacing DXT5 there turns the plain header into one
  // with an extension, whose 20 bytes are put in below at 128, ahead of the old pixels.
  Put(old, kTextureHead + 84, 0x30315844);  // "DX10"
  Bytes extension(20);
  Put(extension, 0, 77);  // BC3_UNORM
  Put(extension, 4, 3);   // a 2D texture
  Put(extension, 12, 1);  // one image
  extension[16] = 0x5A;   // the misc flags word: kept as it is
  old.insert(old.begin() + kTextureHead + 128, extension.begin(), extension.end());
  const RgbaImage pixels = Noise(8, 8, 9);
  Result<PngReplacement> replaced = Replace(old, PngOf(pixels));
  ASSERT_TRUE(replaced.ok()) << replaced.status().message();
  const Bytes& payload = replaced.value().payload;
  // An assertion that ends the test, because the iterators below would run past the end of a
  // shorter payload. 148 is the header's 128 bytes and the extension's 20.
  ASSERT_GT(payload.size(), kTextureHead + 148u);
  EXPECT_EQ(Bytes(payload.begin() + kTextureHead + 128, payload.begin() + kTextureHead + 148),
            extension);
  Bytes expected;
  for (const RgbaImage& level : MipChain(pixels, 2)) {
    // BC3 is the DXGI name of DXT5's blocks, hence the DXT5 flag.
    const Bytes blocks = SquishBlocks(level, squish::kDxt5 | squish::kColourIterativeClusterFit);
    expected.insert(expected.end(), blocks.begin(), blocks.end());
  }
  EXPECT_EQ(Bytes(payload.begin() + kTextureHead + 148, payload.end()), expected);
  // The facts name the format by the extension, which shows that the FourCC and the format number
  // both came through.
  EXPECT_EQ(replaced.value().image.format, "BC3_UNORM");
}

// A8R8G8B8 holds the PNG's pixels byte for byte (blue, green, red, alpha
// in memory).
TEST(TexturePayloadFromPngTest, A8R8G8B8HoldsThePngsPixelsExactly) {
  // An odd width, so padding between rows would show: a row is 5 x 4 = 20 bytes and the level
  // exactly 60.
  const RgbaImage pixels = Noise(5, 3, 11);
  Result<PngReplacement> replaced =
      Replace(OldPayload(FormatNamed("A8R8G8B8"), 5, 3, 1), PngOf(pixels));
  ASSERT_TRUE(replaced.ok()) << replaced.status().message();
  Bytes expected;
  for (size_t i = 0; i < pixels.pixels.size(); i += 4) {
    const uint8_t* p = &pixels.pixels[i];
    expected.insert(expected.end(), {p[2], p[1], p[0], p[3]});
  }
  EXPECT_EQ(LevelsOf(replaced.value().payload), expected);
}

// A PNG whose pixels each uncompressed format holds gives back exactly the
// format's bytes those pixels came from, on the top level; the levels
// below are the halves packed alike.
TEST(TexturePayloadFromPngTest, UncompressedFormatsPackThePngsPixelsExactly) {
  for (const FormatCase& row : kFormats) {
    const std::optional<PixelFormat> format = PixelFormatOfDdsName(row.name);
    ASSERT_TRUE(format.has_value()) << row.name;
    // Block compression loses detail, so its bytes would not come back from pixels; those formats
    // have their own test above.
    if (IsBlockFormat(*format)) continue;
    SCOPED_TRACE(row.name);
    // Starts from random bytes of the format itself instead of random pixels. What is decoded from
    // them is something the format can hold exactly, so encoding it again must give the same
    // bytes.
    Bytes packed = MixedBytes(static_cast<size_t>(LevelBytes(*format, 16, 16)), 13);
    // The fourth byte of such a pixel belongs to no channel, so noise in it would be lost on the
    // way through the PNG. 255 is what the encoder is expected to write there.
    if (*format == PixelFormat::kX8R8G8B8) {
      for (size_t i = 3; i < packed.size(); i += 4) packed[i] = 255;
    }
    const RgbaImage pixels =
        DecodeLevel(*format, 16, 16, packed.data(), packed.size(), AlphaChoice::kKeep).value();
    Result<PngReplacement> replaced = Replace(OldPayload(row, 16, 16, 3), PngOf(pixels));
    ASSERT_TRUE(replaced.ok()) << replaced.status().message();
    Bytes expected = packed;
    for (const RgbaImage& level : MipChain(pixels, 3)) {
      // The top level is already in `expected` as the packed bytes; of the sides 16, 8 and 4 it
      // alone is 16 wide.
      if (level.width == 16) continue;
      // Averaged pixels need not be values the format can hold, so there are no source bytes to
      // compare with. Taking EncodeLevel's output checks the number, order and content of the
      // lower levels; the packing itself is checked on the top level.
      const Bytes bytes = EncodeLevel(*format, level).value();
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(LevelsOf(replaced.value().payload), expected);
  }
}

// `mips` is the count expected in the new header, and `levelSides` holds two numbers for each of
// those levels.
struct ChainCase {
  const char* name;
  uint32_t oldWidth, oldHeight, oldMips;
  uint32_t pngWidth, pngHeight;
  uint32_t mips;                     // the new image's
  std::vector<uint32_t> levelSides;  // width, height of each level
};

// As many levels as the old image had, at most the full chain of the new
// size; each level half of the one above, rounding down, never below 1.
TEST(TexturePayloadFromPngTest, KeepsTheOldMipCountUpToTheFullChainOfTheNewSize) {
  // The 12 x 10 row shows the rounding: 12, 6, 3, 1 across and 10, 5, 2, 1 down. In the last row
  // the old sides are not powers of two, which does not matter, as only the PNG's sides are tested
  // when the size changes.
  const ChainCase cases[] = {
      {"same size", 64, 64, 7, 64, 64, 7, {64, 64, 32, 32, 16, 16, 8, 8, 4, 4, 2, 2, 1, 1}},
      {"larger, powers of two", 64, 64, 3, 128, 32, 3, {128, 32, 64, 16, 32, 8}},
      {"smaller than the old chain", 64, 64, 7, 4, 8, 4, {4, 8, 2, 4, 1, 2, 1, 1}},
      {"one level", 64, 64, 1, 32, 32, 1, {32, 32}},
      {"a header that claims too many", 8, 8, 40, 8, 8, 4, {8, 8, 4, 4, 2, 2, 1, 1}},
      {"not powers of two, same size", 12, 10, 4, 12, 10, 4, {12, 10, 6, 5, 3, 2, 1, 1}},
      {"powers of two for sides that were not", 48, 40, 2, 64, 64, 2, {64, 64, 32, 32}},
  };
  // One block format and one uncompressed, because small levels are counted differently: a 1 x 1
  // level takes a whole block of 8 bytes in DXT1 but 2 bytes in R5G6B5.
  for (const char* format : {"DXT1", "R5G6B5"}) {
    const std::optional<PixelFormat> pixelFormat = PixelFormatOfDdsName(format);
    for (const ChainCase& c : cases) {
      SCOPED_TRACE(std::string(format) + ", " + c.name);
      Result<PngReplacement> replaced =
          Replace(OldPayload(FormatNamed(format), c.oldWidth, c.oldHeight, c.oldMips),
                  PngOf(Noise(c.pngWidth, c.pngHeight, 17)));
      ASSERT_TRUE(replaced.ok()) << replaced.status().message();
      const DdsFacts& image = replaced.value().image;
      EXPECT_EQ(image.width, c.pngWidth);
      EXPECT_EQ(image.height, c.pngHeight);
      EXPECT_EQ(image.mipmaps, c.mips);
      uint64_t levels = 0;
      for (size_t i = 0; i < c.levelSides.size(); i += 2) {
        levels += LevelBytes(*pixelFormat, c.levelSides[i], c.levelSides[i + 1]);
      }
      // An exact size, so old pixel bytes left behind the levels would fail it. For 4 x 8 in DXT1
      // the levels take 16 + 8 + 8 + 8 = 40 bytes, and the payload 10 + 128 + 40 = 178.
      EXPECT_EQ(replaced.value().payload.size(), kTextureHead + 128 + levels);
    }
  }
}

// Only the width, height, pitch and a changed mip count differ from the
// old header; the kind's header bytes (10 of a texture, 9 of a mipmap)
// stay in front.
TEST(TexturePayloadFromPngTest, KeepsEveryOtherHeaderByte) {
  for (uint32_t headSize : {kTextureHead, kMipmapHead}) {
    SCOPED_TRACE(headSize);
    // Width, height and mip count are all different from the new image's, so each of the three has
    // to be rewritten.
    const Bytes old = OldPayload(FormatNamed("DXT5"), 64, 32, 7, headSize);
    Result<PngReplacement> replaced = Replace(old, PngOf(Noise(16, 16, 19)), headSize);
    ASSERT_TRUE(replaced.ok()) << replaced.status().message();
    const Bytes& payload = replaced.value().payload;
    ASSERT_GT(payload.size(), headSize + 128u);
    // A copy of the old bytes, patched in three places below. The pitch field is not among them,
    // so this header's has to come through unchanged.
    Bytes expected(old.begin(), old.begin() + headSize + 128);
    Put(expected, headSize + kWidthAt, 16);
    Put(expected, headSize + kHeightAt, 16);
    // 16 x 16 has five levels (16, 8, 4, 2, 1), fewer than the old seven.
    Put(expected, headSize + kMipCountAt, 5);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + headSize + 128), expected);
  }
}

struct PitchCase {
  const char* name;
  const char* format;
  uint32_t flags;     // beside those the header has
  uint32_t oldField;  // the old pitch or linear size field
  uint32_t newField;
};

// 32 x 16 pixels become 16 x 8.
TEST(TexturePayloadFromPngTest, PitchOrLinearSizeFollowsTheFlagsOrTheOldValue) {
  // The flagged rows start from a field of 0, so the flag alone must decide. In the others the old
  // value does: 32 * 3 is R8G8B8's old pitch and 8 * 4 * 16 is DXT3's old linear size. For A8
  // those would be 32 and 512, so 12345 matches neither and stays.
  const PitchCase cases[] = {
      {"pitch flag", "A8R8G8B8", kHasPitch, 0, 16 * 4},
      {"linear size flag", "DXT1", kHasLinearSize, 0, 4 * 2 * 8},
      {"pitch flag on blocks", "DXT5", kHasPitch, 0, 4 * 16},
      {"no flag, the old pitch", "R8G8B8", 0, 32 * 3, 16 * 3},
      {"no flag, the old linear size", "DXT3", 0, 8 * 4 * 16, 4 * 2 * 16},
      {"no flag, another value", "A8", 0, 12345, 12345},
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes old = OldPayload(FormatNamed(c.format), 32, 16, 1);
    // Adds the bit to the flags already set. The rows without a flag need the image builder to
    // have set neither of the two bits.
    Put(old, kTextureHead + kFlagsAt, Get(old, kTextureHead + kFlagsAt) | c.flags);
    Put(old, kTextureHead + kPitchAt, c.oldField);
    Result<PngReplacement> replaced = Replace(old, PngOf(Noise(16, 8, 23)));
    ASSERT_TRUE(replaced.ok()) << replaced.status().message();
    EXPECT_EQ(Get(replaced.value().payload, kTextureHead + kPitchAt), c.newField);
  }
}

// Works on its own copy, so the payload handed in can serve other rows. In the second caps word at
// 112, 0x200 marks a cube map and the six bits of 0xFC00 its faces, which makes the 6 images in
// the expected message.
Bytes Cube(Bytes payload) {
  Put(payload, kTextureHead + 112, 0x200 | 0xFC00);
  return payload;
}

// Sets the depth bit 0x800000 in the header's flags and a depth of 8 slices at offset 24.
Bytes Volume(Bytes payload) {
  Put(payload, kTextureHead + kFlagsAt, Get(payload, kTextureHead + kFlagsAt) | 0x800000);
  Put(payload, kTextureHead + 24, 8);
  return payload;
}

// Flips one bit. The row that uses it passes 8 + 8 + 13 = 29, which is past the PNG signature, the
// length and name of the IHDR chunk and its 13 data bytes: the first byte of that chunk's
// checksum, which then no longer matches.
Bytes Damaged(Bytes png, size_t at) {
  png[at] ^= 0x40;
  return png;
}

// `old` is the whole payload with the kind's header bytes, which Replace takes to be a texture's
// 10.
struct RefusalCase {
  const char* name;
  Bytes old;
  Bytes png;
  Status::Code code;
  std::string message;  // a trailing '*': the message begins so
};

TEST(TexturePayloadFromPngTest, RefusesWithAReasonForTheModder) {
  const Bytes png64 = PngOf(Noise(64, 64, 29));
  const Bytes dxt1 = OldPayload(FormatNamed("DXT1"), 64, 64, 7);
  // The rows for DXT2, BC4S and the odd masks write their FormatCase in place, as kFormats lists
  // only formats that can be encoded. The 64 x 48 row shows that one side being a power of two is
  // not enough. The 100-byte payload leaves 90 bytes behind the header bytes, too few for a DDS
  // header; the 6-byte one ends before the image starts.
  const RefusalCase cases[] = {
      {"another size, not powers of two", dxt1, PngOf(Noise(100, 64, 31)), Status::Code::kInvalid,
       "The PNG is 100 x 64 pixels, the texture 64 x 64: a PNG of another size is taken only when "
       "both its sides are powers of two (such as 512 x 256)."},
      {"another size, one side not a power of two", dxt1, PngOf(Noise(64, 48, 31)),
       Status::Code::kInvalid,
       "The PNG is 64 x 48 pixels, the texture 64 x 64: a PNG of another size is taken only when "
       "both its sides are powers of two (such as 512 x 256)."},
      {"cut PNG", dxt1, Bytes(png64.begin(), png64.begin() + 60), Status::Code::kCorruption,
       "The file is not a readable PNG: the file ends early."},
      {"damaged PNG", dxt1, Damaged(png64, 8 + 8 + 13), Status::Code::kCorruption,
       "The file is not a readable PNG: *"},
      {"no PNG at all", dxt1, Bytes(64, 'x'), Status::Code::kCorruption,
       "The file is not a readable PNG: *"},
      {"a format not encoded here", OldPayload({"DXT2", "DXT2", 0, {}, 0}, 64, 64, 1), png64,
       Status::Code::kInvalid,
       "The texture is in the format DXT2, which a PNG cannot be encoded in here: replace it with "
       "a DDS file instead."},
      {"signed one-channel blocks", OldPayload({"BC4S", "BC4S", 0, {}, 0}, 64, 64, 1), png64,
       Status::Code::kInvalid,
       "The texture is in the format BC4S, which a PNG cannot be encoded in here: replace it with "
       "a DDS file instead."},
      {"masks of no known format",
       OldPayload({"RGB", nullptr, 16, {0xF, 0xF0, 0xF00, 0}, kRgb}, 64, 64, 1), png64,
       Status::Code::kInvalid,
       "The texture is in the format RGB16:0000000f,000000f0,00000f00,00000000, which a PNG "
       "cannot be encoded in here: replace it with a DDS file instead."},
      {"a cube map", Cube(dxt1), png64, Status::Code::kInvalid,
       "The texture holds 6 images (a cube map), a PNG only one: replace it with a DDS file "
       "instead."},
      {"a volume", Volume(dxt1), png64, Status::Code::kInvalid,
       "The texture is a volume of 8 slices, a PNG only one: replace it with a DDS file instead."},
      {"no DDS header", Bytes(dxt1.begin(), dxt1.begin() + 100), png64, Status::Code::kCorruption,
       "The texture's image has no valid DDS header: too short, so the format to encode the PNG "
       "in is not known."},
      {"a payload shorter than its header", Bytes(6, 0), png64, Status::Code::kCorruption,
       "The texture's payload is shorter than its 10 header bytes, so it holds no image to "
       "replace."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PngReplacement> replaced = Replace(c.old, c.png);
    // Ends the test on a success, as the status read below is that of a refusal.
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.status().code(), c.code);
    const std::string& message = replaced.status().message();
    // The rest of such a message is in libpng's words, which this test does not fix; just the
    // start is compared.
    if (c.message.back() == '*') {
      const std::string prefix = c.message.substr(0, c.message.size() - 1);
      EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
      // At least two characters must follow the prefix, so a message with nothing but the closing
      // full stop behind it fails.
      EXPECT_GT(message.size(), prefix.size() + 1) << message;
    } else {
      EXPECT_EQ(message, c.message);
    }
  }
}

// `memoryFigures` says only whether a note is expected; its wording is checked in
// change_warnings_test.cpp.
struct WarningCase {
  const char* name;
  uint32_t pngWidth, pngHeight;
  std::vector<std::string> mayBreakGame;
  bool memoryFigures;
};

TEST(TexturePayloadFromPngTest, WarnsOfAnotherSizeAndFewerLevels) {
  // The old image is 32 x 32 with its full 6 levels. A 64 x 16 PNG could have 7, so it keeps 6 and
  // brings no warning about the count; a 4 x 4 one has room for 3 (4, 2, 1) and brings both.
  const WarningCase cases[] = {
      {"the same size", 32, 32, {}, false},
      {"another size",
       64,
       16,
       {"The new image is 64 x 16 pixels, the old one 32 x 32: the game "
        "may expect the old size."},
       true},
      {"too small for the old chain",
       4,
       4,
       {"The new image is 4 x 4 pixels, the old one 32 x 32: the game may expect the old size.",
        "The new image has 3 mip levels, the old one 6: the game may expect the old count."},
       true},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PngReplacement> replaced = Replace(OldPayload(FormatNamed("DXT5"), 32, 32, 6),
                                              PngOf(Noise(c.pngWidth, c.pngHeight, 37)));
    ASSERT_TRUE(replaced.ok()) << replaced.status().message();
    EXPECT_EQ(replaced.value().warnings.mayBreakGame, c.mayBreakGame);
    EXPECT_EQ(replaced.value().warnings.memoryFigures.empty(), !c.memoryFigures);
  }
}

}  // namespace
}  // namespace morvane
