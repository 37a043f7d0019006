// The squish library's flag for each block format, in one place for the
// decoder and the encoder.
#ifndef MORVANE_IMAGE_SQUISH_FLAGS_H_
#define MORVANE_IMAGE_SQUISH_FLAGS_H_

#include "image/pixel_format.h"

namespace morvane {

// kDxt1, kDxt3, kDxt5, kBc4 or kBc5; only for block formats.
int SquishFormatFlag(PixelFormat format);

}  // namespace morvane

#endif  // MORVANE_IMAGE_SQUISH_FLAGS_H_
