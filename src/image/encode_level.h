// An RGBA image encoded as a mip level of a texture's own format, and the
// chain of levels under it: what replacing a texture from a PNG writes.
//
// The block formats go through the squish library with its iterative
// cluster fit, the slowest and closest of its colour fits, the same flags
// for every level: kDxt1, kDxt3, kDxt5, kBc4 or kBc5, together with
// kColourIterativeClusterFit. DXT1 takes every pixel whose alpha is below
// 128 as transparent: squish does so by itself under kDxt1, choosing the
// block's three-colour mode, whose fourth index is transparent black, for
// a block that has such a pixel. ATI1 takes the red channel, ATI2 red and
// green (squish's BC4 and BC5 encoders are right; only its decoders are
// not). The uncompressed formats pack as uncompressed_pixels.h says.
#ifndef MORVANE_IMAGE_ENCODE_LEVEL_H_
#define MORVANE_IMAGE_ENCODE_LEVEL_H_

#include <cstdint>
#include <vector>

#include "image/pixel_format.h"
#include "image/rgba_image.h"
#include "platform/status.h"

namespace morvane {

// LevelBytes(format, image.width, image.height) bytes. An image with a
// side of 0 or one above kLargestImageSide is refused with the reason.
Result<std::vector<uint8_t>> EncodeLevel(PixelFormat format, const RgbaImage& image);

// The image and the levels below it (mip_chain.h), `count` in all and at
// most the full chain, encoded one after the other, largest first.
Result<std::vector<uint8_t>> EncodeMipChain(PixelFormat format, const RgbaImage& image,
                                            uint32_t count);

// The same levels appended to `out`, so that a payload is written where
// it is held: a chain of 8192 x 8192 pixels takes 341 MiB as A8R8G8B8,
// which a copy would double. Levels are halved one from the other as they
// are encoded, so that besides the image and `out` at most two levels of
// RGBA are held at once. On failure `out` is as it was.
Status AppendMipChain(PixelFormat format, const RgbaImage& image, uint32_t count,
                      std::vector<uint8_t>* out);

}  // namespace morvane

#endif  // MORVANE_IMAGE_ENCODE_LEVEL_H_
