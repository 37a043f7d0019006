/*
 * Checks the preview against a small archive built in memory, whose five entries cover a whole
 * image, a truncated one, an unknown format, a payload that is no DDS file and a kind without
 * images. The tests refer to these entries by number, so the order in which Fixture adds them is
 * part of each expectation. Pixels are compared after decoding the PNG again, which leaves the
 * encoder free to compress as it likes.
 */
#include "view/image_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/decode_level.h"
#include "image/png_codec.h"
#include "platform/memory_file_system.h"
#include "support/dds_images.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::DdsFourCcImage;
using morvane_test::MixedBytes;
using morvane_test::RegistryVersion;
using morvane_test::SdsFixture;
using morvane_test::Text;
using morvane_test::TexturePayload;
using morvane_test::ToBytes;

const Bytes kTextureHead = {1, 0, 0, 0, 8, 0, 4, 0, 1, 0};

// An 8 x 4 DXT1 image with its 4 x 2 level, in chunks of 64 bytes so that
// levels cross them; the pixels of each level.
struct Fixture {
  // DXT1 stores each 4 x 4 block in 8 bytes: 8 x 4 pixels are two blocks, 16 bytes, and 4 x 2
  // pixels still take one full block, 8 bytes.
  Bytes large = MixedBytes(16, 1), small = MixedBytes(8, 2);
  SdsFixture archive;
  MemoryFileSystem files;
  ArchiveIndex index;

  Fixture() {
    archive.Type("Texture");
    archive.Type("Mipmap");
    archive.Type("Table");
    // The levels follow each other from the largest down, as a DDS file stores them.
    Bytes pixels = large;
    pixels.insert(pixels.end(), small.begin(), small.end());
    archive.Entry(0, RegistryVersion("Texture"),
                  TexturePayload(kTextureHead, DdsFourCcImage("DXT1", 8, 4, 2, pixels)), "whole");
    // Entry 1 announces two levels like entry 0 but carries only the 16 bytes of the first, so its
    // header is valid while level 1 is missing.
    archive.Entry(0, RegistryVersion("Texture"),
                  TexturePayload(kTextureHead, DdsFourCcImage("DXT1", 8, 4, 2, large)), "cut");
    // Entry 2 has pixels enough for its one level; only the name of its format stands in the way.
    archive.Entry(
        1, RegistryVersion("Mipmap"),
        TexturePayload({2, 0, 0, 0, 4, 0, 4, 0, 1}, DdsFourCcImage("DXT2", 4, 4, 1, large)),
        "dxt2");
    archive.Entry(0, RegistryVersion("Texture"),
                  TexturePayload(kTextureHead, ToBytes("not an image")), "no dds");
    archive.Entry(2, RegistryVersion("Table"), ToBytes("a table"), "table");
    archive.blockSize = 64;
    files.WriteFile("a.sds", Text(archive.Build()));
    EXPECT_TRUE(index.Read(files, "a.sds").ok());
  }
  const IndexedEntry& entry(size_t n) const { return index.entries()[n]; }
};

TEST(ImagePreviewTest, TellsTheLevelsTheImageHoldsWhole) {
  Fixture f;
  EXPECT_EQ(ImageInfoJson(f.index, f.entry(0)),
            "{\"kind\":\"image\",\"format\":\"DXT1\",\"width\":8,\"height\":4,"
            "\"levels\":[[8,4],[4,2]]}");
  // The header still says two levels, yet the list stops after the one whose bytes are there.
  EXPECT_EQ(ImageInfoJson(f.index, f.entry(1)),
            "{\"kind\":\"image\",\"format\":\"DXT1\",\"width\":8,\"height\":4,"
            "\"levels\":[[8,4]]}");
}

TEST(ImagePreviewTest, AnswersEachLevelAsThePngOfItsDecodedPixels) {
  Fixture f;
  const Bytes* levels[] = {&f.large, &f.small};
  const uint32_t widths[] = {8, 4}, heights[] = {4, 2};
  for (uint32_t level = 0; level < 2; ++level) {
    // Both choices are run because they take different AlphaChoice values through the decoder.
    for (bool alpha : {true, false}) {
      Result<std::string> made = ImagePng(f.index, f.entry(0), level, alpha);
      ASSERT_TRUE(made.ok()) << made.status().message();
      const std::string& png = made.value();
      Result<RgbaImage> shown = DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
      ASSERT_TRUE(shown.ok());
      // The expected pixels come from decoding the source blocks directly, so a wrong offset or
      // size in the payload shows up as a difference.
      Result<RgbaImage> expected =
          DecodeLevel(PixelFormat::kDxt1, widths[level], heights[level], levels[level]->data(),
                      levels[level]->size(), alpha ? AlphaChoice::kKeep : AlphaChoice::kOpaque);
      ASSERT_TRUE(expected.ok());
      EXPECT_EQ(shown.value().width, widths[level]);
      EXPECT_EQ(shown.value().pixels, expected.value().pixels) << level << alpha;
    }
  }
}

TEST(ImagePreviewTest, GivesTheReasonForWhatItCannotShow) {
  Fixture f;
  // Entry 0 fails at level 2 because it has levels 0 and 1 only, entry 1 already at level 1
  // because its bytes end early.
  struct Case {
    size_t entry;
    uint32_t level;
    const char* reason;
  } cases[] = {
      {0, 2, "Its image does not hold that level whole: "},
      {1, 1, "Its image does not hold that level whole: "},
      {2, 0, "Its format DXT2 cannot be decoded here."},
      {3, 0, "Its image has no valid DDS header: "},
      {4, 0, "Only textures and mipmaps have an image preview."},
  };
  for (const Case& c : cases) {
    Result<std::string> made = ImagePng(f.index, f.entry(c.entry), c.level, false);
    EXPECT_FALSE(made.ok());
    const std::string& reason = made.status().message();
    // Only the beginning is compared, as some reasons go on with the message of the code
    // underneath.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  }
  EXPECT_EQ(ImageInfoJson(f.index, f.entry(2)),
            "{\"kind\":\"none\",\"reason\":\"Its format DXT2 cannot be decoded here.\"}");
}

}  // namespace
}  // namespace morvane
