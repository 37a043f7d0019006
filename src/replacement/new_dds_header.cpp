/*
 * Builds the new header by copying the old one whole and patching at most four 32-bit fields in
 * the copy, so the bytes around them stay as they were. ShapeOf works out the sizes for both
 * images; the old ones are needed to recognise what a pitch field without a flag held.
 */
#include "replacement/new_dds_header.h"

namespace morvane {
namespace {

// Offsets from the magic on.
constexpr size_t kFlagsAt = 8;
constexpr size_t kHeightAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kPitchAt = 20;
constexpr size_t kMipCountAt = 28;

constexpr uint32_t kHasPitch = 0x8;
constexpr uint32_t kHasLinearSize = 0x80000;

// Puts the value together byte by byte, little-endian as DDS stores it, whatever the machine's own
// order.
uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Store32(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t NewPitchField(uint32_t flags, uint32_t field, const ImageShape& before,
                       const ImageShape& after) {
  if (flags & kHasPitch) return static_cast<uint32_t>(after.pitch);
  if (flags & kHasLinearSize) return static_cast<uint32_t>(after.linearSize);
  // For R8G8B8 going from 32 to 16 pixels wide, a field of 96 is the old pitch and becomes 48.
  if (field == before.pitch) return static_cast<uint32_t>(after.pitch);
  if (field == before.linearSize) return static_cast<uint32_t>(after.linearSize);
  return field;
}

}  // namespace

ImageShape ShapeOf(PixelFormat format, uint32_t width, uint32_t height, uint32_t mipmaps) {
  ImageShape shape;
  shape.width = width;
  shape.height = height;
  shape.mipmaps = mipmaps;
  // A height of 1 gives one row of pixels or of blocks: DXT1 at 16 wide is 4 blocks of 8 bytes, so
  // 32.
  shape.pitch = LevelBytes(format, width, 1);
  shape.linearSize = LevelBytes(format, width, height);
  return shape;
}

std::vector<uint8_t> NewDdsHeader(const uint8_t* oldHeader, const DdsFacts& facts,
                                  const ImageShape& before, const ImageShape& after) {
  std::vector<uint8_t> header(oldHeader, oldHeader + facts.dataOffset);
  const uint32_t flags = Load32(&header[kFlagsAt]);
  Store32(after.height, &header[kHeightAt]);
  Store32(after.width, &header[kWidthAt]);
  Store32(NewPitchField(flags, Load32(&header[kPitchAt]), before, after), &header[kPitchAt]);
  if (after.mipmaps != facts.mipmaps) Store32(after.mipmaps, &header[kMipCountAt]);
  return header;
}

}  // namespace morvane
