/*
 * Checks the halving and the chain on small grey images whose averages can be worked out by hand.
 * Grey puts one value in all four channels, so a single list of numbers covers colour and alpha
 * together.
 */
#include "image/mip_chain.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace morvane {
namespace {

// `values` goes row by row and must hold width * height entries; nothing here checks that.
RgbaImage Grey(uint32_t width, uint32_t height, const std::vector<uint8_t>& values) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (uint8_t value : values)
    image.pixels.insert(image.pixels.end(), {value, value, value, value});
  return image;
}

TEST(MipChainTest, FullChainRunsDownToOneByOne) {
  // The longer side sets the count: 16 x 256 needs 9 levels, just like 256 x 256.
  const std::pair<std::pair<uint32_t, uint32_t>, uint32_t> cases[] = {
      {{1, 1}, 1}, {{2, 1}, 2}, {{5, 3}, 3}, {{256, 256}, 9}, {{16, 256}, 9}, {{1024, 1}, 11}};
  for (const auto& [size, count] : cases) {
    EXPECT_EQ(FullMipCount(size.first, size.second), count) << size.first << " x " << size.second;
  }
}

// Each pixel averages the 2 x 2 above it, rounding halves up, every
// channel alike.
TEST(MipChainTest, HalvingAveragesTwoByTwo) {
  // The left box sums to 3, and (3 + 2) / 4 = 1 where plain division would give 0; the right one
  // sums to 101, giving 25.
  const RgbaImage half = HalveImage(Grey(4, 2,
                                         {0, 1, 10, 20,  //
                                          0, 2, 30, 41}));
  EXPECT_EQ(half.width, 2u);
  EXPECT_EQ(half.height, 1u);
  EXPECT_EQ(half.pixels, (std::vector<uint8_t>{1, 1, 1, 1, 25, 25, 25, 25}));
}

// 5 x 3 halves to 2 x 1: the last column takes the odd third column, and
// the one row all three, so that every pixel counts.
TEST(MipChainTest, AnOddSideFoldsItsLastPixelsIntoTheLastOfTheHalf) {
  const RgbaImage half = HalveImage(Grey(5, 3,
                                         {0, 0, 9, 9, 9,  //
                                          0, 0, 9, 9, 9,  //
                                          3, 3, 0, 0, 90}));
  EXPECT_EQ(half.width, 2u);
  EXPECT_EQ(half.height, 1u);
  // (0 x 4 + 3 x 2) / 6 = 1; (9 x 6 + 90) / 9 = 16.
  EXPECT_EQ(half.pixels, (std::vector<uint8_t>{1, 1, 1, 1, 16, 16, 16, 16}));
}

TEST(MipChainTest, ChainHoldsTheImageAndAtMostTheFullChain) {
  const RgbaImage image = Grey(5, 3, std::vector<uint8_t>(15, 77));
  // A count of 0 still yields the image, and 9 stops at the three levels that 5 x 3 has.
  const std::pair<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> cases[] = {
      {0, {{5, 3}}},
      {1, {{5, 3}}},
      {2, {{5, 3}, {2, 1}}},
      {9, {{5, 3}, {2, 1}, {1, 1}}},
  };
  for (const auto& [count, sizes] : cases) {
    const std::vector<RgbaImage> levels = MipChain(image, count);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const RgbaImage& level : levels) {
      got.emplace_back(level.width, level.height);
      // A flat image must stay flat: a box divided by the wrong number of pixels would move some
      // level away from 77.
      EXPECT_EQ(level.pixels, std::vector<uint8_t>(4 * level.width * level.height, 77));
    }
    EXPECT_EQ(got, sizes) << count;
  }
}

}  // namespace
}  // namespace morvane
