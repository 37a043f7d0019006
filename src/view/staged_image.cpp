/*
 * Turns level 0 of a DDS file into a PNG through a chain of checks, each of which can end it with
 * a message for the page. The header gives the format and the place of the level, and the level's
 * bytes are read only once the format is known and the size allowed. They are then decoded to RGBA
 * and encoded.
 */
#include "view/staged_image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "format/dds_facts.h"
#include "image/decode_level.h"
#include "image/pixel_format.h"
#include "image/png_codec.h"

namespace morvane {

namespace {

// True only when every byte asked for was read; a short read counts as a failure. A size of 0
// succeeds without touching the file.
bool ReadAt(const RandomAccessFile& file, uint64_t offset, uint64_t size, std::string* bytes) {
  bytes->assign(static_cast<size_t>(size), '\0');
  return size == 0 || file.ReadAt(offset, &(*bytes)[0], bytes->size()) == bytes->size();
}

}  // namespace

Result<std::string> StagedImagePng(FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<RandomAccessFile>> opened = files.OpenForReading(path);
  // Only the message is replaced: the kind of failure stays, so a caller can still tell a missing
  // file from others.
  if (!opened.ok()) return opened.status().WithMessage("The staged file cannot be read.");
  const RandomAccessFile& file = *opened.value();
  Result<uint64_t> known = file.Size();
  if (!known.ok()) return known.status().WithMessage("The staged file cannot be read.");
  const uint64_t size = known.value();
  std::string head;
  // A file shorter than the longest header is read whole and left to ReadDdsFacts to judge, which
  // also gets the size of the full file.
  if (!ReadAt(file, 0, size < kDdsLongestHeader ? size : kDdsLongestHeader, &head)) {
    return Status::IoError("The staged file cannot be read.");
  }
  Result<DdsFacts> facts =
      ReadDdsFacts(reinterpret_cast<const uint8_t*>(head.data()), head.size(), size);
  if (!facts.ok()) {
    return Status::Corruption("It is no DDS image: " + facts.status().message());
  }
  std::optional<PixelFormat> format = PixelFormatOfDdsName(facts.value().format);
  if (!format) {
    return Status::Invalid("Its format " + facts.value().format + " cannot be decoded here.");
  }
  Result<DdsLevel> level = MipLevelLayout(facts.value(), 0);
  if (!level.ok()) {
    return Status::Corruption("Its image is damaged: " + level.status().message());
  }
  // What a PNG may hold, checked before the level's bytes are read.
  if (uint64_t{level.value().width} * level.value().height > kLargestPngPixels) {
    return Status::Invalid("Its image is too large to show.");
  }
  // For DXT1 at 8 x 4 this is two blocks of 4 x 4 pixels at 8 bytes each, 16 bytes.
  const uint64_t needed = LevelBytes(*format, level.value().width, level.value().height);
  std::string pixels;
  // The first test keeps the read within the level, the second catches a file that ends too early.
  if (needed > level.value().size || !ReadAt(file, level.value().offset, needed, &pixels)) {
    return Status::Corruption("Its image is damaged: the level is cut short.");
  }
  Result<RgbaImage> image = DecodeLevel(*format, level.value().width, level.value().height,
                                        reinterpret_cast<const uint8_t*>(pixels.data()),
                                        pixels.size(), AlphaChoice::kOpaque);
  if (!image.ok()) {
    return Status::Invalid("Its image cannot be decoded: " + image.status().message());
  }
  Result<std::vector<uint8_t>> encoded = EncodePng(image.value());
  if (!encoded.ok()) {
    return Status::Invalid("Its image cannot be shown: " + encoded.status().message());
  }
  return std::string(encoded.value().begin(), encoded.value().end());
}

}  // namespace morvane
