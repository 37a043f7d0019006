// The DDS header of an image given new pixels: the old header's bytes with
// the new width, height and mip count, and the new pitch or linear size
// where the old header gives one; every other byte kept as it was (flags,
// caps, the pixel format, reserved words, a DX10 extension).
#ifndef MORVANE_REPLACEMENT_NEW_DDS_HEADER_H_
#define MORVANE_REPLACEMENT_NEW_DDS_HEADER_H_

#include <cstdint>
#include <vector>

#include "format/dds_facts.h"
#include "image/pixel_format.h"

namespace morvane {

// What the header says of an image's size in one format.
struct ImageShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipmaps = 1;
  uint64_t pitch = 0;       // bytes of one row of pixels, or of blocks
  uint64_t linearSize = 0;  // bytes of the largest level
};

// The shape of a width x height image of `mipmaps` levels in `format`.
ImageShape ShapeOf(PixelFormat format, uint32_t width, uint32_t height, uint32_t mipmaps);

// `oldHeader` holds the old image's header as `facts` reads it: its
// facts.dataOffset bytes from the magic on. `after` has sides up to
// kLargestImageSide, so that its sizes fit the header's 32-bit fields. The pitch field is set as
// the header's flags say (pitch, else linear size); under neither flag it is set where it held the
// old image's pitch or linear size, as writers that leave the flags unset still fill it, and kept
// otherwise. The mip count is written only where it changes, so that a header without one keeps its
// field.
std::vector<uint8_t> NewDdsHeader(const uint8_t* oldHeader, const DdsFacts& facts,
                                  const ImageShape& before, const ImageShape& after);

}  // namespace morvane

#endif  // MORVANE_REPLACEMENT_NEW_DDS_HEADER_H_
