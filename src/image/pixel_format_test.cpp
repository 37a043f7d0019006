#include "image/pixel_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvane {
namespace {

// Each format is found by its own name, the blocks also by their DXGI
// names; formats these codecs do not treat are not found.
TEST(PixelFormatTest, DdsNamesFindTheFormatsEncodedHere) {
  for (int i = 0; i <= static_cast<int>(PixelFormat::kA8); ++i) {
    const auto format = static_cast<PixelFormat>(i);
    EXPECT_EQ(PixelFormatOfDdsName(PixelFormatName(format)), format) << PixelFormatName(format);
  }
  const std::pair<const char*, std::optional<PixelFormat>> cases[] = {
      {"BC1_UNORM", PixelFormat::kDxt1},
      {"BC2_UNORM", PixelFormat::kDxt3},
      {"BC3_UNORM", PixelFormat::kDxt5},
      {"BC4U", PixelFormat::kAti1},
      {"BC4_UNORM", PixelFormat::kAti1},
      {"BC5U", PixelFormat::kAti2},
      {"BC5_UNORM", PixelFormat::kAti2},
      {"BC4S", std::nullopt},
      {"BC5_SNORM", std::nullopt},
      {"BC1_UNORM_SRGB", std::nullopt},
      {"DXT2", std::nullopt},
      {"X1R5G5B5", std::nullopt},
      {"dxt1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(PixelFormatOfDdsName(name), format) << name;
}

}  // namespace
}  // namespace morvane
