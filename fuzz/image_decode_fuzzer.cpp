// Decodes any bytes as a PNG or as a texture's mip level, the two ways
// image bytes come in: no input may crash either or read past its bytes.
// What decodes must come back through the encoders: a PNG written and read
// again gives the same pixels, an uncompressed level packed and unpacked
// again too, and a small level's encoding in a block format has the
// level's size.
//
// The first byte chooses: even, the rest is a PNG; odd, the next three
// bytes give the format and the sides (1 to 32 each) and the rest is the
// level.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "image/decode_level.h"
#include "image/encode_level.h"
#include "image/png_codec.h"

namespace {

constexpr int kFormatCount = static_cast<int>(morvane::PixelFormat::kA8) + 1;

void Png(const uint8_t* data, size_t size) {
  morvane::Result<morvane::RgbaImage> image = morvane::DecodePng(data, size);
  if (!image.ok() || uint64_t{image.value().width} * image.value().height > 256 * 256) return;
  morvane::Result<std::vector<uint8_t>> png = morvane::EncodePng(image.value());
  if (!png.ok()) abort();
  morvane::Result<morvane::RgbaImage> again =
      morvane::DecodePng(png.value().data(), png.value().size());
  if (!again.ok() || again.value().pixels != image.value().pixels) abort();
}

void Level(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const auto format = static_cast<morvane::PixelFormat>(data[0] % kFormatCount);
  const uint32_t width = 1 + data[1] % 32, height = 1 + data[2] % 32;
  morvane::Result<morvane::RgbaImage> image =
      morvane::DecodeLevel(format, width, height, data + 3, size - 3, morvane::AlphaChoice::kKeep);
  if (!image.ok()) return;
  // squish's iterative fit takes long: blocks are encoded for small levels
  // alone, so that the fuzzer's time goes to the decoders.
  if (morvane::IsBlockFormat(format) && width * height > 64) return;
  morvane::Result<std::vector<uint8_t>> level = morvane::EncodeLevel(format, image.value());
  if (!level.ok() || level.value().size() != morvane::LevelBytes(format, width, height)) abort();
  if (morvane::IsBlockFormat(format)) return;
  morvane::Result<morvane::RgbaImage> again =
      morvane::DecodeLevel(format, width, height, level.value().data(), level.value().size(),
                           morvane::AlphaChoice::kKeep);
  if (!again.ok() || again.value().pixels != image.value().pixels) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    Png(data + 1, size - 1);
  } else {
    Level(data + 1, size - 1);
  }
  return 0;
}
