// The pixel formats a texture's mip levels come in, and how many bytes one
// level of each takes. Block formats store 4 x 4 pixels per block; a level
// whose sides are not multiples of 4 still takes whole blocks, the pixels
// outside the image being padding.
#ifndef MORVANE_IMAGE_PIXEL_FORMAT_H_
#define MORVANE_IMAGE_PIXEL_FORMAT_H_

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

enum class PixelFormat {
  kDxt1,
  kDxt3,
  kDxt5,
  kAti1,  // one channel in the block of DXT5's alpha (BC4)
  kAti2,  // two such blocks, red then green (BC5)
  kA8R8G8B8,
  kX8R8G8B8,
  kR8G8B8,
  kR5G6B5,
  kA1R5G5B5,
  kA4R4G4B4,
  kL8,
  kA8L8,
  kA8,
};

// The longest side any image may have here; beyond it sizes are refused
// before anything is allocated.
constexpr uint32_t kLargestImageSide = 16384;

// The format's name as texture headers spell it ("DXT1", "A8R8G8B8").
const char* PixelFormatName(PixelFormat format);

// The format a DDS header names, spelt as format/dds_facts.h spells it:
// the FourCCs and masks by their usual names ("DXT5", "ATI2", "BC5U",
// "A8R8G8B8"), the DXGI formats of the same blocks by theirs
// ("BC3_UNORM"). Nothing for any other name, among them the signed BC4
// and BC5 and the sRGB variants, whose values these codecs do not treat.
std::optional<PixelFormat> PixelFormatOfDdsName(const std::string& name);

bool IsBlockFormat(PixelFormat format);

// Bytes of one block (block formats) or one pixel (the others).
uint32_t PixelFormatUnitBytes(PixelFormat format);

// Bytes of one level of width x height pixels; 64 bits, so that no side up
// to 2^32 - 1 overflows.
uint64_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height);

}  // namespace morvane

#endif  // MORVANE_IMAGE_PIXEL_FORMAT_H_
