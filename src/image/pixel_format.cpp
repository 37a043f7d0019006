/*
 * Answers questions about pixel formats from one table: name, block or not, and bytes per unit.
 * RowOf finds a format's row by its number, and the lookup by name searches the same table, then a
 * second one of other names.
 */
#include "image/pixel_format.h"

namespace morvane {
namespace {

struct FormatRow {
  PixelFormat format;
  const char* name;
  bool block;
  // Bytes of one 4 x 4 block for a block format, of one pixel otherwise.
  uint32_t unitBytes;
};

// In the order of the enumeration, so that a format indexes its row.
constexpr FormatRow kFormats[] = {
    {PixelFormat::kDxt1, "DXT1", true, 8},          {PixelFormat::kDxt3, "DXT3", true, 16},
    {PixelFormat::kDxt5, "DXT5", true, 16},         {PixelFormat::kAti1, "ATI1", true, 8},
    {PixelFormat::kAti2, "ATI2", true, 16},         {PixelFormat::kA8R8G8B8, "A8R8G8B8", false, 4},
    {PixelFormat::kX8R8G8B8, "X8R8G8B8", false, 4}, {PixelFormat::kR8G8B8, "R8G8B8", false, 3},
    {PixelFormat::kR5G6B5, "R5G6B5", false, 2},     {PixelFormat::kA1R5G5B5, "A1R5G5B5", false, 2},
    {PixelFormat::kA4R4G4B4, "A4R4G4B4", false, 2}, {PixelFormat::kL8, "L8", false, 1},
    {PixelFormat::kA8L8, "A8L8", false, 2},         {PixelFormat::kA8, "A8", false, 1},
};

// Nothing checks the index, so a new format needs its row at the same position as in the
// enumeration.
const FormatRow& RowOf(PixelFormat format) { return kFormats[static_cast<int>(format)]; }

// The names of the formats beside the ones they have here.
struct OtherName {
  const char* name;
  PixelFormat format;
};

constexpr OtherName kOtherNames[] = {
    {"BC1_UNORM", PixelFormat::kDxt1}, {"BC2_UNORM", PixelFormat::kDxt3},
    {"BC3_UNORM", PixelFormat::kDxt5}, {"BC4U", PixelFormat::kAti1},
    {"BC4_UNORM", PixelFormat::kAti1}, {"BC5U", PixelFormat::kAti2},
    {"BC5_UNORM", PixelFormat::kAti2},
};

}  // namespace

const char* PixelFormatName(PixelFormat format) { return RowOf(format).name; }

// Names must match exactly, case included; an unknown one gives nullopt. BC4U and BC4_UNORM both
// lead to kAti1.
std::optional<PixelFormat> PixelFormatOfDdsName(const std::string& name) {
  for (const FormatRow& row : kFormats) {
    if (name == row.name) return row.format;
  }
  for (const OtherName& other : kOtherNames) {
    if (name == other.name) return other.format;
  }
  return std::nullopt;
}

bool IsBlockFormat(PixelFormat format) { return RowOf(format).block; }

uint32_t PixelFormatUnitBytes(PixelFormat format) { return RowOf(format).unitBytes; }

uint64_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height) {
  const FormatRow& row = RowOf(format);
  if (!row.block) return uint64_t{width} * height * row.unitBytes;
  // Rounds up to whole blocks, so 5 pixels take 2 and even 1 pixel takes a full block. Widening
  // before the + 3 keeps sides near the 32-bit limit from wrapping.
  const uint64_t across = (uint64_t{width} + 3) / 4;
  const uint64_t down = (uint64_t{height} + 3) / 4;
  return across * down * row.unitBytes;
}

}  // namespace morvane
