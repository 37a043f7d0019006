/*
 * Converts single pixels between their packed bytes and RGBA through a constant table that pairs
 * an unpacking with a packing function for each format. UnpackPixel and PackPixel look the format
 * up and call through the table. Formats with whole-byte channels only move bytes, apart from the
 * luminance sum, while the 16-bit ones go through Load16 or Store16 and take their fields apart
 * with Widen or build them with Narrow. No state is kept between calls.
 */
#include "image/uncompressed_pixels.h"

#include <cassert>

namespace morvane {
namespace {

// Put together byte by byte, so neither the alignment of `p` nor the byte order of the machine
// matters.
uint32_t Load16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }

void Store16(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// The `bits`-wide field of `value` that starts at bit `shift`, widened to
// 8 bits by repeating its high bits.
uint8_t Widen(uint32_t value, int shift, int bits) {
  uint32_t field = (value >> shift) & ((1u << bits) - 1);
  uint32_t wide = field << (8 - bits);
  // Each turn doubles the number of bits filled. A single 1 bit grows from 128 to 192, 240 and
  // 255; a 5-bit 16 starts as 128 and is done after one turn, 128 | 4 = 132.
  for (int filled = bits; filled < 8; filled *= 2) wide |= wide >> filled;
  return static_cast<uint8_t>(wide);
}

// An 8-bit channel as the nearest of the `bits`-wide steps, moved to bit
// `shift`.
uint32_t Narrow(uint8_t channel, int shift, int bits) {
  const uint32_t top = (1u << bits) - 1;
  // Adding 127 before dividing by 255 rounds to nearest; 255 is odd, so there are no ties. For 5
  // bits 132 gives (4092 + 127) / 255 = 16, the value that widens to 132.
  return ((channel * top + 127) / 255) << shift;
}

uint8_t Luminance(const uint8_t* rgba) {
  // The weights add up to 256, so a grey g gives (256 * g + 128) >> 8 = g, and white stays at 255
  // without overflowing the byte.
  return static_cast<uint8_t>((77 * rgba[0] + 150 * rgba[1] + 29 * rgba[2] + 128) >> 8);
}

void SetRgba(uint8_t* rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  rgba[0] = r;
  rgba[1] = g;
  rgba[2] = b;
  rgba[3] = a;
}

void UnpackA8R8G8B8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[2], p[1], p[0], p[3]); }
void UnpackX8R8G8B8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[2], p[1], p[0], 255); }
void UnpackR8G8B8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[2], p[1], p[0], 255); }
void UnpackR5G6B5(const uint8_t* p, uint8_t* rgba) {
  const uint32_t v = Load16(p);
  SetRgba(rgba, Widen(v, 11, 5), Widen(v, 5, 6), Widen(v, 0, 5), 255);
}
void UnpackA1R5G5B5(const uint8_t* p, uint8_t* rgba) {
  const uint32_t v = Load16(p);
  SetRgba(rgba, Widen(v, 10, 5), Widen(v, 5, 5), Widen(v, 0, 5), Widen(v, 15, 1));
}
void UnpackA4R4G4B4(const uint8_t* p, uint8_t* rgba) {
  const uint32_t v = Load16(p);
  SetRgba(rgba, Widen(v, 8, 4), Widen(v, 4, 4), Widen(v, 0, 4), Widen(v, 12, 4));
}
void UnpackL8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[0], p[0], p[0], 255); }
void UnpackA8L8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[0], p[0], p[0], p[1]); }
void UnpackA8(const uint8_t* p, uint8_t* rgba) { SetRgba(rgba, p[0], p[0], p[0], p[0]); }

void PackA8R8G8B8(const uint8_t* rgba, uint8_t* p) {
  p[0] = rgba[2];
  p[1] = rgba[1];
  p[2] = rgba[0];
  p[3] = rgba[3];
}
void PackX8R8G8B8(const uint8_t* rgba, uint8_t* p) {
  PackA8R8G8B8(rgba, p);
  // Replaces the alpha that the call above has just stored.
  p[3] = 255;
}
void PackR8G8B8(const uint8_t* rgba, uint8_t* p) {
  p[0] = rgba[2];
  p[1] = rgba[1];
  p[2] = rgba[0];
}
void PackR5G6B5(const uint8_t* rgba, uint8_t* p) {
  Store16(Narrow(rgba[0], 11, 5) | Narrow(rgba[1], 5, 6) | Narrow(rgba[2], 0, 5), p);
}
void PackA1R5G5B5(const uint8_t* rgba, uint8_t* p) {
  // One bit of alpha splits at the middle: 127 packs as 0, 128 as 1.
  Store16(Narrow(rgba[3], 15, 1) | Narrow(rgba[0], 10, 5) | Narrow(rgba[1], 5, 5) |
              Narrow(rgba[2], 0, 5),
          p);
}
void PackA4R4G4B4(const uint8_t* rgba, uint8_t* p) {
  Store16(Narrow(rgba[3], 12, 4) | Narrow(rgba[0], 8, 4) | Narrow(rgba[1], 4, 4) |
              Narrow(rgba[2], 0, 4),
          p);
}
void PackL8(const uint8_t* rgba, uint8_t* p) { p[0] = Luminance(rgba); }
void PackA8L8(const uint8_t* rgba, uint8_t* p) {
  p[0] = Luminance(rgba);
  p[1] = rgba[3];
}
void PackA8(const uint8_t* rgba, uint8_t* p) { p[0] = rgba[3]; }

// Both functions take the source first and the destination second, so the two pointers change
// places between them.
struct PixelCodec {
  PixelFormat format;
  void (*unpack)(const uint8_t* packed, uint8_t* rgba);
  void (*pack)(const uint8_t* rgba, uint8_t* packed);
};

// Found by the `format` field, not by position, so the order need not follow the enum. A new
// uncompressed format needs a row here.
constexpr PixelCodec kCodecs[] = {
    {PixelFormat::kA8R8G8B8, UnpackA8R8G8B8, PackA8R8G8B8},
    {PixelFormat::kX8R8G8B8, UnpackX8R8G8B8, PackX8R8G8B8},
    {PixelFormat::kR8G8B8, UnpackR8G8B8, PackR8G8B8},
    {PixelFormat::kR5G6B5, UnpackR5G6B5, PackR5G6B5},
    {PixelFormat::kA1R5G5B5, UnpackA1R5G5B5, PackA1R5G5B5},
    {PixelFormat::kA4R4G4B4, UnpackA4R4G4B4, PackA4R4G4B4},
    {PixelFormat::kL8, UnpackL8, PackL8},
    {PixelFormat::kA8L8, UnpackA8L8, PackA8L8},
    {PixelFormat::kA8, UnpackA8, PackA8},
};

const PixelCodec& CodecOf(PixelFormat format) {
  for (const PixelCodec& codec : kCodecs) {
    if (codec.format == format) return codec;
  }
  assert(false && "a block format has no pixel codec");
  return kCodecs[0];
}

}  // namespace

void UnpackPixel(PixelFormat format, const uint8_t* packed, uint8_t* rgba) {
  CodecOf(format).unpack(packed, rgba);
}

void PackPixel(PixelFormat format, const uint8_t* rgba, uint8_t* packed) {
  CodecOf(format).pack(rgba, packed);
}

}  // namespace morvane
