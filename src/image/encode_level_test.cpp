#include "image/encode_level.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <vector>

#include "image/decode_level.h"
#include "image/mip_chain.h"

namespace morvane {
namespace {

// Smooth ramps with some noise, and alpha that crosses 128 often: what a
// block encoder must fit, on sides that leave partial blocks.
RgbaImage TestImage(uint32_t width, uint32_t height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t{width} * height * 4);
  uint32_t seed = 7;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      uint8_t* pixel = image.Pixel(x, y);
      pixel[0] = static_cast<uint8_t>(x * 255 / width);
      pixel[1] = static_cast<uint8_t>(y * 255 / height);
      pixel[2] = static_cast<uint8_t>((x + y) * 8 + (seed >> 28));
      pixel[3] = static_cast<uint8_t>((x * 37 + y * 91) ^ (seed >> 24));
    }
  }
  return image;
}

std::vector<uint8_t> SquishBlocks(const RgbaImage& image, int flags) {
  std::vector<uint8_t> blocks(squish::GetStorageRequirements(
      static_cast<int>(image.width), static_cast<int>(image.height), flags));
  squish::CompressImage(image.pixels.data(), static_cast<int>(image.width),
                        static_cast<int>(image.height), blocks.data(), flags);
  return blocks;
}

struct BlockCase {
  PixelFormat format;
  int flags;
};

// Every level is squish's blocks of that level's pixels with the flags a
// replacement promises.
TEST(EncodeLevelTest, BlockFormatsAreSquishIterativeClusterFitOnEveryLevel) {
  const int fit = squish::kColourIterativeClusterFit;
  const BlockCase cases[] = {{PixelFormat::kDxt1, squish::kDxt1 | fit},
                             {PixelFormat::kDxt3, squish::kDxt3 | fit},
                             {PixelFormat::kDxt5, squish::kDxt5 | fit},
                             {PixelFormat::kAti1, squish::kBc4 | fit},
                             {PixelFormat::kAti2, squish::kBc5 | fit}};
  const RgbaImage image = TestImage(13, 7);
  const std::vector<RgbaImage> levels = MipChain(image, 4);
  ASSERT_EQ(levels.size(), 4u);
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    Result<std::vector<uint8_t>> encoded = EncodeMipChain(c.format, image, 4);
    ASSERT_TRUE(encoded.ok()) << encoded.status().message();
    std::vector<uint8_t> expected;
    for (const RgbaImage& level : levels) {
      const std::vector<uint8_t> blocks = SquishBlocks(level, c.flags);
      expected.insert(expected.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(encoded.value(), expected);
  }
}

// Under kDxt1 squish itself makes a pixel with alpha below 128 the
// transparent index of a three-colour block, and every other pixel opaque.
TEST(EncodeLevelTest, Dxt1MakesAlphaBelow128Transparent) {
  const RgbaImage image = TestImage(12, 8);
  Result<std::vector<uint8_t>> encoded = EncodeLevel(PixelFormat::kDxt1, image);
  ASSERT_TRUE(encoded.ok());
  Result<RgbaImage> decoded = DecodeLevel(PixelFormat::kDxt1, 12, 8, encoded.value().data(),
                                          encoded.value().size(), AlphaChoice::kKeep);
  ASSERT_TRUE(decoded.ok());
  int transparent = 0;
  for (size_t i = 3; i < image.pixels.size(); i += 4) {
    EXPECT_EQ(decoded.value().pixels[i], image.pixels[i] < 128 ? 0 : 255) << i / 4;
    transparent += image.pixels[i] < 128;
  }
  EXPECT_GT(transparent, 20);
}

// squish's BC4 and BC5 encoders are right where its decoders are not: each
// channel's block is the DXT5 alpha block squish makes of that channel, and
// decodes close to it.
TEST(EncodeLevelTest, Ati2BlocksAreDxt5AlphaBlocksOfRedAndGreen) {
  const RgbaImage image = TestImage(8, 8);
  Result<std::vector<uint8_t>> ati2 = EncodeLevel(PixelFormat::kAti2, image);
  ASSERT_TRUE(ati2.ok());
  for (int channel = 0; channel < 2; ++channel) {
    RgbaImage asAlpha = image;
    for (size_t i = 0; i < asAlpha.pixels.size(); i += 4) {
      asAlpha.pixels[i + 3] = image.pixels[i + channel];
    }
    const std::vector<uint8_t> dxt5 =
        SquishBlocks(asAlpha, squish::kDxt5 | squish::kColourIterativeClusterFit);
    for (size_t block = 0; block < 4; ++block) {
      EXPECT_TRUE(std::equal(dxt5.begin() + 16 * block, dxt5.begin() + 16 * block + 8,
                             ati2.value().begin() + 16 * block + 8 * channel))
          << channel << " " << block;
    }
  }
  Result<RgbaImage> decoded = DecodeLevel(PixelFormat::kAti2, 8, 8, ati2.value().data(),
                                          ati2.value().size(), AlphaChoice::kKeep);
  ASSERT_TRUE(decoded.ok());
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    EXPECT_LE(std::abs(decoded.value().pixels[i] - image.pixels[i]), 8) << i / 4;
    EXPECT_LE(std::abs(decoded.value().pixels[i + 1] - image.pixels[i + 1]), 8) << i / 4;
  }
}

struct RoundTripCase {
  PixelFormat format;
  uint32_t width, height;  // enough pixels for every packed value
};

// Every packed value of the narrow formats, and varied bytes of the wide
// ones, come back bit for bit: unpacking widens exactly what packing
// narrows. X8R8G8B8's unused byte comes back as 255.
TEST(EncodeLevelTest, UncompressedFormatsRoundTripExactly) {
  const RoundTripCase cases[] = {
      {PixelFormat::kA8R8G8B8, 64, 64},   {PixelFormat::kX8R8G8B8, 64, 64},
      {PixelFormat::kR8G8B8, 64, 64},     {PixelFormat::kR5G6B5, 256, 256},
      {PixelFormat::kA1R5G5B5, 256, 256}, {PixelFormat::kA4R4G4B4, 256, 256},
      {PixelFormat::kL8, 16, 16},         {PixelFormat::kA8L8, 256, 256},
      {PixelFormat::kA8, 16, 16},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    std::vector<uint8_t> bytes(LevelBytes(c.format, c.width, c.height));
    const bool narrow = PixelFormatUnitBytes(c.format) <= 2;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(narrow ? i : i * 2654435761u >> 13);
    }
    if (c.format == PixelFormat::kX8R8G8B8) {
      for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    }
    Result<RgbaImage> image =
        DecodeLevel(c.format, c.width, c.height, bytes.data(), bytes.size(), AlphaChoice::kKeep);
    ASSERT_TRUE(image.ok());
    Result<std::vector<uint8_t>> encoded = EncodeLevel(c.format, image.value());
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.value(), bytes);
  }
}

// A colour between steps packs as the nearest; grey packs as its level in
// L8; formats without alpha drop it.
TEST(EncodeLevelTest, UncompressedFormatsPackTheNearestStep) {
  RgbaImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {140, 5, 123, 7, 200, 200, 200, 255};
  const auto encode = [&](PixelFormat format) { return EncodeLevel(format, image).value(); };
  // Red 140 is 17.02 steps of 31, green 5 is 1.24 of 63, blue 123 is 14.95 of
  // 31; grey 200 is 24.3, 49.4 and 24.3.
  EXPECT_EQ(encode(PixelFormat::kR5G6B5), (std::vector<uint8_t>{0x2F, 0x88, 0x38, 0xC6}));
  EXPECT_EQ(encode(PixelFormat::kL8)[1], 200);
  EXPECT_EQ(encode(PixelFormat::kA4R4G4B4)[1] >> 4, 0);  // alpha 7 is 0.41 of 15
}

TEST(EncodeLevelTest, MipChainStopsAtOneByOneAndRefusesAnEmptyImage) {
  Result<std::vector<uint8_t>> chain = EncodeMipChain(PixelFormat::kDxt1, TestImage(8, 4), 10);
  ASSERT_TRUE(chain.ok());
  EXPECT_EQ(chain.value().size(), 16u + 8 + 8 + 8);  // 8 x 4, 4 x 2, 2 x 1, 1 x 1
  Result<std::vector<uint8_t>> empty = EncodeLevel(PixelFormat::kA8, RgbaImage{});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.status().message(),
            "an image of 0 x 0 pixels cannot be encoded as A8: sides run from 1 to 16384");
}

}  // namespace
}  // namespace morvane
