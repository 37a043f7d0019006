/*
 * Turns a PNG into a texture payload in steps, stopping at the first refusal: it reads the old DDS
 * header, picks the format from it, decodes the PNG, checks its size, and then writes the old
 * header bytes, a patched DDS header and the encoded levels. The facts of the result are read back
 * from the finished payload, so the warnings compare what the two headers say. Reasons from the
 * layers below are turned into full sentences before they are returned.
 */
#include "replacement/texture_from_png.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>

#include "image/encode_level.h"
#include "image/mip_chain.h"
#include "image/pixel_format.h"
#include "image/png_codec.h"
#include "image/rgba_image.h"
#include "replacement/new_dds_header.h"

namespace morvane {
namespace {

std::string Sides(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Subtracting one flips the lowest set bit and those below it, so a single bit leaves nothing in
// common: 64 & 63 is 0, but 48 & 47 is 32. Zero would pass that test, hence its own check.
bool IsPowerOfTwo(uint32_t side) { return side != 0 && (side & (side - 1)) == 0; }

// The old image's DDS facts, from the bytes behind the kind's header.
Result<DdsFacts> ReadOldImage(const uint8_t* payload, size_t size, uint32_t headerSize) {
  // Has to come before the subtraction below, which is unsigned: 6 bytes less a header of 10 would
  // wrap to a huge size.
  if (size < headerSize) {
    return Status::Corruption("The texture's payload is shorter than its " +
                              std::to_string(headerSize) +
                              " header bytes, so it holds no image to replace.");
  }
  const size_t imageBytes = std::min(size - headerSize, kDdsLongestHeader);
  Result<DdsFacts> facts = ReadDdsFacts(payload + headerSize, imageBytes);
  if (!facts.ok()) {
    return Status::Corruption("The texture's image has " + facts.status().message() +
                              ", so the format to encode the PNG in is not known.");
  }
  return facts;
}

// The format the PNG is encoded in, where the old image is one that a PNG
// can stand for.
Result<PixelFormat> TargetFormat(const DdsFacts& old) {
  const std::string instead = ": replace it with a DDS file instead.";
  // Checked before the format, so a cube map is refused for its 6 images even when its format
  // could be encoded.
  if (old.images > 1) {
    return Status::Invalid("The texture holds " + std::to_string(old.images) + " images (" +
                           (old.cube ? "a cube map" : "an array") + "), a PNG only one" + instead);
  }
  if (old.depth > 1) {
    return Status::Invalid("The texture is a volume of " + std::to_string(old.depth) +
                           " slices, a PNG only one" + instead);
  }
  if (old.width == 0 || old.height == 0) {
    return Status::Invalid("The texture's DDS header gives it no pixels (" +
                           Sides(old.width, old.height) + ")" + instead);
  }
  std::optional<PixelFormat> format = PixelFormatOfDdsName(old.format);
  if (!format) {
    return Status::Invalid("The texture is in the format " + old.format +
                           ", which a PNG cannot be encoded in here" + instead);
  }
  return *format;
}

// The reason of the image layer, which reads as part of a sentence, as a
// sentence of its own.
Status AsSentence(const Status& status) {
  // The added full stop keeps the string from being empty, so sentence[0] exists even for an empty
  // message. The cast to unsigned char is there because toupper is undefined for negative values.
  std::string sentence = status.message() + ".";
  sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  if (status.IsOutOfMemory()) return Status::OutOfMemory(sentence);
  return Status::Invalid(sentence);
}

// A damaged file is "not a readable PNG: <libpng's words>".
Status PngRefusal(const Status& status) {
  if (status.IsCorruption()) return Status::Corruption("The file is " + status.message() + ".");
  return AsSentence(status);
}

Status CheckSize(const DdsFacts& old, const RgbaImage& png) {
  // An equal size passes whatever its sides are, so a 12 x 10 texture takes a 12 x 10 PNG.
  if (png.width == old.width && png.height == old.height) return Status::Ok();
  if (IsPowerOfTwo(png.width) && IsPowerOfTwo(png.height)) return Status::Ok();
  return Status::Invalid("The PNG is " + Sides(png.width, png.height) + " pixels, the texture " +
                         Sides(old.width, old.height) +
                         ": a PNG of another size is taken only when both its sides are powers "
                         "of two (such as 512 x 256).");
}

// The kind's header bytes, the new DDS header and the levels.
Result<std::vector<uint8_t>> NewPayload(const uint8_t* oldPayload, uint32_t headerSize,
                                        const DdsFacts& old, PixelFormat format,
                                        const RgbaImage& pixels, uint32_t mipmaps) {
  // Both shapes use the one format, as the new image is encoded in the old one's; only sides and
  // levels can differ.
  const ImageShape before = ShapeOf(format, old.width, old.height, old.mipmaps);
  const ImageShape after = ShapeOf(format, pixels.width, pixels.height, mipmaps);
  std::vector<uint8_t> payload;
  // Copying the headers can throw, and the exception becomes a Status here; the levels below
  // report their failure through a Status of their own.
  try {
    const std::vector<uint8_t> header = NewDdsHeader(oldPayload + headerSize, old, before, after);
    // Room for the two headers only; the levels are appended behind them afterwards.
    payload.reserve(headerSize + header.size());
    payload.insert(payload.end(), oldPayload, oldPayload + headerSize);
    payload.insert(payload.end(), header.begin(), header.end());
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("The new texture does not fit in memory.");
  }
  Status levels = AppendMipChain(format, pixels, mipmaps, &payload);
  if (!levels.ok()) return AsSentence(levels);
  return payload;
}

}  // namespace

Result<PngReplacement> TexturePayloadFromPng(const uint8_t* oldPayload, size_t oldSize,
                                             uint32_t headerSize, const uint8_t* png,
                                             size_t pngSize) {
  Result<DdsFacts> old = ReadOldImage(oldPayload, oldSize, headerSize);
  if (!old.ok()) return old.status();
  // Judged before the PNG is decoded, so a texture that cannot take one is refused without that
  // work.
  Result<PixelFormat> format = TargetFormat(old.value());
  if (!format.ok()) return format.status();
  Result<RgbaImage> pixels = DecodePng(png, pngSize);
  if (!pixels.ok()) return PngRefusal(pixels.status());
  Status size = CheckSize(old.value(), pixels.value());
  if (!size.ok()) return size;

  // An old chain of 7 levels given a 4 x 8 PNG gets 4 (4 x 8, 2 x 4, 1 x 2, 1 x 1); an old chain
  // of 3 given 128 x 32 stays at 3.
  const uint32_t mipmaps =
      std::min(old.value().mipmaps, FullMipCount(pixels.value().width, pixels.value().height));
  Result<std::vector<uint8_t>> payload =
      NewPayload(oldPayload, headerSize, old.value(), format.value(), pixels.value(), mipmaps);
  if (!payload.ok()) return payload.status();
  PngReplacement replacement;
  replacement.payload = std::move(payload).value();
  // The header was the old one's, which read; only sizes changed in it.
  replacement.image =
      ReadDdsFacts(replacement.payload.data() + headerSize, replacement.payload.size() - headerSize)
          .value();
  replacement.warnings = ImageChangeWarnings(old.value(), replacement.image);
  return replacement;
}

}  // namespace morvane
