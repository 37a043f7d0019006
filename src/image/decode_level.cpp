#include "image/decode_level.h"

#include <squish.h>

#include <cstring>
#include <new>
#include <string>

#include "image/bc4_block.h"
#include "image/squish_flags.h"
#include "image/uncompressed_pixels.h"

namespace morvane {
namespace {

std::string Describe(PixelFormat format, uint32_t width, uint32_t height) {
  return std::string("the ") + PixelFormatName(format) + " level of " + std::to_string(width) +
         " x " + std::to_string(height) + " pixels";
}

Status CheckLevel(PixelFormat format, uint32_t width, uint32_t height, size_t size) {
  if (width == 0 || height == 0 || width > kLargestImageSide || height > kLargestImageSide) {
    return Status::Invalid(Describe(format, width, height) +
                           " cannot be shown: sides run from 1 to " +
                           std::to_string(kLargestImageSide));
  }
  const uint64_t needed = LevelBytes(format, width, height);
  if (size < needed) {
    return Status::Corruption(Describe(format, width, height) + " needs " + std::to_string(needed) +
                              " bytes, only " + std::to_string(size) + " are there");
  }
  return Status::Ok();
}

// Copies a decoded 4 x 4 block (RGBA, row by row) into the image at
// (left, top), as far as the image reaches.
void PlaceBlock(const uint8_t block[64], uint32_t left, uint32_t top, RgbaImage& image) {
  for (uint32_t y = top; y < top + 4 && y < image.height; ++y) {
    const uint32_t across = image.width - left < 4 ? image.width - left : 4;
    memcpy(image.Pixel(left, y), block + 16 * (y - top), 4 * across);
  }
}

// DXT1, DXT3 and DXT5 block by block, on the calling thread: libsquish's
// own loop over the image runs on OpenMP threads whose waiting spins take
// the processors the PNG coding behind it needs.
void DecodeSquishBlocks(PixelFormat format, const uint8_t* bytes, RgbaImage& image) {
  const int flags = SquishFormatFlag(format);
  const uint32_t step = PixelFormatUnitBytes(format);
  uint8_t block[64];
  for (uint32_t top = 0; top < image.height; top += 4) {
    for (uint32_t left = 0; left < image.width; left += 4) {
      squish::Decompress(block, bytes, flags);
      bytes += step;
      PlaceBlock(block, left, top, image);
    }
  }
}

// One or two BC4 blocks per 4 x 4 pixels: `channels` of them, into red and
// then green; ATI1's one channel also goes into green and blue.
void DecodeBc4Blocks(const uint8_t* bytes, int channels, RgbaImage& image) {
  uint8_t values[2][16];
  uint8_t block[64];
  for (uint32_t top = 0; top < image.height; top += 4) {
    for (uint32_t left = 0; left < image.width; left += 4) {
      for (int c = 0; c < channels; ++c) {
        DecodeBc4Block(bytes, values[c]);
        bytes += kBc4BlockBytes;
      }
      for (int i = 0; i < 16; ++i) {
        uint8_t* pixel = block + 4 * i;
        pixel[0] = values[0][i];
        pixel[1] = channels == 2 ? values[1][i] : values[0][i];
        pixel[2] = channels == 2 ? 0 : values[0][i];
        pixel[3] = 255;
      }
      PlaceBlock(block, left, top, image);
    }
  }
}

void UnpackPixels(PixelFormat format, const uint8_t* bytes, RgbaImage& image) {
  const uint32_t step = PixelFormatUnitBytes(format);
  const size_t count = size_t{image.width} * image.height;
  for (size_t i = 0; i < count; ++i) UnpackPixel(format, bytes + i * step, &image.pixels[4 * i]);
}

void DecodePixels(PixelFormat format, const uint8_t* bytes, RgbaImage& image) {
  switch (format) {
    case PixelFormat::kDxt1:
    case PixelFormat::kDxt3:
    case PixelFormat::kDxt5:
      DecodeSquishBlocks(format, bytes, image);
      return;
    case PixelFormat::kAti1:
      DecodeBc4Blocks(bytes, 1, image);
      return;
    case PixelFormat::kAti2:
      DecodeBc4Blocks(bytes, 2, image);
      return;
    default:
      UnpackPixels(format, bytes, image);
  }
}

}  // namespace

Result<RgbaImage> DecodeLevel(PixelFormat format, uint32_t width, uint32_t height,
                              const uint8_t* bytes, size_t size, AlphaChoice alpha) {
  Status checked = CheckLevel(format, width, height, size);
  if (!checked.ok()) return checked;
  RgbaImage image;
  image.width = width;
  image.height = height;
  try {
    image.pixels.resize(size_t{width} * height * 4);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(Describe(format, width, height) + " does not fit in memory");
  }
  DecodePixels(format, bytes, image);
  if (alpha == AlphaChoice::kOpaque) {
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  }
  return image;
}

}  // namespace morvane
