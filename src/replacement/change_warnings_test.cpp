/*
 * Compares the warnings with the exact sentences expected, and checks that harmless changes stay
 * quiet. The image comparison gets facts built by hand, the comparison of files gets whole DDS
 * images, and the growth check gets plain byte counts. The tables run in loops under SCOPED_TRACE,
 * so a failing row is named and the rows after it still run. Since sentences are matched word for
 * word, a new wording in the code has to be made here too.
 */
#include "replacement/change_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dds_images.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::DdsFourCcImage;

// Fields not named here stay as DdsFacts starts them, so two such facts differ in these four at
// most.
DdsFacts Facts(const char* format, uint32_t width, uint32_t height, uint32_t mipmaps) {
  DdsFacts facts;
  facts.format = format;
  facts.width = width;
  facts.height = height;
  facts.mipmaps = mipmaps;
  return facts;
}

// An empty mayBreakGame stands for no warning at all: the test then expects the memory note to be
// empty too.
struct ImageCase {
  const char* name;
  DdsFacts after;
  std::vector<std::string> mayBreakGame;
};

TEST(ChangeWarningsTest, ImagesWarnOfEachOfSizeFormatAndMipCount) {
  // Width, height and mip count are three different numbers, so a sentence that swapped two of
  // them would not match.
  const DdsFacts before = Facts("DXT5", 512, 256, 10);
  const ImageCase cases[] = {
      {"the same", Facts("DXT5", 512, 256, 10), {}},
      {"another width",
       Facts("DXT5", 256, 256, 10),
       {"The new image is 256 x 256 pixels, the old one 512 x 256: the game may expect the old "
        "size."}},
      {"another height",
       Facts("DXT5", 512, 512, 10),
       {"The new image is 512 x 512 pixels, the old one 512 x 256: the game may expect the old "
        "size."}},
      {"another format",
       Facts("DXT1", 512, 256, 10),
       {"The new image is DXT1, the old one DXT5: the game may expect the old format."}},
      {"one level",
       Facts("DXT5", 512, 256, 1),
       {"The new image has 1 mip level, the old one 10: the game may expect the old count."}},
      {"all of them",
       Facts("A8R8G8B8", 64, 64, 7),
       {"The new image is 64 x 64 pixels, the old one 512 x 256: the game may expect the old "
        "size.",
        "The new image is A8R8G8B8, the old one DXT5: the game may expect the old format.",
        "The new image has 7 mip levels, the old one 10: the game may expect the old count."}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChangeWarnings warnings = ImageChangeWarnings(before, c.after);
    EXPECT_EQ(warnings.mayBreakGame, c.mayBreakGame);
    // One difference of whatever sort is enough for the memory note, and the note is the same
    // single sentence when all three differ.
    if (c.mayBreakGame.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(warnings.memoryFigures,
                "The new image takes another amount of memory than the old one: the memory "
                "figures may need changing.");
    }
  }
}

// Two DDS files as a dropped replacement gives them: their headers are
// read, whatever follows them.
TEST(ChangeWarningsTest, DdsFilesAreComparedByTheirHeaders) {
  const Bytes old = DdsFourCcImage("DXT1", 256, 256, 9, Bytes(100, 1));
  // Same header values as `old`, but 3 pixel bytes of another value instead of 100.
  const Bytes same = DdsFourCcImage("DXT1", 256, 256, 9, Bytes(3, 2));
  const Bytes larger = DdsFourCcImage("DXT1", 512, 512, 9, {});
  // With 200 bytes this is longer than a DDS header and its DX10 extension (128 + 20), so the
  // reason reported is the missing magic and not the length.
  const Bytes notDds(200, 'x');
  const auto warn = [](const Bytes& before, const Bytes& after) {
    return ImageReplacementWarnings(before.data(), before.size(), after.data(), after.size());
  };
  EXPECT_TRUE(warn(old, same).empty());
  EXPECT_EQ(warn(old, larger).mayBreakGame,
            std::vector<std::string>{"The new image is 512 x 512 pixels, the old one 256 x 256: "
                                     "the game may expect the old size."});
  EXPECT_EQ(warn(old, notDds).mayBreakGame,
            std::vector<std::string>{"The new file has no valid DDS header: no magic. The game "
                                     "may not read it as an image."});
  // The 50 bytes begin with a good magic but end inside the 128-byte header.
  EXPECT_EQ(warn(old, Bytes(old.begin(), old.begin() + 50)).mayBreakGame,
            std::vector<std::string>{"The new file has no valid DDS header: too short. The game "
                                     "may not read it as an image."});
  EXPECT_TRUE(warn(notDds, larger).empty());  // nothing to compare with
}

struct GrowthCase {
  uint64_t oldSize, newSize;
  bool warned;
};

TEST(ChangeWarningsTest, ContentTenOrMoreTimesAsLargeIsWarnedOf) {
  // The last two rows guard against overflow. UINT64_MAX / 9 times ten does not fit in 64 bits and
  // would wrap to a small number, so a check that multiplied the old size would warn there
  // wrongly.
  const GrowthCase cases[] = {
      {1000, 9999, false},
      {1000, 10000, true},
      {1000, 1, false},
      {0, 0, false},
      {0, 1, true},
      {1, 10, true},
      {UINT64_MAX / 10, UINT64_MAX, true},
      {UINT64_MAX / 9, UINT64_MAX, false},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldSize) + " to " + std::to_string(c.newSize));
    const ChangeWarnings warnings = GrowthWarnings(c.oldSize, c.newSize);
    EXPECT_EQ(warnings.empty(), !c.warned);
  }
  // 40960 is 20 times 2048; the sentence still speaks of "ten or more", as it names the limit and
  // not the factor.
  const ChangeWarnings warnings = GrowthWarnings(2048, 40960);
  EXPECT_EQ(warnings.mayBreakGame,
            std::vector<std::string>{"The new content is 40960 bytes, the old one 2048: ten or "
                                     "more times as large, which the game may not expect of this "
                                     "resource."});
  EXPECT_EQ(warnings.memoryFigures,
            "The new content is far larger than the old one: the memory figures may need "
            "changing.");
}

}  // namespace
}  // namespace morvane
