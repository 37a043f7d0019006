// Writes the archives the browser tests of `v` open, built byte by byte by
// the test support (not by the tool's own writer):
//   every_type.sds  one resource of every kind, in deflated chunks; its
//                   texture a 32 x 32 DXT1 image with its mips
//   stored.sds      the same in stored chunks
//   damaged.sds     every_type.sds cut inside its data stream
//   hostile.sds     names and a text that would be markup or paths, and a
//                   name that is not UTF-8
//   search.sds      texts to search: a script whose long file holds the
//                   text far down, XML, a table that is no UTF-8 and a
//                   texture whose image holds it too (neither searched)
//   many.sds        <count> small XML resources (default 100000)
//   textures.sds    textures and mipmaps of DXT1, DXT5, ATI2 and A8R8G8B8
//                   with their mips, one cut short and one of a format not
//                   decoded; beside it textures-<n>-<level>-<alpha>.rgba,
//                   each level decoded as the test expects to see it
//                   (alpha "on" or "off"), by the decoder that has its own
//                   tests against hand-built blocks
// Usage: make_view_archives <folder> [count]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/decode_level.h"
#include "image/encode_level.h"
#include "image/pixel_format.h"
#include "support/dds_images.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

using namespace morvane_test;

namespace {

// What a page that took archive texts for markup would run.
SdsFixture HostileNames() {
  SdsFixture archive;
  archive.Type("XML");
  const char* names[] = {
      "<img src=x onerror=\"document.title='owned'\">",
      "</span><script>document.title='owned'</script>",
      "../../../../etc/passwd",
      "bad \xFF\xFE name",
  };
  for (const char* name : names) {
    archive.Entry(0, RegistryVersion("XML"),
                  ToBytes("<script>document.title='owned'</script><b onclick=\"x()\">"), name);
  }
  return archive;
}

SdsFixture SearchTexts() {
  SdsFixture archive;
  for (const char* type : {"Texture", "Script", "Table", "XML"}) archive.Type(type);
  archive.Entry(0, RegistryVersion("Texture"),
                TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0}, ToBytes("Harbour GATE")),
                "gate.dds");
  std::string main;
  for (int line = 1; line <= 300; ++line) {
    main += line == 250 ? "  open_gate(\"north\")\n" : "print(" + std::to_string(line) + ")\n";
  }
  archive.Entry(1, RegistryVersion("Script"),
                ScriptPayload("scripts/harbour",
                              {{"scripts/harbour/util.lua", {1, 2, 3, 4}, ToBytes("return {}")},
                               {"scripts/harbour/main.lua", {5, 6, 7, 8}, ToBytes(main)}}));
  archive.Entry(2, RegistryVersion("Table"), ToBytes("\xFF\xFE gate"), "tables/gates");
  archive.Entry(3, RegistryVersion("XML"), ToBytes("<gates>\n  <Gate name=\"north\"/>\n</gates>"),
                "harbour/gates.xml");
  archive.blockSize = 4096;
  archive.deflate = true;
  return archive;
}

SdsFixture ManyResources(unsigned count) {
  SdsFixture archive;
  archive.Type("XML");
  for (unsigned i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    archive.Entry(0, RegistryVersion("XML"), ToBytes("<r n=\"" + number + "\"/>"),
                  "/many/r" + number + ".xml");
  }
  archive.blockSize = 65536;
  archive.deflate = true;
  archive.deflateLevel = 1;
  // Names alone, so that the archive stays small.
  archive.descriptor = CompactDescriptor(archive);
  return archive;
}

// A 32 x 32 DXT1 image of colour ramps, with all its levels, so that the
// texture of the archive of every kind has something to show.
Bytes RampTexture() {
  morvane::RgbaImage image;
  image.width = image.height = 32;
  image.pixels.resize(32 * 32 * 4);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      uint8_t* pixel = image.Pixel(x, y);
      pixel[0] = static_cast<uint8_t>(x * 8);
      pixel[1] = static_cast<uint8_t>(y * 8);
      pixel[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 160 + 40);
      pixel[3] = 255;
    }
  }
  morvane::Result<std::vector<uint8_t>> levels =
      morvane::EncodeMipChain(morvane::PixelFormat::kDxt1, image, 6);
  if (!levels.ok()) exit(1);
  return TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0},
                        DdsFourCcImage("DXT1", 32, 32, 6, levels.value()));
}

struct TextureCase {
  const char* type;
  const char* name;
  morvane::PixelFormat format;
  uint32_t width, height, mips;
  bool decoded;  // false: the image is cut short or of a format not decoded
};

constexpr TextureCase kTextures[] = {
    {"Texture", "tex/dxt1.dds", morvane::PixelFormat::kDxt1, 16, 8, 5, true},
    {"Texture", "tex/dxt5.dds", morvane::PixelFormat::kDxt5, 8, 8, 1, true},
    {"Mipmap", "tex/ati2.dds", morvane::PixelFormat::kAti2, 8, 8, 2, true},
    {"Texture", "tex/argb.dds", morvane::PixelFormat::kA8R8G8B8, 5, 3, 1, true},
    {"Texture", "tex/cut.dds", morvane::PixelFormat::kDxt1, 64, 64, 1, false},
    {"Texture", "tex/dxt2.dds", morvane::PixelFormat::kDxt3, 4, 4, 1, false},
};

Bytes ImageOf(const TextureCase& c, const Bytes& pixels) {
  const std::string name = c.name;
  if (name == "tex/dxt2.dds") return DdsFourCcImage("DXT2", c.width, c.height, c.mips, pixels);
  if (c.format == morvane::PixelFormat::kA8R8G8B8) {
    const uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    return DdsMaskImage(32, masks, 0x41, c.width, c.height, c.mips, pixels);
  }
  return DdsFourCcImage(morvane::PixelFormatName(c.format), c.width, c.height, c.mips, pixels);
}

// Writes the archive and the decoded levels beside it.
void WriteTextures(const std::string& folder) {
  SdsFixture archive;
  archive.Type("Texture");
  archive.Type("Mipmap");
  for (size_t n = 0; n < sizeof(kTextures) / sizeof(kTextures[0]); ++n) {
    const TextureCase& c = kTextures[n];
    std::vector<Bytes> levels;
    Bytes pixels;
    uint32_t width = c.width, height = c.height;
    for (uint32_t level = 0; level < c.mips; ++level) {
      levels.push_back(MixedBytes(morvane::LevelBytes(c.format, width, height),
                                  static_cast<uint32_t>(n * 16 + level)));
      pixels.insert(pixels.end(), levels.back().begin(), levels.back().end());
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
    if (!c.decoded) pixels.resize(pixels.size() / 2);
    const bool mipmap = std::string(c.type) == "Mipmap";
    const Bytes head =
        mipmap ? Bytes{2, 0, 0, 0, 8, 0, 8, 0, 1} : Bytes{1, 0, 0, 0, 8, 0, 8, 0, 1, 0};
    archive.Entry(mipmap ? 1 : 0, RegistryVersion(c.type), TexturePayload(head, ImageOf(c, pixels)),
                  c.name);
    if (!c.decoded) continue;
    width = c.width, height = c.height;
    for (uint32_t level = 0; level < c.mips; ++level) {
      for (bool alpha : {true, false}) {
        morvane::Result<morvane::RgbaImage> rgba = morvane::DecodeLevel(
            c.format, width, height, levels[level].data(), levels[level].size(),
            alpha ? morvane::AlphaChoice::kKeep : morvane::AlphaChoice::kOpaque);
        if (!rgba.ok()) {
          fprintf(stderr, "%s: %s\n", c.name, rgba.status().message().c_str());
          exit(1);
        }
        WriteFile(folder + "/textures-" + std::to_string(n) + "-" + std::to_string(level) + "-" +
                      (alpha ? "on" : "off") + ".rgba",
                  rgba.value().pixels);
      }
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  WriteFile(folder + "/textures.sds", archive.Build());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s <folder> [count]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const unsigned count = argc == 3 ? static_cast<unsigned>(strtoul(argv[2], nullptr, 10)) : 100000;

  // Blocks of 256 bytes: at 64 some deflated chunks would outgrow their block.
  SdsFixture fixture = EveryTypeArchive(256, true);
  fixture.entries[0].payload = RampTexture();
  const Bytes every = fixture.Build();
  WriteFile(folder + "/every_type.sds", every);
  WriteFile(folder + "/stored.sds", EveryTypeArchive(64, false).Build());
  // Bytes overwritten three quarters of the way to the descriptor, which ends the archive:
  // a chunk there no longer inflates, and the walk ends at it, as `l` tells.
  Bytes damaged = every;
  const size_t descriptorStart = every.size() - fixture.DescriptorText().size();
  for (size_t i = 0; i < 16; ++i) damaged[descriptorStart * 3 / 4 + i] = 0xFF;
  WriteFile(folder + "/damaged.sds", damaged);
  WriteFile(folder + "/hostile.sds", HostileNames().Build());
  WriteFile(folder + "/search.sds", SearchTexts().Build());
  WriteFile(folder + "/many.sds", ManyResources(count).Build());
  WriteTextures(folder);
  return 0;
}
