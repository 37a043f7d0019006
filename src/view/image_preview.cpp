/*
 * Turns an entry of the archive into what the page shows of a picture: a JSON description of its
 * mip levels, or one level as PNG bytes. ImageInfoJson and ImagePng both start with
 * ReadTextureImage, which finds the DDS header in the payload and picks a pixel format, and then
 * ask MipLevelLayout where a level lies. They differ in how they fail: the first folds the reason
 * into a "none" answer, the second returns it as a Status. Nothing is kept between calls, so each
 * call reads the header again.
 */
#include "view/image_preview.h"

#include <cstring>
#include <vector>

#include "format/dds_facts.h"
#include "image/decode_level.h"
#include "image/png_codec.h"
#include "kinds/kinds.h"
#include "report/json_text.h"
#include "view/payload_source.h"

namespace morvane {

namespace {

// The names a DDS header gives the formats the preview decodes: the
// FourCCs and masks by their usual names, and the DXGI names of the same
// blocks.
struct DecodedName {
  const char* name;
  PixelFormat format;
};

// Several names may lead to one format, but a name has to match in full. DXT2, for one, has no
// row, so a texture that carries it is refused by name.
constexpr DecodedName kDecodedNames[] = {
    {"DXT1", PixelFormat::kDxt1},
    {"BC1_UNORM", PixelFormat::kDxt1},
    {"DXT3", PixelFormat::kDxt3},
    {"BC2_UNORM", PixelFormat::kDxt3},
    {"DXT5", PixelFormat::kDxt5},
    {"BC3_UNORM", PixelFormat::kDxt5},
    {"ATI1", PixelFormat::kAti1},
    {"BC4U", PixelFormat::kAti1},
    {"BC4_UNORM", PixelFormat::kAti1},
    {"ATI2", PixelFormat::kAti2},
    {"BC5U", PixelFormat::kAti2},
    {"BC5_UNORM", PixelFormat::kAti2},
    {"A8R8G8B8", PixelFormat::kA8R8G8B8},
    {"X8R8G8B8", PixelFormat::kX8R8G8B8},
    {"R8G8B8", PixelFormat::kR8G8B8},
    {"R5G6B5", PixelFormat::kR5G6B5},
    {"A1R5G5B5", PixelFormat::kA1R5G5B5},
    {"A4R4G4B4", PixelFormat::kA4R4G4B4},
    {"L8", PixelFormat::kL8},
    {"A8L8", PixelFormat::kA8L8},
    {"A8", PixelFormat::kA8},
};

// The most pixels a level may have to be previewed: what a PNG may hold.
constexpr uint64_t kLargestPreviewPixels = kLargestPngPixels;

// A texture's image as the preview reads it: where the DDS file begins in
// the payload, what its header says, and the format it decodes as.
struct TextureImage {
  uint32_t start = 0;
  DdsFacts facts;
  // Holds the image's real format only after ReadTextureImage has returned Ok; before that it is
  // just a starting value.
  PixelFormat format = PixelFormat::kDxt1;
};

// Reads the header; the reason why nothing can be shown in the failure.
Status ReadTextureImage(const ArchiveIndex& index, const IndexedEntry& entry, TextureImage* image) {
  // The kind's imageHeaderSize is the number of payload bytes before the DDS file; 0 marks a kind
  // without an image.
  image->start = KindOf(entry.registryIndex).edit.imageHeaderSize;
  if (image->start == 0) {
    return Status::Invalid("Only textures and mipmaps have an image preview.");
  }
  const uint32_t size = entry.payloadSize();
  std::string head;
  // The size test has to come first, as size - image->start below is unsigned: a payload of 4
  // bytes with a head of 10 would wrap to nearly 4 GiB. A payload that ends inside the longest
  // header still gets past here, which is why the parser is given head.size() and not the
  // constant.
  if (size < image->start ||
      !ReadPayloadPart(index, entry, image->start, kDdsLongestHeader, &head).ok()) {
    return Status::Corruption("The data stream is damaged inside it.");
  }
  Result<DdsFacts> facts =
      ReadDdsFacts(reinterpret_cast<const uint8_t*>(head.data()), head.size(), size - image->start);
  if (!facts.ok()) {
    return Status::Corruption("Its image has no valid DDS header: " + facts.status().message());
  }
  image->facts = std::move(facts.value());
  for (const DecodedName& row : kDecodedNames) {
    if (image->facts.format == row.name) {
      image->format = row.format;
      return Status::Ok();
    }
  }
  return Status::Invalid("Its format " + image->facts.format + " cannot be decoded here.");
}

}  // namespace

std::string NoPreviewJson(const std::string& reason) {
  std::string out = "{\"kind\":\"none\",\"reason\":";
  AppendJsonString(out, reason);
  out += "}";
  return out;
}

std::string ImageInfoJson(const ArchiveIndex& index, const IndexedEntry& entry) {
  TextureImage image;
  Status read = ReadTextureImage(index, entry, &image);
  if (!read.ok()) return NoPreviewJson(read.message());
  // Level 0 is tried before any JSON is written, so an image without a single whole level gives a
  // reason instead of an empty list.
  Result<DdsLevel> largest = MipLevelLayout(image.facts, 0);
  if (!largest.ok()) return NoPreviewJson("Its image is damaged: " + largest.status().message());
  std::string out = "{\"kind\":\"image\",\"format\":";
  AppendJsonString(out, image.facts.format);
  out += ",\"width\":";
  AppendJsonNumber(out, image.facts.width);
  out += ",\"height\":";
  AppendJsonNumber(out, image.facts.height);
  out += ",\"levels\":[";
  // Ending at the first level that fails, instead of skipping it, keeps a pair's position in the
  // array equal to the level number that ImagePng takes.
  for (uint32_t level = 0; level < image.facts.mipmaps; ++level) {
    Result<DdsLevel> place = MipLevelLayout(image.facts, level);
    if (!place.ok()) break;  // the levels shown are those the image holds whole
    if (level > 0) out += ",";
    out += "[";
    AppendJsonNumber(out, place.value().width);
    out += ",";
    AppendJsonNumber(out, place.value().height);
    out += "]";
  }
  out += "]}";
  return out;
}

Result<std::string> ImagePng(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t level,
                             bool alpha) {
  TextureImage image;
  Status read = ReadTextureImage(index, entry, &image);
  if (!read.ok()) return read;
  Result<DdsLevel> place = MipLevelLayout(image.facts, level);
  if (!place.ok()) {
    return Status::Invalid("Its image does not hold that level whole: " + place.status().message());
  }
  const DdsLevel& where = place.value();
  // The product is taken in 64 bits, since 65536 x 65536 would come out as 0 in 32. Checking
  // before the read spares loading and decoding a level that would be refused anyway.
  if (uint64_t{where.width} * where.height > kLargestPreviewPixels) {
    return Status::Invalid("The level is too large for a preview.");
  }
  std::string bytes;
  // The level's offset counts from the start of the DDS file, so the length of the head is added
  // to get its place in the payload.
  if (!ReadPayloadPart(index, entry, static_cast<uint32_t>(image.start + where.offset),
                       static_cast<uint32_t>(where.size), &bytes)
           .ok()) {
    return Status::Corruption("The data stream is damaged inside it.");
  }
  Result<RgbaImage> rgba = DecodeLevel(image.format, where.width, where.height,
                                       reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       alpha ? AlphaChoice::kKeep : AlphaChoice::kOpaque);
  if (!rgba.ok()) {
    return Status::Invalid("Its level cannot be decoded: " + rgba.status().message());
  }
  Result<std::vector<uint8_t>> encoded = EncodePng(rgba.value());
  if (!encoded.ok()) {
    return Status::Invalid("Its level cannot be written as PNG: " + encoded.status().message());
  }
  // The length is passed along because PNG data contains zero bytes, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(encoded.value().data()), encoded.value().size());
}

}  // namespace morvane
