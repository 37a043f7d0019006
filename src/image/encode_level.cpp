#include "image/encode_level.h"

#include <squish.h>

#include <new>
#include <string>

#include "image/mip_chain.h"
#include "image/squish_flags.h"
#include "image/uncompressed_pixels.h"

namespace morvane {
namespace {

Status CheckImage(PixelFormat format, const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide ||
      image.height > kLargestImageSide) {
    return Status::Invalid("an image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels cannot be encoded as " +
                           PixelFormatName(format) + ": sides run from 1 to " +
                           std::to_string(kLargestImageSide));
  }
  return Status::Ok();
}

// Writes the level's LevelBytes into `out`.
void EncodeInto(PixelFormat format, const RgbaImage& image, uint8_t* out) {
  if (IsBlockFormat(format)) {
    squish::CompressImage(image.pixels.data(), static_cast<int>(image.width),
                          static_cast<int>(image.height), out,
                          SquishFormatFlag(format) | squish::kColourIterativeClusterFit);
    return;
  }
  const uint32_t step = PixelFormatUnitBytes(format);
  const size_t count = size_t{image.width} * image.height;
  for (size_t i = 0; i < count; ++i) PackPixel(format, &image.pixels[4 * i], out + i * step);
}

}  // namespace

Result<std::vector<uint8_t>> EncodeLevel(PixelFormat format, const RgbaImage& image) {
  return EncodeMipChain(format, image, 1);
}

Result<std::vector<uint8_t>> EncodeMipChain(PixelFormat format, const RgbaImage& image,
                                            uint32_t count) {
  Status checked = CheckImage(format, image);
  if (!checked.ok()) return checked;
  try {
    const std::vector<RgbaImage> levels = MipChain(image, count);
    uint64_t total = 0;
    for (const RgbaImage& level : levels) total += LevelBytes(format, level.width, level.height);
    std::vector<uint8_t> bytes(total);
    uint8_t* out = bytes.data();
    for (const RgbaImage& level : levels) {
      EncodeInto(format, level, out);
      out += LevelBytes(format, level.width, level.height);
    }
    return bytes;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("the " + std::string(PixelFormatName(format)) + " levels of " +
                               std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " pixels do not fit in memory");
  }
}

}  // namespace morvane
