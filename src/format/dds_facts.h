// What the DDS header of a texture or mipmap image says: its size, mip
// levels, whether it is a cube, its pixel format by name, and where the
// pixels of each level lie, for the listing and a later preview.
//
// A DDS file is the magic "DDS ", a 124-byte header whose pixel format
// part is 32 bytes, and, when that part's FourCC is "DX10", a 20-byte
// extension; the pixels follow. Everything here reads only the bytes it is
// handed, and a header that does not fit in them is no header.
#ifndef MORVANE_FORMAT_DDS_FACTS_H_
#define MORVANE_FORMAT_DDS_FACTS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/status.h"

namespace morvane {

// The most bytes a header takes, the extension included: a caller that
// hands over this many bytes (or the whole image, if shorter) learns all.
constexpr size_t kDdsLongestHeader = 4 + 124 + 20;

struct DdsFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  // 1 unless the header says it is a volume.
  uint32_t depth = 1;
  // 1 where the header has no mip count, or a count of 0.
  uint32_t mipmaps = 1;
  // The cube flag of the header's caps (or of the DX10 extension).
  bool cube = false;
  // How many images of `mipmaps` levels each follow one another: the faces
  // a cube holds (all 6 where its header flags none of them), times the
  // size of a DX10 array.
  uint64_t images = 1;
  // The pixel format by name: a printable FourCC as it is ("DXT1", "ATI2",
  // "BC4U"), a FourCC that is a small number (a format of the older API)
  // as its decimal number ("113"), another FourCC as "0x" and 8 lower-case
  // hexadecimal digits; for a DX10 extension the DXGI format's name without
  // its prefix ("BC7_UNORM"), or "DXGI_<n>" for a number without one; for
  // an image given by masks the usual name of its masks ("A8R8G8B8",
  // "R5G6B5", "L8", "A8", ...), or else "RGB<bits>:<r>,<g>,<b>,<a>" with
  // each mask as 8 lower-case hexadecimal digits.
  std::string format;
  // How the pixels are laid out, where that is known: blocks of 4 × 4
  // pixels of `blockBytes` bytes each, or rows of `bitsPerPixel` bits each
  // rounded up to whole bytes. Both 0: unknown, so no level's place is.
  uint32_t blockBytes = 0;
  uint32_t bitsPerPixel = 0;
  // Where the pixels begin in the image, behind the header, and how many
  // bytes of the image follow from there.
  uint64_t dataOffset = 0;
  uint64_t dataSize = 0;
};

// Reads the header from the first `size` bytes of an image of `imageSize`
// bytes (`size` ≤ `imageSize`; the two are equal when the whole image is
// at hand). Fails (Corruption) where the image has no valid DDS header:
// too short for it, another magic, a header size other than 124, a pixel
// format size other than 32, or a DX10 extension cut off.
[[nodiscard]] Result<DdsFacts> ReadDdsFacts(const uint8_t* bytes, size_t size, uint64_t imageSize);
[[nodiscard]] inline Result<DdsFacts> ReadDdsFacts(const uint8_t* bytes, size_t size) {
  return ReadDdsFacts(bytes, size, size);
}

// Where one mip level of one image lies, from the start of the image.
struct DdsLevel {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
};

// The place of `level` (0 the largest) of `image` (0 the first face or
// array element): images follow one another, each with all its levels,
// largest first. Fails (Invalid) for a level or image the header does not
// have, a layout that is not known or an image without pixels (a width or
// height of 0), and (Corruption) where the level does not lie wholly
// inside the image's bytes.
[[nodiscard]] Result<DdsLevel> MipLevelLayout(const DdsFacts& facts, uint32_t level,
                                              uint32_t image = 0);

}  // namespace morvane

#endif  // MORVANE_FORMAT_DDS_FACTS_H_
