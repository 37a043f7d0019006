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

bool ReadAt(const RandomAccessFile& file, uint64_t offset, uint64_t size, std::string* bytes) {
  bytes->assign(static_cast<size_t>(size), '\0');
  return size == 0 || file.ReadAt(offset, &(*bytes)[0], bytes->size()) == bytes->size();
}

}  // namespace

bool StagedImagePng(FileSystem& files, const std::string& path, std::string* png,
                    std::string* reason) {
  Result<std::unique_ptr<RandomAccessFile>> opened = files.OpenForReading(path);
  if (!opened.ok()) {
    *reason = "The staged file cannot be read.";
    return false;
  }
  const RandomAccessFile& file = *opened.value();
  Result<uint64_t> known = file.Size();
  if (!known.ok()) {
    *reason = "The staged file cannot be read.";
    return false;
  }
  const uint64_t size = known.value();
  std::string head;
  if (!ReadAt(file, 0, size < kDdsLongestHeader ? size : kDdsLongestHeader, &head)) {
    *reason = "The staged file cannot be read.";
    return false;
  }
  Result<DdsFacts> facts =
      ReadDdsFacts(reinterpret_cast<const uint8_t*>(head.data()), head.size(), size);
  if (!facts.ok()) {
    *reason = "It is no DDS image: " + facts.status().message();
    return false;
  }
  std::optional<PixelFormat> format = PixelFormatOfDdsName(facts.value().format);
  if (!format) {
    *reason = "Its format " + facts.value().format + " cannot be decoded here.";
    return false;
  }
  Result<DdsLevel> level = MipLevelLayout(facts.value(), 0);
  if (!level.ok()) {
    *reason = "Its image is damaged: " + level.status().message();
    return false;
  }
  // What a PNG may hold, checked before the level's bytes are read.
  if (uint64_t{level.value().width} * level.value().height > kLargestPngPixels) {
    *reason = "Its image is too large to show.";
    return false;
  }
  const uint64_t needed = LevelBytes(*format, level.value().width, level.value().height);
  std::string pixels;
  if (needed > level.value().size || !ReadAt(file, level.value().offset, needed, &pixels)) {
    *reason = "Its image is damaged: the level is cut short.";
    return false;
  }
  Result<RgbaImage> image = DecodeLevel(*format, level.value().width, level.value().height,
                                        reinterpret_cast<const uint8_t*>(pixels.data()),
                                        pixels.size(), AlphaChoice::kOpaque);
  if (!image.ok()) {
    *reason = "Its image cannot be decoded: " + image.status().message();
    return false;
  }
  Result<std::vector<uint8_t>> encoded = EncodePng(image.value());
  if (!encoded.ok()) {
    *reason = "Its image cannot be shown: " + encoded.status().message();
    return false;
  }
  png->assign(encoded.value().begin(), encoded.value().end());
  return true;
}

}  // namespace morvane
