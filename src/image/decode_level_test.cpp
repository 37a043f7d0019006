/*
 * Checks DecodeLevel against pixels worked out by hand. Decode runs the function and PixelsOf
 * regroups its bytes, row by row, into one array of four per pixel, so that an expectation is a
 * plain list. The block constants are shared: the colour block stands alone as DXT1 and as the
 * back half of DXT3 and DXT5, while the two single-channel blocks serve as DXT5 alpha, as ATI1
 * and, joined, as ATI2. The refusals call DecodeLevel directly, because Decode counts a refusal as
 * a failure.
 */
#include "image/decode_level.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <array>
#include <string>
#include <vector>

#include "image/bc4_block.h"

namespace morvane {
namespace {

using Rgba = std::array<uint8_t, 4>;

// Relies on image.pixels holding four bytes a pixel without row padding: byte 4 * i + c is channel
// c of pixel i. The width is widened first so that the product is not taken in 32 bits.
std::vector<Rgba> PixelsOf(const RgbaImage& image) {
  std::vector<Rgba> pixels(size_t{image.width} * image.height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 4; ++c) pixels[i][c] = image.pixels[4 * i + c];
  }
  return pixels;
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only leave a function that returns
// void. After a refusal the list is empty, so value() is not asked of a failed result and the
// caller's comparison fails as well.
std::vector<Rgba> Decode(PixelFormat format, uint32_t width, uint32_t height,
                         const std::vector<uint8_t>& bytes,
                         AlphaChoice alpha = AlphaChoice::kKeep) {
  Result<RgbaImage> image = DecodeLevel(format, width, height, bytes.data(), bytes.size(), alpha);
  EXPECT_TRUE(image.ok()) << image.status().message();
  return image.ok() ? PixelsOf(image.value()) : std::vector<Rgba>{};
}

// Red 0xF800 and blue 0x001F, the first above the second: four colours,
// the two between them a third and two thirds of the way, rounded down.
// Rows of indices: 0 1 2 3 / 3 2 1 0 / 0 0 0 0 / 1 1 1 1, two bits a
// pixel, the first pixel lowest.
const std::vector<uint8_t> kFourColourBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x00, 0x55};
const Rgba kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255};
// A third of the way to blue is (2 x 255 + 0) / 3 = 170 red and (0 + 255) / 3 = 85 blue; two
// thirds swaps the weights.
const Rgba kThirdToBlue = {170, 0, 85, 255}, kTwoThirdsToBlue = {85, 0, 170, 255};
// The index byte 0xE4 is 11 10 01 00 in binary, so read from the lowest pair it gives 0 1 2 3;
// 0x1B gives 3 2 1 0, and 0x55 gives 1 four times. Indices 0 and 1 are the endpoints, 2 and 3 the
// colours between.
const std::vector<Rgba> kFourColourPixels = {
    kRed,
    kBlue,
    kThirdToBlue,
    kTwoThirdsToBlue,  // row 0
    kTwoThirdsToBlue,
    kThirdToBlue,
    kBlue,
    kRed,  // row 1
    kRed,
    kRed,
    kRed,
    kRed,  // row 2
    kBlue,
    kBlue,
    kBlue,
    kBlue,  // row 3
};

TEST(DecodeLevelTest, Dxt1FourColourBlockGivesItsEndpointsAndThirdsBetween) {
  EXPECT_EQ(Decode(PixelFormat::kDxt1, 4, 4, kFourColourBlock), kFourColourPixels);
}

// Blue before red: three colours (the third halfway) and transparent black,
// which alpha off shows as opaque black.
TEST(DecodeLevelTest, Dxt1ThreeColourBlockHasTransparentBlackUnlessAlphaIsOff) {
  // Endpoints lie low byte first: 0x001F, then 0xF800. The first is not above the second, which is
  // what selects the three-colour mode. Each row is 0xE4, indices 0 1 2 3.
  const std::vector<uint8_t> block = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  // Halfway is (255 + 0) / 2 = 127, rounded down.
  const Rgba half = {127, 0, 127, 255};
  const std::vector<Rgba> row = {kBlue, kRed, half, {0, 0, 0, 0}};
  std::vector<Rgba> expected;
  for (int y = 0; y < 4; ++y) expected.insert(expected.end(), row.begin(), row.end());
  EXPECT_EQ(Decode(PixelFormat::kDxt1, 4, 4, block), expected);
  // Only alpha changes: the transparent pixel keeps its black and the other colours stay as they
  // were.
  for (Rgba& pixel : expected) pixel[3] = 255;
  EXPECT_EQ(Decode(PixelFormat::kDxt1, 4, 4, block, AlphaChoice::kOpaque), expected);
}

// DXT3: 4-bit alpha per pixel, pixel i holding i (17 i as 8 bits), then the
// colour block.
TEST(DecodeLevelTest, Dxt3TakesExplicitAlphaInFrontOfTheColourBlock) {
  // The earlier pixel sits in the low four bits: 0x10 holds 0 for pixel 0 and 1 for pixel 1.
  std::vector<uint8_t> block = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  block.insert(block.end(), kFourColourBlock.begin(), kFourColourBlock.end());
  std::vector<Rgba> expected = kFourColourPixels;
  // Four bits widen by repeating themselves, 16 i + i, so that 0 stays 0 and 15 reaches 255.
  for (int i = 0; i < 16; ++i) expected[i][3] = static_cast<uint8_t>(17 * i);
  EXPECT_EQ(Decode(PixelFormat::kDxt3, 4, 4, block), expected);
}

// Endpoints 255 and 0 (eight values, the six between rounded down), and
// 40 and 240 (six values, then 0 and 255); indices 0 to 7 on the first
// eight pixels, 7 to 0 on the last eight.
const std::vector<uint8_t> kEightValueBlock = {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
// Index 2 is (6 x 255 + 0) / 7 = 218 and index 7 is 255 / 7 = 36, both rounded down. Both halves
// of this block hold the same three index bytes, so the eight values come twice in the same order.
const std::vector<uint8_t> kEightValues = {255, 0, 218, 182, 145, 109, 72, 36,
                                           255, 0, 218, 182, 145, 109, 72, 36};
// The first endpoint, 40, is not above 240, which selects the mode with six values. Three bytes,
// low byte first, hold eight 3-bit indices: 0x77 0x39 0x05 starts with 111 and 110, that is 7 and
// 6.
const std::vector<uint8_t> kSixValueBlock = {40, 240, 0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05};
// Index 2 is (4 x 40 + 240) / 5 = 80, and each further step adds 40.
const std::vector<uint8_t> kSixValues = {40,  240, 80,  120, 160, 200, 0,   255,
                                         255, 0,   200, 160, 120, 80,  240, 40};

TEST(DecodeLevelTest, Dxt5TakesInterpolatedAlphaInFrontOfTheColourBlock) {
  // Both modes of the alpha block run in front of the same colour block, so the colours must not
  // depend on the alpha half.
  for (const auto& [alphaBlock, alphas] : {std::make_pair(kEightValueBlock, kEightValues),
                                           std::make_pair(kSixValueBlock, kSixValues)}) {
    std::vector<uint8_t> block = alphaBlock;
    block.insert(block.end(), kFourColourBlock.begin(), kFourColourBlock.end());
    std::vector<Rgba> expected = kFourColourPixels;
    for (int i = 0; i < 16; ++i) expected[i][3] = alphas[i];
    EXPECT_EQ(Decode(PixelFormat::kDxt5, 4, 4, block), expected);
  }
}

TEST(DecodeLevelTest, Ati1IsGreyAndAti2IsRedAndGreenWithBlueZero) {
  std::vector<Rgba> grey, normal;
  for (int i = 0; i < 16; ++i) {
    grey.push_back({kSixValues[i], kSixValues[i], kSixValues[i], 255});
    normal.push_back({kEightValues[i], kSixValues[i], 0, 255});
  }
  EXPECT_EQ(Decode(PixelFormat::kAti1, 4, 4, kSixValueBlock), grey);
  // The first 8 bytes are red and the next 8 green. The two blocks differ, so that halves taken in
  // the wrong order would fail.
  std::vector<uint8_t> twoBlocks = kEightValueBlock;
  twoBlocks.insert(twoBlocks.end(), kSixValueBlock.begin(), kSixValueBlock.end());
  EXPECT_EQ(Decode(PixelFormat::kAti2, 4, 4, twoBlocks), normal);
}

// squish 1.15 reads a kBc4 or kBc5 block as a DXT1 colour block, which is
// why the one-channel blocks are decoded here; its DXT5 alpha is the same
// block done right, and the decoder here gives exactly that.
TEST(DecodeLevelTest, SquishDecodesBc4WronglyAndOurBlockIsItsDxt5Alpha) {
  uint8_t wrong[64];
  squish::Decompress(wrong, kSixValueBlock.data(), squish::kBc4);
  std::vector<uint8_t> wrongRed;
  for (int i = 0; i < 16; ++i) wrongRed.push_back(wrong[4 * i]);
  // This pins down the linked library: it fails as soon as squish decodes kBc4 correctly, and then
  // the reason for a separate decoder has to be looked at again.
  EXPECT_NE(wrongRed, kSixValues);
  std::vector<uint8_t> twoBlocks = kEightValueBlock;
  twoBlocks.insert(twoBlocks.end(), kSixValueBlock.begin(), kSixValueBlock.end());
  squish::Decompress(wrong, twoBlocks.data(), squish::kBc5);
  std::vector<uint8_t> wrongGreen;
  // Green is compared because it comes from the second block of the pair.
  for (int i = 0; i < 16; ++i) wrongGreen.push_back(wrong[4 * i + 1]);
  EXPECT_NE(wrongGreen, kSixValues);

  // A fixed seed with its own generator gives the same 200 blocks on each run and platform; the
  // unsigned product wraps by definition.
  uint32_t seed = 1;
  for (int round = 0; round < 200; ++round) {
    // The colour half stays zero, since only alpha is compared.
    uint8_t dxt5[16] = {};
    for (int i = 0; i < 8; ++i) {
      seed = seed * 1103515245 + 12345;
      // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
      // steps.
      dxt5[i] = static_cast<uint8_t>(seed >> 16);
    }
    uint8_t rgba[64];
    squish::Decompress(rgba, dxt5, squish::kDxt5);
    uint8_t values[16];
    DecodeBc4Block(dxt5, values);
    // The endpoints are random too, so either can be the larger and either mode can come up.
    // ASSERT ends the test at the first mismatch, and the message names the round and the pixel.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(values[i], rgba[4 * i + 3]) << round << " " << i;
  }
}

// Four blocks of 6 x 5 pixels, each block one solid value: the pixels
// outside the image are dropped, block by block.
TEST(DecodeLevelTest, SidesThatAreNoMultipleOfFourTakeThePartOfEachBlockInside) {
  // Equal endpoints with all indices 0 make every pixel the first endpoint, whichever mode the
  // block is in.
  const std::vector<uint8_t> solidDxt1[4] = {{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
                                             {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0},
                                             {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
                                             {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}};
  const Rgba dxt1Colours[4] = {kRed, kBlue, {0, 255, 0, 255}, {255, 255, 255, 255}};
  const uint8_t grey[4] = {10, 20, 30, 40};
  std::vector<uint8_t> dxt1, ati1;
  for (int b = 0; b < 4; ++b) {
    dxt1.insert(dxt1.end(), solidDxt1[b].begin(), solidDxt1[b].end());
    // As in the colour blocks, index 0 picks the first endpoint throughout, so the grey comes back
    // unchanged.
    ati1.insert(ati1.end(), {grey[b], grey[b], 0, 0, 0, 0, 0, 0});
  }
  std::vector<Rgba> dxt1Expected, ati1Expected;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Blocks are stored row by row, two across here. Pixel (5, 4) is in block (4 / 4) * 2 + 5 /
      // 4 = 3, of which only two pixels lie inside the image.
      const int b = (y / 4) * 2 + x / 4;
      dxt1Expected.push_back(dxt1Colours[b]);
      ati1Expected.push_back({grey[b], grey[b], grey[b], 255});
    }
  }
  EXPECT_EQ(Decode(PixelFormat::kDxt1, 6, 5, dxt1), dxt1Expected);
  EXPECT_EQ(Decode(PixelFormat::kAti1, 6, 5, ati1), ati1Expected);
}

// Expected pixels are listed row by row, as red, green, blue and alpha.
struct UncompressedCase {
  PixelFormat format;
  std::vector<uint8_t> bytes;  // 2 x 2 pixels
  std::vector<Rgba> pixels;
};

TEST(DecodeLevelTest, UncompressedFormatsUnpackEachChannel) {
  // Packed values lie low byte first, so A8R8G8B8 reads as blue, green, red, alpha in memory. In
  // A4R4G4B4 the bytes 0x34 0x12 are 0x1234: alpha 1 gives 17, red 2 gives 34, green 3 gives 51
  // and blue 4 gives 68. The fourth byte of X8R8G8B8 is ignored and alpha is 255.
  const UncompressedCase cases[] = {
      {PixelFormat::kA8R8G8B8,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {{3, 2, 1, 4}, {7, 6, 5, 8}, {11, 10, 9, 12}, {15, 14, 13, 16}}},
      {PixelFormat::kX8R8G8B8,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {{3, 2, 1, 255}, {7, 6, 5, 255}, {11, 10, 9, 255}, {15, 14, 13, 255}}},
      {PixelFormat::kR8G8B8,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {{3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}, {12, 11, 10, 255}}},
      // Red, green, blue, and the middle of each (16 of 32: 132; 32 of 64: 130).
      {PixelFormat::kR5G6B5,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84},
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {132, 130, 132, 255}}},
      {PixelFormat::kA1R5G5B5,
       {0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80, 0x10, 0x42},
       {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {132, 132, 132, 0}}},
      {PixelFormat::kA4R4G4B4,
       {0x00, 0xF0, 0x00, 0x0F, 0x34, 0x12, 0x21, 0x84},
       {{0, 0, 0, 255}, {255, 0, 0, 0}, {34, 51, 68, 17}, {68, 34, 17, 136}}},
      {PixelFormat::kL8,
       {0, 1, 128, 255},
       {{0, 0, 0, 255}, {1, 1, 1, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}},
      {PixelFormat::kA8L8,
       {10, 200, 255, 0, 0, 255, 77, 78},
       {{10, 10, 10, 200}, {255, 255, 255, 0}, {0, 0, 0, 255}, {77, 77, 77, 78}}},
      {PixelFormat::kA8,
       {0, 1, 128, 255},
       {{0, 0, 0, 0}, {1, 1, 1, 1}, {128, 128, 128, 128}, {255, 255, 255, 255}}},
  };
  for (const UncompressedCase& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    EXPECT_EQ(Decode(c.format, 2, 2, c.bytes), c.pixels);
    std::vector<Rgba> opaque = c.pixels;
    // For A8 the value shows in the colours as well, so with alpha off its pixels remain
    // distinguishable greys.
    for (Rgba& pixel : opaque) pixel[3] = 255;
    EXPECT_EQ(Decode(c.format, 2, 2, c.bytes, AlphaChoice::kOpaque), opaque);
  }
}

// `size` is the length told to DecodeLevel, not that of the buffer.
struct RefusedCase {
  PixelFormat format;
  uint32_t width, height;
  size_t size;
  Status::Code code;
  const char* message;
};

// The sizes are checked before the bytes are touched: the buffer below is
// far smaller than most of them claim.
TEST(DecodeLevelTest, RefusesTooFewBytesAndSidesOutOfRangeWithTheReason) {
  // The short cases miss by a byte where possible: 5 x 5 in DXT5 is 2 x 2 blocks of 16, so 64
  // bytes against 63. The level 16385 pixels wide also has too few bytes, yet expects kInvalid,
  // which fixes that sides are checked before the size. A side of 4294967295 would wrap if it were
  // rounded up to whole blocks in 32 bits.
  const RefusedCase cases[] = {
      {PixelFormat::kDxt1, 8, 8, 31, Status::Code::kCorruption,
       "the DXT1 level of 8 x 8 pixels needs 32 bytes, only 31 are there"},
      {PixelFormat::kDxt5, 5, 5, 63, Status::Code::kCorruption,
       "the DXT5 level of 5 x 5 pixels needs 64 bytes, only 63 are there"},
      {PixelFormat::kAti2, 1, 1, 0, Status::Code::kCorruption,
       "the ATI2 level of 1 x 1 pixels needs 16 bytes, only 0 are there"},
      {PixelFormat::kR8G8B8, 3, 3, 26, Status::Code::kCorruption,
       "the R8G8B8 level of 3 x 3 pixels needs 27 bytes, only 26 are there"},
      {PixelFormat::kDxt1, 16384, 16384, 64, Status::Code::kCorruption,
       "the DXT1 level of 16384 x 16384 pixels needs 134217728 bytes, only 64 are there"},
      {PixelFormat::kL8, 0, 4, 64, Status::Code::kInvalid,
       "the L8 level of 0 x 4 pixels cannot be shown: sides run from 1 to 16384"},
      {PixelFormat::kA8R8G8B8, 16385, 1, 64, Status::Code::kInvalid,
       "the A8R8G8B8 level of 16385 x 1 pixels cannot be shown: sides run from 1 to 16384"},
      {PixelFormat::kDxt3, 4, 4294967295u, 64, Status::Code::kInvalid,
       "the DXT3 level of 4 x 4294967295 pixels cannot be shown: sides run from 1 to 16384"},
  };
  // Must stay at least as long as the largest `size` in the table, 64.
  const std::vector<uint8_t> bytes(64, 0xAB);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.message);
    Result<RgbaImage> image =
        DecodeLevel(c.format, c.width, c.height, bytes.data(), c.size, AlphaChoice::kKeep);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.status().code(), c.code);
    EXPECT_EQ(image.status().message(), c.message);
  }
}

}  // namespace
}  // namespace morvane
