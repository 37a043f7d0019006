/*
 * Checks one image that can be shown against a direct decoding of its bytes, then files that are
 * refused, each by the start of its message, and last a file that is not there.
 */
#include "view/staged_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image/decode_level.h"
#include "image/png_codec.h"
#include "platform/memory_file_system.h"
#include "support/dds_images.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::DdsFourCcImage;
using morvane_test::MixedBytes;
using morvane_test::Text;

TEST(StagedImageTest, ShowsTheLargestLevelOpaqueOrSaysWhyNot) {
  MemoryFileSystem files;
  // 8 x 4 DXT1 of two levels: 16 bytes, then 8.
  const morvane_test::Bytes pixels = MixedBytes(24, 5);
  files.WriteFile("ok.dds", Text(DdsFourCcImage("DXT1", 8, 4, 2, pixels)));
  Result<std::string> made = StagedImagePng(files, "ok.dds");
  ASSERT_TRUE(made.ok()) << made.status().message();
  const std::string& png = made.value();
  // The PNG is decoded again so that pixels are compared, not encoded bytes, which may differ for
  // the same image.
  Result<RgbaImage> shown = DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_TRUE(shown.ok());
  // Only the first 16 of the 24 bytes are passed: the two blocks of the 8 x 4 level, without the
  // one block of the 4 x 2 level after it.
  Result<RgbaImage> expected =
      DecodeLevel(PixelFormat::kDxt1, 8, 4, pixels.data(), 16, AlphaChoice::kOpaque);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(shown.value().width, 8u);
  EXPECT_EQ(shown.value().pixels, expected.value().pixels);

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The file cut.dds declares 8 x 4 pixels, which need 16 bytes, but brings 8.
  const Case cases[] = {
      {"text.dds", "not an image at all", "It is no DDS image: "},
      {"cut.dds", Text(DdsFourCcImage("DXT1", 8, 4, 1, MixedBytes(8, 1))),
       "Its image is damaged: "},
      {"dxt2.dds", Text(DdsFourCcImage("DXT2", 4, 4, 1, MixedBytes(16, 1))),
       "Its format DXT2 cannot be decoded here."},
  };
  for (const Case& c : cases) {
    files.WriteFile(c.name, c.bytes);
    Result<std::string> refused = StagedImagePng(files, c.name);
    EXPECT_FALSE(refused.ok()) << c.name;
    const std::string& reason = refused.status().message();
    // Only the beginning is compared, since the reader's own reason may follow it.
    EXPECT_EQ(reason.compare(0, strlen(c.reason), c.reason), 0) << c.name << ": " << reason;
  }
  Status missing = StagedImagePng(files, "missing.dds").status();
  // The message is the page's, yet the status must still say that the file was not found.
  EXPECT_TRUE(missing.IsNotFound());
  EXPECT_EQ(missing.message(), "The staged file cannot be read.");
}

}  // namespace
}  // namespace morvane
