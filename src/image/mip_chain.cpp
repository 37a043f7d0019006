/*
 * Halves images by averaging boxes of pixels and counts how many halvings lead to 1 x 1.
 * HalveImage asks Span for the source rows and columns behind each target pixel, and MipChain
 * feeds each result back in until it has the levels wanted.
 */
#include "image/mip_chain.h"

#include <algorithm>

namespace morvane {
namespace {

uint32_t Half(uint32_t side) { return std::max<uint32_t>(1, side / 2); }

// The source rows (or columns) [first, end) that fold into target `i` of
// `target` when `source` halves: [2i, 2i + 2), the last one taking the rest.
void Span(uint32_t i, uint32_t source, uint32_t target, uint32_t& first, uint32_t& end) {
  // Five columns into two give [0, 2) and [2, 5); a side of 1 gives [0, 1), cut short by `source`.
  first = 2 * i;
  end = i + 1 == target ? source : first + 2;
}

}  // namespace

uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t count = 1;
  // The longer side decides, as the shorter one waits at 1: 5 x 3 goes 5, 2, 1 and counts 3.
  for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++count;
  return count;
}

RgbaImage HalveImage(const RgbaImage& image) {
  RgbaImage half;
  half.width = Half(image.width);
  half.height = Half(image.height);
  half.pixels.resize(size_t{half.width} * half.height * 4);
  for (uint32_t y = 0; y < half.height; ++y) {
    uint32_t top, bottom;
    Span(y, image.height, half.height, top, bottom);
    for (uint32_t x = 0; x < half.width; ++x) {
      uint32_t left, right;
      Span(x, image.width, half.width, left, right);
      uint32_t sums[4] = {};
      for (uint32_t sy = top; sy < bottom; ++sy) {
        for (uint32_t sx = left; sx < right; ++sx) {
          const uint8_t* pixel = image.Pixel(sx, sy);
          for (int c = 0; c < 4; ++c) sums[c] += pixel[c];
        }
      }
      const uint32_t count = (bottom - top) * (right - left);
      uint8_t* target = half.Pixel(x, y);
      // Adding half the count first rounds to the nearest: a sum of 101 over 4 pixels gives 103 /
      // 4 = 25.
      for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
    }
  }
  return half;
}

std::vector<RgbaImage> MipChain(const RgbaImage& image, uint32_t count) {
  count = std::clamp<uint32_t>(count, 1, FullMipCount(image.width, image.height));
  std::vector<RgbaImage> levels;
  levels.reserve(count);
  levels.push_back(image);
  while (levels.size() < count) levels.push_back(HalveImage(levels.back()));
  return levels;
}

}  // namespace morvane
