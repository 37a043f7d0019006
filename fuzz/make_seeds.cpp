// Writes the binary seed inputs of the fuzz targets: small archives holding
// every resource kind and their sds dumps, built byte by byte, and images:
// a PNG and a mip level of every pixel format, made by the image module's
// own encoders. The stream map seeds are plain XML files kept beside them.
// Usage: make_seeds <fuzz/corpus folder>
#include <cstdio>
#include <string>

#include "image/encode_level.h"
#include "image/png_codec.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

using namespace morvane_test;

namespace {

void Write(const std::string& corpus, const std::string& target, const std::string& name,
           const Bytes& bytes) {
  WriteFile(corpus + "/" + target + "/" + name, bytes);
}

// An archive goes to every target that reads archives.
void WriteArchive(const std::string& corpus, const std::string& name, const Bytes& bytes) {
  Write(corpus, "list", name, bytes);
  Write(corpus, "extract", name, bytes);
  Write(corpus, "view", name, bytes);
}

// 6 x 5 pixels of ramps and alpha: partial blocks, every channel in use.
morvane::RgbaImage SeedImage() {
  morvane::RgbaImage image;
  image.width = 6;
  image.height = 5;
  for (uint32_t i = 0; i < 6 * 5; ++i) {
    image.pixels.insert(image.pixels.end(),
                        {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(255 - 9 * i),
                         static_cast<uint8_t>(i * i), static_cast<uint8_t>(90 * i)});
  }
  return image;
}

// The image fuzz target's inputs: a first byte of 0 and a PNG; a first
// byte of 1, the format, the sides less one, and the level.
void WriteImages(const std::string& corpus) {
  const morvane::RgbaImage image = SeedImage();
  Bytes png = {0};
  const std::vector<uint8_t> encoded = morvane::EncodePng(image).value();
  png.insert(png.end(), encoded.begin(), encoded.end());
  Write(corpus, "image_decode", "rgba.png.bin", png);
  for (int f = 0; f <= static_cast<int>(morvane::PixelFormat::kA8); ++f) {
    const auto format = static_cast<morvane::PixelFormat>(f);
    Bytes level = {1, static_cast<uint8_t>(f), static_cast<uint8_t>(image.width - 1),
                   static_cast<uint8_t>(image.height - 1)};
    const std::vector<uint8_t> bytes = morvane::EncodeLevel(format, image).value();
    level.insert(level.end(), bytes.begin(), bytes.end());
    Write(corpus, "image_decode", std::string(morvane::PixelFormatName(format)) + ".bin", level);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::string corpus = argv[1];

  SdsFixture stored = EveryTypeArchive(64, false);
  stored.descriptor = CompactDescriptor(stored);
  WriteArchive(corpus, "every_type_stored.sds", stored.Build());

  SdsFixture deflated = EveryTypeArchive(256, true);
  deflated.descriptor = CompactDescriptor(deflated);
  WriteArchive(corpus, "every_type_deflated.sds", deflated.Build());

  // One chunk, the tool's own descriptor form and its double end marker.
  SdsFixture whole = EveryTypeArchive(16384, true);
  whole.writerEnding = true;
  WriteArchive(corpus, "every_type_one_chunk.sds", whole.Build());

  SdsFixture empty;
  empty.writerEnding = true;
  WriteArchive(corpus, "empty.sds", empty.Build());

  Write(corpus, "create_dump", "every_type.dump", DumpOf(stored));
  Write(corpus, "create_dump", "full_descriptor.dump", DumpOf(whole));
  Write(corpus, "create_dump", "end_only.dump", DumpOf(empty));

  WriteImages(corpus);
  return 0;
}
