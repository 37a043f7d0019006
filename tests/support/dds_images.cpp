/*
 * Builds DDS images in memory: a zeroed 128-byte header, a few fields patched in at fixed offsets,
 * then the caller's pixels appended unchanged. Both builders share one routine for the common
 * fields and add their own pixel format fields after it. The pixel count is not checked against
 * the dimensions.
 */
#include "support/dds_images.h"

namespace morvane_test {

namespace {

constexpr uint32_t kFourCcFlag = 0x4;

// Stores the low byte first on any host. The four bytes must already exist, since the vector is
// not grown here.
void Put(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t FourCc(const char* text) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// The header with everything but the pixel format's own fields.
Bytes Header(uint32_t width, uint32_t height, uint32_t mips, uint32_t pixelFlags) {
  Bytes bytes(128, 0);
  Put(bytes, 0, FourCc("DDS "));
  Put(bytes, 4, 124);
  // The mip count flag goes in only from two levels up, though the count itself is written either
  // way.
  Put(bytes, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));  // caps, height, width, pixel format
  Put(bytes, 12, height);
  Put(bytes, 16, width);
  Put(bytes, 28, mips);
  Put(bytes, 76, 32);
  Put(bytes, 80, pixelFlags);
  Put(bytes, 108, 0x1000);  // caps: a texture
  return bytes;
}

}  // namespace

Bytes DdsFourCcImage(const char* fourCc, uint32_t width, uint32_t height, uint32_t mips,
                     const Bytes& pixels) {
  Bytes bytes = Header(width, height, mips, kFourCcFlag);
  Put(bytes, 84, FourCc(fourCc));
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

Bytes DdsMaskImage(uint32_t bits, const uint32_t (&masks)[4], uint32_t pixelFlags, uint32_t width,
                   uint32_t height, uint32_t mips, const Bytes& pixels) {
  Bytes bytes = Header(width, height, mips, pixelFlags);
  Put(bytes, 88, bits);
  for (int i = 0; i < 4; ++i) Put(bytes, 92 + 4 * i, masks[i]);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

Bytes MixedBytes(size_t size, uint32_t seed) {
  Bytes bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;  // a linear congruential step
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace morvane_test
