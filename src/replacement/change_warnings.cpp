/*
 * Compares an old resource with its replacement and words the differences for the user. Images are
 * compared by the facts ReadDdsFacts finds, other content by its size in bytes. Each finding is a
 * sentence in mayBreakGame; memoryFigures is set only beside such a finding, and no finding leaves
 * the result empty.
 */
#include "replacement/change_warnings.h"

namespace morvane {
namespace {

constexpr uint64_t kGrowthWarned = 10;

std::string Sides(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string MipLevels(uint32_t count) {
  return std::to_string(count) + (count == 1 ? " mip level" : " mip levels");
}

}  // namespace

ChangeWarnings ImageChangeWarnings(const DdsFacts& before, const DdsFacts& after) {
  ChangeWarnings warnings;
  if (after.width != before.width || after.height != before.height) {
    warnings.mayBreakGame.push_back("The new image is " + Sides(after.width, after.height) +
                                    " pixels, the old one " + Sides(before.width, before.height) +
                                    ": the game may expect the old size.");
  }
  if (after.format != before.format) {
    warnings.mayBreakGame.push_back("The new image is " + after.format + ", the old one " +
                                    before.format + ": the game may expect the old format.");
  }
  if (after.mipmaps != before.mipmaps) {
    warnings.mayBreakGame.push_back("The new image has " + MipLevels(after.mipmaps) +
                                    ", the old one " + std::to_string(before.mipmaps) +
                                    ": the game may expect the old count.");
  }
  // One difference of the three is enough, and a smaller image counts as well as a larger one.
  if (!warnings.mayBreakGame.empty()) {
    warnings.memoryFigures =
        "The new image takes another amount of memory than the old one: the memory figures may "
        "need changing.";
  }
  return warnings;
}

ChangeWarnings ImageReplacementWarnings(const uint8_t* oldImage, size_t oldSize,
                                        const uint8_t* newImage, size_t newSize) {
  Result<DdsFacts> before = ReadDdsFacts(oldImage, oldSize);
  // Without facts about the old image there is nothing to compare, so even an unreadable new one
  // brings no warning.
  if (!before.ok()) return {};
  Result<DdsFacts> after = ReadDdsFacts(newImage, newSize);
  if (!after.ok()) {
    ChangeWarnings warnings;
    // The message follows "has", so the failures of ReadDdsFacts must read as something a file can
    // have.
    warnings.mayBreakGame.push_back("The new file has " + after.status().message() +
                                    ". The game may not read it as an image.");
    return warnings;
  }
  return ImageChangeWarnings(before.value(), after.value());
}

// The division rounds down without shifting the limit: from 100 bytes, 999 gives 99 and stays
// quiet, 1000 gives 100 and warns. An old size of 0 is handled apart, as any quotient would reach
// it, even for 0 new bytes.
ChangeWarnings GrowthWarnings(uint64_t oldSize, uint64_t newSize) {
  ChangeWarnings warnings;
  // Divided rather than multiplied, so that no size overflows.
  const bool grown = oldSize == 0 ? newSize > 0 : newSize / kGrowthWarned >= oldSize;
  if (!grown) return warnings;
  warnings.mayBreakGame.push_back(
      "The new content is " + std::to_string(newSize) + " bytes, the old one " +
      std::to_string(oldSize) +
      ": ten or more times as large, which the game may not expect of this resource.");
  warnings.memoryFigures =
      "The new content is far larger than the old one: the memory figures may need changing.";
  return warnings;
}

}  // namespace morvane
