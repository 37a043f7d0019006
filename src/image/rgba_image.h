// An image as 8-bit red, green, blue and alpha per pixel, rows top down
// without padding: what the decoders give, the encoders and the PNG writer
// take.
#ifndef MORVANE_IMAGE_RGBA_IMAGE_H_
#define MORVANE_IMAGE_RGBA_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height x 4 bytes

  uint8_t* Pixel(uint32_t x, uint32_t y) { return &pixels[(size_t{y} * width + x) * 4]; }
  const uint8_t* Pixel(uint32_t x, uint32_t y) const {
    return &pixels[(size_t{y} * width + x) * 4];
  }
};

}  // namespace morvane

#endif  // MORVANE_IMAGE_RGBA_IMAGE_H_
