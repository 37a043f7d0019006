// A texture or mipmap given the pixels of a PNG file: the payload that
// replaces its old one, made apart from any archive.
//
// The PNG is encoded in the old image's own format (pixel_format.h: the
// block formats through the squish library's iterative cluster fit, the
// same flags for every level, DXT1 taking alpha below 128 as transparent;
// the uncompressed formats packed directly), with as many mip levels as
// the old image had, at most the full chain of the new size, each a
// box-filtered half of the one above (mip_chain.h). It follows the old
// payload's own header bytes and the old DDS header, whose width, height,
// mip count and pitch or linear size become the new image's
// (new_dds_header.h). Bytes the old image held past its levels are not
// kept.
//
// A PNG of the old image's size always fits; one of another size only
// when both its sides are powers of two, whose chain halves evenly down
// to 1 x 1, and with a warning (the memory figures may need changing). The old image must be one
// image (no cube, array or volume) in a format encoded here.
#ifndef MORVANE_REPLACEMENT_TEXTURE_FROM_PNG_H_
#define MORVANE_REPLACEMENT_TEXTURE_FROM_PNG_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/dds_facts.h"
#include "platform/status.h"
#include "replacement/change_warnings.h"

namespace morvane {

struct PngReplacement {
  // The kind's header bytes, the DDS header, the levels largest first.
  std::vector<uint8_t> payload;
  // What the new DDS header says.
  DdsFacts image;
  // How the new image differs from the old one (change_warnings.h): its
  // size, and its mip count where the new size holds fewer levels.
  ChangeWarnings warnings;
};

// `oldPayload` holds the first `oldSize` bytes of the texture's payload:
// the whole of it, or at least its `headerSize` header bytes and
// kDdsLongestHeader more (the image's header); nothing past those is read.
// `headerSize` is the kind's (its EditForms' imageHeaderSize, 10 for a
// texture, 9 for a mipmap). `png` holds the `pngSize` bytes of the file.
//
// Refused, with a sentence that tells the modder why: an old payload
// without a valid DDS header (Corruption), an old image of a format not
// encoded here or of more than one image (Invalid), a damaged PNG
// (Corruption) or one too large to read (Invalid), a PNG of another size
// whose sides are not both powers of two (Invalid), and what does not fit
// in memory (OutOfMemory).
Result<PngReplacement> TexturePayloadFromPng(const uint8_t* oldPayload, size_t oldSize,
                                             uint32_t headerSize, const uint8_t* png,
                                             size_t pngSize);

}  // namespace morvane

#endif  // MORVANE_REPLACEMENT_TEXTURE_FROM_PNG_H_
