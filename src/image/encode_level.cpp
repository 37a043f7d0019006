/*
 * Encodes an image, and on request the smaller levels under it, into one run of bytes. Both
 * functions that return a vector end in AppendMipChain: EncodeLevel asks for a chain of one, and
 * EncodeMipChain hands over an empty buffer. AppendMipChain checks the sides, grows the buffer
 * once for all levels, then lets EncodeInto write each level in place.
 */
#include "image/encode_level.h"

#include <squish.h>

#include <algorithm>
#include <new>
#include <string>

#include "image/mip_chain.h"
#include "image/squish_flags.h"
#include "image/uncompressed_pixels.h"

namespace morvane {
namespace {

// Has to pass before the rest runs: it keeps the sides within int for squish and above 0 for the
// halving. The length of image.pixels is not checked here; it must be four bytes a pixel.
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

// A side of the level `level` below one of `side` pixels, as HalveImage
// halves it.
uint32_t SideAt(uint32_t side, uint32_t level) {
  // Must agree with HalveImage, or the space reserved would not match what is written: 13 goes to
  // 6, 3 and 1, then stays at 1.
  for (; level > 0 && side > 1; --level) side /= 2;
  return side;
}

}  // namespace

Result<std::vector<uint8_t>> EncodeLevel(PixelFormat format, const RgbaImage& image) {
  return EncodeMipChain(format, image, 1);
}

Result<std::vector<uint8_t>> EncodeMipChain(PixelFormat format, const RgbaImage& image,
                                            uint32_t count) {
  std::vector<uint8_t> bytes;
  Status encoded = AppendMipChain(format, image, count, &bytes);
  if (!encoded.ok()) return encoded;
  return bytes;
}

Status AppendMipChain(PixelFormat format, const RgbaImage& image, uint32_t count,
                      std::vector<uint8_t>* out) {
  Status checked = CheckImage(format, image);
  if (!checked.ok()) return checked;
  // A count of 0 becomes 1, so the image itself is written in any case.
  count = std::clamp<uint32_t>(count, 1, FullMipCount(image.width, image.height));
  const size_t start = out->size();
  try {
    uint64_t total = 0;
    for (uint32_t level = 0; level < count; ++level) {
      total += LevelBytes(format, SideAt(image.width, level), SideAt(image.height, level));
    }
    out->resize(start + static_cast<size_t>(total));
    // Taken after the resize, which may move the buffer; nothing resizes it again while levels are
    // written.
    uint8_t* at = out->data() + start;
    EncodeInto(format, image, at);
    at += LevelBytes(format, image.width, image.height);
    RgbaImage smaller;
    for (uint32_t level = 1; level < count; ++level) {
      // The new half is complete before the assignment replaces the level it was read from.
      smaller = HalveImage(level == 1 ? image : smaller);
      EncodeInto(format, smaller, at);
      at += LevelBytes(format, smaller.width, smaller.height);
    }
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    // If the resize itself threw, the size is already `start`; if a later halving did, this cuts
    // off the half-written levels.
    out->resize(start);
    return Status::OutOfMemory("the " + std::string(PixelFormatName(format)) + " levels of " +
                               std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " pixels do not fit in memory");
  }
}

}  // namespace morvane
