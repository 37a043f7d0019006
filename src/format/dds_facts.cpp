/*
 * Reads the leading bytes of a DDS image into a DdsFacts record and works out from that record
 * where one mip level lies. ReadDdsFacts checks length, magic and both size fields first, then
 * takes the pixel format from masks, from a DX10 extension or from a FourCC, the last two by table
 * lookup. MipLevelLayout needs only the record, not the bytes, and adds up level sizes through
 * ChainBytes and LevelBytes. Header fields can hold any 32-bit value, so sizes are computed in 64
 * bits and an overflow is reported as a failure instead of wrapping around.
 */
#include "format/dds_facts.h"

#include <cstring>

namespace morvane {

namespace {

constexpr size_t kMagicSize = 4;
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Offsets in the header, which begins behind the magic.
constexpr size_t kHeaderSizeAt = 0;
// These offsets count from the header, not from the start of the image: the width at 12 is byte 16
// of the image, since the 4 bytes of magic come first.
constexpr size_t kFlagsAt = 4;
constexpr size_t kHeightAt = 8;
constexpr size_t kWidthAt = 12;
constexpr size_t kDepthAt = 20;
constexpr size_t kMipCountAt = 24;
constexpr size_t kPixelFormatAt = 72;  // size, flags, FourCC, bit count, four masks
constexpr size_t kCaps2At = 108;
// Offsets in the DX10 extension.
constexpr size_t kDxgiFormatAt = 0;
constexpr size_t kDimensionAt = 4;
constexpr size_t kMiscFlagAt = 8;
constexpr size_t kArraySizeAt = 12;

// Each flag belongs to one field of the header, and equal values do not clash: 0x20000 means a mip
// count in the header's flags but luminance in the pixel format's flags.
constexpr uint32_t kHasMipCount = 0x20000;
constexpr uint32_t kHasDepth = 0x800000;
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kAlphaOnly = 0x2;
constexpr uint32_t kFourCc = 0x4;
constexpr uint32_t kRgb = 0x40;
constexpr uint32_t kLuminance = 0x20000;
constexpr uint32_t kCubemap = 0x200;
constexpr uint32_t kCubeFaces = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z
// A bit to test for in the misc flag, while the 4 below is a whole value that the dimension field
// must equal.
constexpr uint32_t kDx10Cube = 0x4;
constexpr uint32_t kDx10Volume = 4;

// Puts the value together byte by byte, lowest first, so it works at an unaligned address and on a
// host of either byte order. The caller makes sure that 4 bytes are there.
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Gives the same number that LoadU32 reads from the four characters in a file, so the two compare
// directly. The array type admits only literals of four characters plus the terminator.
constexpr uint32_t FourCc(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex32(std::string& out, uint32_t value) {
  // Goes from the highest four bits to the lowest, so leading zeros stay: 0xff00 becomes
  // "0000ff00".
  for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

// A known layout sets one of the two fields and leaves the other 0. LevelBytes looks at blockBytes
// first and counts in bits per pixel only when that is 0.
struct Layout {
  uint32_t blockBytes;
  uint32_t bitsPerPixel;
};

constexpr Layout kBlocks8 = {8, 0};
constexpr Layout kBlocks16 = {16, 0};
constexpr Layout kUnknownLayout = {0, 0};
constexpr Layout Bits(uint32_t bits) { return {0, bits}; }

// FourCCs whose layout is known: the block compressions and the formats of
// the older API that are named by their number.
struct FourCcRow {
  uint32_t fourCc;
  Layout layout;
};

// FourCcLayout searches this table by value, so the order of the rows is free. The rows given as
// plain numbers are the ones FourCcName writes in decimal.
constexpr FourCcRow kFourCcs[] = {
    {FourCc("DXT1"), kBlocks8},
    {FourCc("DXT2"), kBlocks16},
    {FourCc("DXT3"), kBlocks16},
    {FourCc("DXT4"), kBlocks16},
    {FourCc("DXT5"), kBlocks16},
    {FourCc("ATI1"), kBlocks8},
    {FourCc("BC4U"), kBlocks8},
    {FourCc("BC4S"), kBlocks8},
    {FourCc("ATI2"), kBlocks16},
    {FourCc("BC5U"), kBlocks16},
    {FourCc("BC5S"), kBlocks16},
    {36, Bits(64)},
    {110, Bits(64)},
    {111, Bits(16)},
    {112, Bits(32)},
    {113, Bits(64)},
    {114, Bits(32)},
    {115, Bits(64)},
    {116, Bits(128)},
    {117, Bits(16)},
};

// The DXGI formats by number: the name without "DXGI_FORMAT_" and the
// layout where it is plain blocks or plain rows (packed and planar video
// formats have none).
struct DxgiRow {
  const char* name;
  Layout layout;
};

// The index of a row is the format's number, as ReadDx10 uses it: row 71 is BC1_UNORM and row 98
// is BC7_UNORM. A row put in or taken out shifts the names and layouts of all rows behind it.
constexpr DxgiRow kDxgiFormats[] = {
    {"UNKNOWN", kUnknownLayout},
    {"R32G32B32A32_TYPELESS", Bits(128)},
    {"R32G32B32A32_FLOAT", Bits(128)},
    {"R32G32B32A32_UINT", Bits(128)},
    {"R32G32B32A32_SINT", Bits(128)},
    {"R32G32B32_TYPELESS", Bits(96)},
    {"R32G32B32_FLOAT", Bits(96)},
    {"R32G32B32_UINT", Bits(96)},
    {"R32G32B32_SINT", Bits(96)},
    {"R16G16B16A16_TYPELESS", Bits(64)},
    {"R16G16B16A16_FLOAT", Bits(64)},
    {"R16G16B16A16_UNORM", Bits(64)},
    {"R16G16B16A16_UINT", Bits(64)},
    {"R16G16B16A16_SNORM", Bits(64)},
    {"R16G16B16A16_SINT", Bits(64)},
    {"R32G32_TYPELESS", Bits(64)},
    {"R32G32_FLOAT", Bits(64)},
    {"R32G32_UINT", Bits(64)},
    {"R32G32_SINT", Bits(64)},
    {"R32G8X24_TYPELESS", Bits(64)},
    {"D32_FLOAT_S8X24_UINT", Bits(64)},
    {"R32_FLOAT_X8X24_TYPELESS", Bits(64)},
    {"X32_TYPELESS_G8X24_UINT", Bits(64)},
    {"R10G10B10A2_TYPELESS", Bits(32)},
    {"R10G10B10A2_UNORM", Bits(32)},
    {"R10G10B10A2_UINT", Bits(32)},
    {"R11G11B10_FLOAT", Bits(32)},
    {"R8G8B8A8_TYPELESS", Bits(32)},
    {"R8G8B8A8_UNORM", Bits(32)},
    {"R8G8B8A8_UNORM_SRGB", Bits(32)},
    {"R8G8B8A8_UINT", Bits(32)},
    {"R8G8B8A8_SNORM", Bits(32)},
    {"R8G8B8A8_SINT", Bits(32)},
    {"R16G16_TYPELESS", Bits(32)},
    {"R16G16_FLOAT", Bits(32)},
    {"R16G16_UNORM", Bits(32)},
    {"R16G16_UINT", Bits(32)},
    {"R16G16_SNORM", Bits(32)},
    {"R16G16_SINT", Bits(32)},
    {"R32_TYPELESS", Bits(32)},
    {"D32_FLOAT", Bits(32)},
    {"R32_FLOAT", Bits(32)},
    {"R32_UINT", Bits(32)},
    {"R32_SINT", Bits(32)},
    {"R24G8_TYPELESS", Bits(32)},
    {"D24_UNORM_S8_UINT", Bits(32)},
    {"R24_UNORM_X8_TYPELESS", Bits(32)},
    {"X24_TYPELESS_G8_UINT", Bits(32)},
    {"R8G8_TYPELESS", Bits(16)},
    {"R8G8_UNORM", Bits(16)},
    {"R8G8_UINT", Bits(16)},
    {"R8G8_SNORM", Bits(16)},
    {"R8G8_SINT", Bits(16)},
    {"R16_TYPELESS", Bits(16)},
    {"R16_FLOAT", Bits(16)},
    {"D16_UNORM", Bits(16)},
    {"R16_UNORM", Bits(16)},
    {"R16_UINT", Bits(16)},
    {"R16_SNORM", Bits(16)},
    {"R16_SINT", Bits(16)},
    {"R8_TYPELESS", Bits(8)},
    {"R8_UNORM", Bits(8)},
    {"R8_UINT", Bits(8)},
    {"R8_SNORM", Bits(8)},
    {"R8_SINT", Bits(8)},
    {"A8_UNORM", Bits(8)},
    {"R1_UNORM", Bits(1)},
    {"R9G9B9E5_SHAREDEXP", Bits(32)},
    {"R8G8_B8G8_UNORM", kUnknownLayout},
    {"G8R8_G8B8_UNORM", kUnknownLayout},
    {"BC1_TYPELESS", kBlocks8},
    {"BC1_UNORM", kBlocks8},
    {"BC1_UNORM_SRGB", kBlocks8},
    {"BC2_TYPELESS", kBlocks16},
    {"BC2_UNORM", kBlocks16},
    {"BC2_UNORM_SRGB", kBlocks16},
    {"BC3_TYPELESS", kBlocks16},
    {"BC3_UNORM", kBlocks16},
    {"BC3_UNORM_SRGB", kBlocks16},
    {"BC4_TYPELESS", kBlocks8},
    {"BC4_UNORM", kBlocks8},
    {"BC4_SNORM", kBlocks8},
    {"BC5_TYPELESS", kBlocks16},
    {"BC5_UNORM", kBlocks16},
    {"BC5_SNORM", kBlocks16},
    {"B5G6R5_UNORM", Bits(16)},
    {"B5G5R5A1_UNORM", Bits(16)},
    {"B8G8R8A8_UNORM", Bits(32)},
    {"B8G8R8X8_UNORM", Bits(32)},
    {"R10G10B10_XR_BIAS_A2_UNORM", Bits(32)},
    {"B8G8R8A8_TYPELESS", Bits(32)},
    {"B8G8R8A8_UNORM_SRGB", Bits(32)},
    {"B8G8R8X8_TYPELESS", Bits(32)},
    {"B8G8R8X8_UNORM_SRGB", Bits(32)},
    {"BC6H_TYPELESS", kBlocks16},
    {"BC6H_UF16", kBlocks16},
    {"BC6H_SF16", kBlocks16},
    {"BC7_TYPELESS", kBlocks16},
    {"BC7_UNORM", kBlocks16},
    {"BC7_UNORM_SRGB", kBlocks16},
    {"AYUV", Bits(32)},
    {"Y410", Bits(32)},
    {"Y416", Bits(64)},
    {"NV12", kUnknownLayout},
    {"P010", kUnknownLayout},
    {"P016", kUnknownLayout},
    {"420_OPAQUE", kUnknownLayout},
    {"YUY2", kUnknownLayout},
    {"Y210", kUnknownLayout},
    {"Y216", kUnknownLayout},
    {"NV11", kUnknownLayout},
    {"AI44", Bits(8)},
    {"IA44", Bits(8)},
    {"P8", Bits(8)},
    {"A8P8", Bits(16)},
    {"B4G4R4A4_UNORM", Bits(16)},
};
// Catches a lost or an extra row, but not two rows that have changed places.
static_assert(sizeof(kDxgiFormats) / sizeof(kDxgiFormats[0]) == 116, "DXGI formats 0 to 115");

// The usual names of images given by masks. Which masks count depends on
// the pixel format's flags: luminance in the red mask, alpha only where a
// flag says there is alpha.
enum class MaskClass { kRgb, kLuminance, kAlpha };

struct MaskRow {
  MaskClass maskClass;
  uint32_t bits;
  uint32_t masks[4];  // red (or luminance), green, blue, alpha
  const char* name;
};

// A row matches only when class, bit count and all four masks agree. A8R8G8B8 and X8R8G8B8
// therefore differ by the alpha mask alone, and a mask of 0xFF at 8 bits is L8 as luminance but
// has no name as RGB.
constexpr MaskRow kMaskNames[] = {
    {MaskClass::kRgb, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, "A8R8G8B8"},
    {MaskClass::kRgb, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, "X8R8G8B8"},
    {MaskClass::kRgb, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, "A8B8G8R8"},
    {MaskClass::kRgb, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, "X8B8G8R8"},
    {MaskClass::kRgb, 32, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, "A2R10G10B10"},
    {MaskClass::kRgb, 32, {0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000}, "A2B10G10R10"},
    {MaskClass::kRgb, 32, {0x0000FFFF, 0xFFFF0000, 0, 0}, "G16R16"},
    {MaskClass::kRgb, 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, "R8G8B8"},
    {MaskClass::kRgb, 16, {0xF800, 0x07E0, 0x001F, 0}, "R5G6B5"},
    {MaskClass::kRgb, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, "A1R5G5B5"},
    {MaskClass::kRgb, 16, {0x7C00, 0x03E0, 0x001F, 0}, "X1R5G5B5"},
    {MaskClass::kRgb, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, "A4R4G4B4"},
    {MaskClass::kRgb, 16, {0x0F00, 0x00F0, 0x000F, 0}, "X4R4G4B4"},
    {MaskClass::kRgb, 16, {0x00E0, 0x001C, 0x0003, 0xFF00}, "A8R3G3B2"},
    {MaskClass::kRgb, 8, {0xE0, 0x1C, 0x03, 0}, "R3G3B2"},
    {MaskClass::kLuminance, 8, {0xFF, 0, 0, 0}, "L8"},
    {MaskClass::kLuminance, 16, {0x00FF, 0, 0, 0xFF00}, "A8L8"},
    {MaskClass::kLuminance, 16, {0xFFFF, 0, 0, 0}, "L16"},
    {MaskClass::kLuminance, 8, {0x0F, 0, 0, 0xF0}, "A4L4"},
    {MaskClass::kAlpha, 8, {0, 0, 0, 0xFF}, "A8"},
};

std::string FourCcName(uint32_t fourCc) {
  // Small numbers go first, as their upper bytes are 0 and would otherwise send them to the
  // hexadecimal form: 113 gives "113".
  if (fourCc <= 0xFF) return std::to_string(fourCc);
  std::string name;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>((fourCc >> shift) & 0xFF);
    // Where char is signed, bytes from 0x80 are negative and fail the first test; where it is
    // unsigned they fail the second. One unprintable byte drops the characters gathered so far and
    // writes the whole value in hexadecimal.
    if (c < 0x20 || c > 0x7E) {
      name = "0x";
      AppendHex32(name, fourCc);
      return name;
    }
    name += c;
  }
  return name;
}

Layout FourCcLayout(uint32_t fourCc) {
  for (const FourCcRow& row : kFourCcs) {
    if (row.fourCc == fourCc) return row.layout;
  }
  // Not an error: the format still has its name, and only MipLevelLayout refuses to place its
  // levels.
  return kUnknownLayout;
}

// Names the format of the masks at `pixelFormat` and gives the bits of a
// pixel as its layout.
void ReadMaskFormat(const uint8_t* pixelFormat, DdsFacts& facts) {
  // Within the pixel format the flags are at 4, the FourCC at 8, the bit count at 12 and the four
  // masks from 16 on.
  const uint32_t flags = LoadU32(pixelFormat + 4);
  const uint32_t bits = LoadU32(pixelFormat + 12);
  uint32_t masks[4];
  for (int i = 0; i < 4; ++i) masks[i] = LoadU32(pixelFormat + 16 + 4 * i);
  // Some headers carry an alpha mask without a flag for it. Clearing it here lets such an image
  // match the X rows, and the fallback name below shows 0 for it as well.
  if (!(flags & (kAlphaPixels | kAlphaOnly))) masks[3] = 0;
  // Without one of these three flags the class below falls through to kAlpha, and an 8-bit image
  // with only the alpha-pixels flag and an alpha mask of 0xFF would be named A8. This keeps it
  // unnamed.
  const bool named = (flags & (kRgb | kLuminance | kAlphaOnly)) != 0;
  // Luminance wins where both it and RGB are flagged.
  const MaskClass maskClass = (flags & kLuminance) ? MaskClass::kLuminance
                              : (flags & kRgb)     ? MaskClass::kRgb
                                                   : MaskClass::kAlpha;
  // Set before the search, so images with unnamed masks have a layout too. A bit count of 0 leaves
  // the layout unknown.
  facts.bitsPerPixel = bits;
  for (const MaskRow& row : kMaskNames) {
    if (named && row.maskClass == maskClass && row.bits == bits &&
        memcmp(row.masks, masks, sizeof(masks)) == 0) {
      facts.format = row.name;
      return;
    }
  }
  // For example 16 bits with the masks of R5G6B5 but no class flag gives
  // "RGB16:0000f800,000007e0,0000001f,00000000".
  facts.format = "RGB" + std::to_string(bits) + ":";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) facts.format += ',';
    AppendHex32(facts.format, masks[i]);
  }
}

// Overwrites what the header said about images and, unless the texture is a volume, about depth,
// so it has to run after those fields are read. The caller has checked that all 20 bytes of the
// extension are there.
void ReadDx10(const uint8_t* extension, DdsFacts& facts) {
  const uint32_t format = LoadU32(extension + kDxgiFormatAt);
  if (format < sizeof(kDxgiFormats) / sizeof(kDxgiFormats[0])) {
    facts.format = kDxgiFormats[format].name;
    facts.blockBytes = kDxgiFormats[format].layout.blockBytes;
    facts.bitsPerPixel = kDxgiFormats[format].layout.bitsPerPixel;
  } else {
    // Both layout fields keep their 0 here, so a format number past the table counts as unknown.
    facts.format = "DXGI_" + std::to_string(format);
  }
  // Only ever sets the flag: a cube already declared by the header's caps stays one.
  if (LoadU32(extension + kMiscFlagAt) & kDx10Cube) facts.cube = true;
  const uint32_t arraySize = LoadU32(extension + kArraySizeAt);
  // An array size of 0 counts as one element. The 6 is 64 bits wide because the product can
  // outgrow 32 bits; 3 cube elements give 18 images.
  facts.images = (arraySize == 0 ? 1 : arraySize) * (facts.cube ? uint64_t{6} : 1);
  if (LoadU32(extension + kDimensionAt) != kDx10Volume) facts.depth = 1;
}

// Gives the header failures one common beginning, which the tests look for.
Status NoHeader(const char* why) {
  return Status::Corruption(std::string("no valid DDS header: ") + why);
}

uint32_t CountBits(uint32_t value) {
  uint32_t count = 0;
  // Each round clears the lowest bit still set, so the rounds equal the bits: 0xFC00 takes six.
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

}  // namespace

Result<DdsFacts> ReadDdsFacts(const uint8_t* bytes, size_t size, uint64_t imageSize) {
  // Keeps size within imageSize, so that the length checks below also prove that the image reaches
  // past its header.
  if (size > imageSize) size = static_cast<size_t>(imageSize);
  // Comes before any read, so bytes may even be null when size is 0.
  if (size < kMagicSize + kHeaderSize) return NoHeader("too short");
  if (memcmp(bytes, "DDS ", kMagicSize) != 0) return NoHeader("no magic");
  const uint8_t* header = bytes + kMagicSize;
  if (LoadU32(header + kHeaderSizeAt) != kHeaderSize) return NoHeader("header size not 124");
  const uint8_t* pixelFormat = header + kPixelFormatAt;
  if (LoadU32(pixelFormat) != kPixelFormatSize) return NoHeader("pixel format size not 32");

  DdsFacts facts;
  const uint32_t flags = LoadU32(header + kFlagsAt);
  facts.width = LoadU32(header + kWidthAt);
  facts.height = LoadU32(header + kHeightAt);
  const uint32_t depth = LoadU32(header + kDepthAt);
  // Without the flag, or with a count of 0, the default of 1 stays, because later sizes are
  // multiplied by the depth.
  if ((flags & kHasDepth) && depth > 0) facts.depth = depth;
  const uint32_t mipCount = LoadU32(header + kMipCountAt);
  if ((flags & kHasMipCount) && mipCount > 0) facts.mipmaps = mipCount;
  const uint32_t caps2 = LoadU32(header + kCaps2At);
  facts.cube = (caps2 & kCubemap) != 0;
  // A cube without any face flag is taken as whole, as writers that set
  // only the cube flag mean it.
  if (facts.cube) {
    const uint32_t faces = CountBits(caps2 & kCubeFaces);
    facts.images = faces == 0 ? 6 : faces;
  }
  facts.dataOffset = kMagicSize + kHeaderSize;

  const uint32_t fourCc = LoadU32(pixelFormat + 8);
  // The FourCC field has a meaning only under its flag; without it the masks describe the pixels,
  // whatever the field holds.
  if (!(LoadU32(pixelFormat + 4) & kFourCc)) {
    ReadMaskFormat(pixelFormat, facts);
  } else if (fourCc == FourCc("DX10")) {
    // The 128 bytes checked so far do not cover the extension, which ends at 148.
    if (size < kDdsLongestHeader) return NoHeader("DX10 header cut off");
    ReadDx10(bytes + kMagicSize + kHeaderSize, facts);
    facts.dataOffset = kDdsLongestHeader;
  } else {
    facts.format = FourCcName(fourCc);
    const Layout layout = FourCcLayout(fourCc);
    facts.blockBytes = layout.blockBytes;
    facts.bitsPerPixel = layout.bitsPerPixel;
  }
  // Cannot wrap: dataOffset is at most size on each path, and size is at most imageSize.
  facts.dataSize = imageSize - facts.dataOffset;
  return facts;
}

namespace {

bool Multiply(uint64_t a, uint64_t b, uint64_t& product) {
  // Dividing tests for overflow without causing it, and the test for 0 guards the division. The
  // factors are passed by value, so product may be the same variable as one of them, as in
  // LevelBytes.
  if (a != 0 && b > UINT64_MAX / a) return false;
  product = a * b;
  return true;
}

bool Add(uint64_t& total, uint64_t value) {
  if (value > UINT64_MAX - total) return false;
  total += value;
  return true;
}

// From level 32 on every side is 1 pixel long.
constexpr uint32_t kLevelOfOnePixel = 32;

uint32_t SideAt(uint32_t side, uint32_t level) {
  // Has to come before the shift, since shifting a 32-bit value by 32 or more is undefined in C++.
  if (level >= kLevelOfOnePixel) return 1;
  const uint32_t shrunk = side >> level;
  // Sides round down but stop at 1: a side of 3 gives 3, 1, 1. A side of 0 would become 1 as well,
  // which is why MipLevelLayout refuses empty images beforehand.
  return shrunk == 0 ? 1 : shrunk;
}

// The bytes of one level; false where they do not fit in 64 bits.
bool LevelBytes(const DdsFacts& facts, uint32_t level, uint64_t& bytes) {
  const uint64_t width = SideAt(facts.width, level);
  const uint64_t height = SideAt(facts.height, level);
  const uint64_t depth = SideAt(facts.depth, level);
  uint64_t slice = 0;
  if (facts.blockBytes != 0) {
    // Part blocks count as whole ones: 2 × 1 pixels in blocks of 8 bytes still take 8 bytes. The
    // sides are 64 bits wide here, so adding 3 cannot wrap.
    if (!Multiply((width + 3) / 4, (height + 3) / 4, slice) ||
        !Multiply(slice, facts.blockBytes, slice)) {
      return false;
    }
  } else {
    uint64_t rowBits = 0;
    // Each row is rounded up to bytes by itself: 3 pixels of 24 bits are 72 bits or 9 bytes, and
    // two such rows are 18.
    if (!Multiply(width, facts.bitsPerPixel, rowBits) ||
        !Multiply((rowBits + 7) / 8, height, slice)) {
      return false;
    }
  }
  return Multiply(slice, depth, bytes);
}

// The bytes of the first `levels` levels of one image. Past level 32 every
// level is as large as the one before, so a count of billions costs no
// more than one of 33.
bool ChainBytes(const DdsFacts& facts, uint32_t levels, uint64_t& bytes) {
  bytes = 0;
  uint64_t level = 0;
  // Adds up levels 0 to 31 one by one; the rest, if any, are levels - 32 equal sizes added by one
  // multiplication. With levels at 0 the sum is 0, the offset of the largest level.
  for (uint32_t l = 0; l < levels && l < kLevelOfOnePixel; ++l) {
    if (!LevelBytes(facts, l, level) || !Add(bytes, level)) return false;
  }
  if (levels <= kLevelOfOnePixel) return true;
  uint64_t rest = 0;
  return LevelBytes(facts, kLevelOfOnePixel, level) &&
         Multiply(level, levels - kLevelOfOnePixel, rest) && Add(bytes, rest);
}

}  // namespace

Result<DdsLevel> MipLevelLayout(const DdsFacts& facts, uint32_t level, uint32_t image) {
  if (level >= facts.mipmaps || image >= facts.images) {
    return Status::Invalid("the DDS image has no such level");
  }
  if (facts.blockBytes == 0 && facts.bitsPerPixel == 0) {
    return Status::Invalid("the layout of the DDS pixel format is not known");
  }
  if (facts.width == 0 || facts.height == 0) return Status::Invalid("the DDS image has no pixels");

  DdsLevel result;
  result.width = SideAt(facts.width, level);
  result.height = SideAt(facts.height, level);
  result.depth = SideAt(facts.depth, level);
  uint64_t imageBytes = 0;
  uint64_t earlierImages = 0;
  uint64_t earlierLevels = 0;
  uint64_t offset = facts.dataOffset;
  // The place is the data's start, plus the full chains of the earlier images, plus the larger
  // levels of this image. For image 5 of a cube with one 16-byte level behind a DX10 header that
  // is 148 + 5 × 16 = 228. The chain stops at the first overflow.
  const bool counted =
      ChainBytes(facts, facts.mipmaps, imageBytes) && Multiply(imageBytes, image, earlierImages) &&
      ChainBytes(facts, level, earlierLevels) && LevelBytes(facts, level, result.size) &&
      Add(offset, earlierImages) && Add(offset, earlierLevels);
  const uint64_t imageEnd = facts.dataOffset + facts.dataSize;
  // The offset is compared first so that the subtraction cannot wrap. Only the requested level has
  // to fit, so an image that is cut short still gives the levels before the cut.
  if (!counted || offset > imageEnd || result.size > imageEnd - offset) {
    return Status::Corruption("the DDS level runs past the image's bytes");
  }
  result.offset = offset;
  return result;
}

}  // namespace morvane
