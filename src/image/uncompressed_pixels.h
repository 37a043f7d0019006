// One pixel of an uncompressed format as 8-bit RGBA and back. The formats
// are named as Direct3D names them, highest bits first, and stored
// little-endian: A8R8G8B8 lies in memory as blue, green, red, alpha.
//
// Narrower channels widen by repeating their high bits (a 5-bit 31 becomes
// 255, 16 becomes 132) and narrow by rounding to the nearest step, so that
// packing what was unpacked gives back the same bits. Formats without
// alpha unpack with alpha 255 and drop it when packing (X8R8G8B8 packs its
// unused byte as 255). L8 and A8L8 unpack as grey and pack the luminance of
// the colour (Rec. 601 weights, exact for grey). A8 unpacks as (a, a, a,
// a), so that its mask shows with alpha off too, and packs the alpha.
#ifndef MORVANE_IMAGE_UNCOMPRESSED_PIXELS_H_
#define MORVANE_IMAGE_UNCOMPRESSED_PIXELS_H_

#include <cstdint>

#include "image/pixel_format.h"

namespace morvane {

// Only for formats that are not block formats; `packed` holds
// PixelFormatUnitBytes(format) bytes.
void UnpackPixel(PixelFormat format, const uint8_t* packed, uint8_t* rgba);
void PackPixel(PixelFormat format, const uint8_t* rgba, uint8_t* packed);

}  // namespace morvane

#endif  // MORVANE_IMAGE_UNCOMPRESSED_PIXELS_H_
