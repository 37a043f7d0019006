/*
 * Tests the DDS reader on headers built in memory. A test changes fields of a Header, DdsBytes
 * lays them out as a file would, and FactsOf reads the bytes back and expects success. The layout
 * tests pass those facts on to MipLevelLayout and compare offsets and sizes worked out by hand.
 * Offsets here are written as numbers from the start of the image, apart from the reader's own
 * constants, so a mistake in one of the two shows up as a failing test.
 */
#include "format/dds_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Repeated here because the reader keeps its constants in an unnamed namespace. The header flags
// go into Header::flags and the pixel format flags into pixelFlags; kHasMipCount and kLuminance
// share a value but not a field.
constexpr uint32_t kHasMipCount = 0x20000;
constexpr uint32_t kHasDepth = 0x800000;
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kAlphaOnly = 0x2;
constexpr uint32_t kFourCcFlag = 0x4;
constexpr uint32_t kRgb = 0x40;
constexpr uint32_t kLuminance = 0x20000;
constexpr uint32_t kCubemap = 0x200;
constexpr uint32_t kAllFaces = 0xFC00;

// Takes a pointer, unlike the reader's version, so it also serves the magic held in a Header. The
// text needs at least four characters.
uint32_t FourCc(const char* text) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// The fields of a header that the tests vary; the rest stays zero.
struct Header {
  // The defaults make a valid 4 × 4 DXT1 image of one level with no pixel bytes, which
  // ReadDdsFacts accepts because it does not check that the levels fit.
  uint32_t width = 4;
  uint32_t height = 4;
  // Depth and mip count take effect only once a test adds kHasDepth or kHasMipCount to the flags.
  uint32_t depth = 0;
  uint32_t flags = 0x1007;  // caps, height, width, pixel format
  uint32_t mipCount = 0;
  uint32_t pixelFlags = kFourCcFlag;
  uint32_t fourCc = FourCc("DXT1");
  uint32_t bits = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t caps2 = 0;
  // Makes the header 148 bytes long and replaces fourCc with "DX10"; the four fields that follow
  // are written only then.
  bool dx10 = false;
  uint32_t dxgiFormat = 0;
  uint32_t dimension = 3;  // a 2D texture
  uint32_t miscFlag = 0;
  uint32_t arraySize = 1;
  // The value written into the field, not the number of bytes DdsBytes lays out, so a test can
  // give a wrong size in a header of full length.
  uint32_t headerSize = 124;
  uint32_t pixelFormatSize = 32;
  const char* magic = "DDS ";
  size_t pixelBytes = 0;  // zero bytes behind the header
};

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Lowest byte first, the order the reader expects.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> DdsBytes(const Header& h) {
  // 4 bytes of magic and 124 of header, plus 20 for the extension.
  const size_t headerEnd = h.dx10 ? 148 : 128;
  std::vector<uint8_t> bytes(headerEnd + h.pixelBytes, 0);
  Put(bytes, 0, FourCc(h.magic));
  Put(bytes, 4, h.headerSize);
  Put(bytes, 8, h.flags);
  Put(bytes, 12, h.height);
  Put(bytes, 16, h.width);
  Put(bytes, 24, h.depth);
  Put(bytes, 28, h.mipCount);
  Put(bytes, 76, h.pixelFormatSize);
  Put(bytes, 80, h.pixelFlags);
  Put(bytes, 84, h.dx10 ? FourCc("DX10") : h.fourCc);
  Put(bytes, 88, h.bits);
  // The masks fill bytes 92 to 107, right up to the caps.
  for (int i = 0; i < 4; ++i) Put(bytes, 92 + 4 * i, h.masks[i]);
  Put(bytes, 108, 0x1000);  // caps: a texture
  Put(bytes, 112, h.caps2);
  if (h.dx10) {
    Put(bytes, 128, h.dxgiFormat);
    Put(bytes, 132, h.dimension);
    Put(bytes, 136, h.miscFlag);
    Put(bytes, 140, h.arraySize);
  }
  return bytes;
}

DdsFacts FactsOf(const Header& header) {
  const std::vector<uint8_t> bytes = DdsBytes(header);
  Result<DdsFacts> facts = ReadDdsFacts(bytes.data(), bytes.size());
  EXPECT_TRUE(facts.ok()) << facts.status().message();
  // A failed read is reported above, and empty facts let the test go on. The facts own their
  // format string, so they outlive the local bytes.
  return facts.ok() ? facts.value() : DdsFacts{};
}

TEST(DdsFactsTest, NamesEachFourCcAndKnowsTheLayoutOfBlocks) {
  // The rows cover the borders of the naming rules: "a b~" has the first and last printable
  // characters, 0x20 and 0x7E, 200 is a small number without a known layout, and 0x100 is just
  // past the numbers written in decimal. In "DX\x01Z" the lowest byte is D, so the hexadecimal
  // form reads backwards as 5a 01 58 44.
  const struct {
    uint32_t fourCc;
    const char* format;
    uint32_t blockBytes;
    uint32_t bitsPerPixel;
  } cases[] = {
      {FourCc("DXT1"), "DXT1", 8, 0},
      {FourCc("DXT2"), "DXT2", 16, 0},
      {FourCc("DXT3"), "DXT3", 16, 0},
      {FourCc("DXT4"), "DXT4", 16, 0},
      {FourCc("DXT5"), "DXT5", 16, 0},
      {FourCc("ATI1"), "ATI1", 8, 0},
      {FourCc("ATI2"), "ATI2", 16, 0},
      {FourCc("BC4U"), "BC4U", 8, 0},
      {FourCc("BC4S"), "BC4S", 8, 0},
      {FourCc("BC5U"), "BC5U", 16, 0},
      {FourCc("BC5S"), "BC5S", 16, 0},
      {FourCc("RGBG"), "RGBG", 0, 0},
      {FourCc("a b~"), "a b~", 0, 0},
      {113, "113", 0, 64},
      {36, "36", 0, 64},
      {111, "111", 0, 16},
      {116, "116", 0, 128},
      {0, "0", 0, 0},
      {200, "200", 0, 0},
      {0x00000100, "0x00000100", 0, 0},
      {FourCc("DX\x01Z"), "0x5a015844", 0, 0},
      {FourCc("\xFF\xFF\xFF\xFF"), "0xffffffff", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Header header;
    header.fourCc = c.fourCc;
    const DdsFacts facts = FactsOf(header);
    EXPECT_EQ(facts.format, c.format);
    EXPECT_EQ(facts.blockBytes, c.blockBytes);
    EXPECT_EQ(facts.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(facts.dataOffset, 128u);
  }
}

// One header is changed step by step, so flags set early stay on for the later checks.
TEST(DdsFactsTest, ReadsSizeMipCountCubeAndVolumeAsTheFlagsSay) {
  Header header;
  header.width = 512;
  header.height = 256;
  header.mipCount = 10;
  EXPECT_EQ(FactsOf(header).mipmaps, 1u);  // a count without its flag
  header.flags |= kHasMipCount;
  DdsFacts facts = FactsOf(header);
  EXPECT_EQ(facts.width, 512u);
  EXPECT_EQ(facts.height, 256u);
  EXPECT_EQ(facts.mipmaps, 10u);
  EXPECT_EQ(facts.depth, 1u);
  EXPECT_FALSE(facts.cube);
  EXPECT_EQ(facts.images, 1u);
  // The flag is still set, so this checks the count of 0 by itself.
  header.mipCount = 0;
  EXPECT_EQ(FactsOf(header).mipmaps, 1u);

  header.caps2 = kCubemap | kAllFaces;
  facts = FactsOf(header);
  EXPECT_TRUE(facts.cube);
  EXPECT_EQ(facts.images, 6u);
  header.caps2 = kCubemap | 0x0400 | 0x1000 | 0x4000;  // three faces
  EXPECT_EQ(FactsOf(header).images, 3u);
  // The cube flag alone stands for all six faces.
  header.caps2 = kCubemap;
  EXPECT_EQ(FactsOf(header).images, 6u);
  header.caps2 = kAllFaces;  // faces without the cube flag
  EXPECT_FALSE(FactsOf(header).cube);

  header.caps2 = 0x200000;  // a volume
  header.depth = 8;
  EXPECT_EQ(FactsOf(header).depth, 1u);  // a depth without its flag
  // The flag decides and not the volume bit in caps2, which was already set for the check before.
  header.flags |= kHasDepth;
  EXPECT_EQ(FactsOf(header).depth, 8u);
}

// 115 is the last number with a name and 116 the first without. 0 and 103 have names but no
// layout.
TEST(DdsFactsTest, NamesTheDxgiFormatOfADx10Header) {
  const struct {
    uint32_t dxgiFormat;
    const char* format;
    uint32_t blockBytes;
    uint32_t bitsPerPixel;
  } cases[] = {
      {98, "BC7_UNORM", 16, 0},      {71, "BC1_UNORM", 8, 0},
      {72, "BC1_UNORM_SRGB", 8, 0},  {80, "BC4_UNORM", 8, 0},
      {95, "BC6H_UF16", 16, 0},      {28, "R8G8B8A8_UNORM", 0, 32},
      {87, "B8G8R8A8_UNORM", 0, 32}, {2, "R32G32B32A32_FLOAT", 0, 128},
      {61, "R8_UNORM", 0, 8},        {0, "UNKNOWN", 0, 0},
      {103, "NV12", 0, 0},           {115, "B4G4R4A4_UNORM", 0, 16},
      {116, "DXGI_116", 0, 0},       {0xFFFFFFFF, "DXGI_4294967295", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Header header;
    header.dx10 = true;
    header.dxgiFormat = c.dxgiFormat;
    const DdsFacts facts = FactsOf(header);
    EXPECT_EQ(facts.format, c.format);
    EXPECT_EQ(facts.blockBytes, c.blockBytes);
    EXPECT_EQ(facts.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(facts.dataOffset, 148u);
    EXPECT_EQ(facts.images, 1u);
  }

  // A cube array by the extension's flag, six faces per element.
  Header header;
  header.dx10 = true;
  header.dxgiFormat = 98;
  header.miscFlag = 0x4;
  // Three elements of six faces make 18 images, though caps2 says nothing of a cube.
  header.arraySize = 3;
  DdsFacts facts = FactsOf(header);
  EXPECT_TRUE(facts.cube);
  EXPECT_EQ(facts.images, 18u);
  // The depth counts for a volume alone.
  header.miscFlag = 0;
  // An array size of 0 has to count as one image, or no level could be placed.
  header.arraySize = 0;
  header.flags |= kHasDepth;
  header.depth = 4;
  facts = FactsOf(header);
  EXPECT_EQ(facts.images, 1u);
  EXPECT_EQ(facts.depth, 1u);
  // The same header keeps its depth of 4 once the extension calls it a volume; before, the
  // extension put it back to 1.
  header.dimension = 4;
  EXPECT_EQ(FactsOf(header).depth, 4u);
}

TEST(DdsFactsTest, NamesAnImageGivenByMasks) {
  // The last row has the masks of R5G6B5 but no flag for RGB, luminance or alpha, so it must get
  // the spelled-out name. The row before it shows that masks in an unlisted order are not matched
  // loosely.
  const struct {
    uint32_t pixelFlags;
    uint32_t bits;
    uint32_t masks[4];
    const char* format;
  } cases[] = {
      {kRgb | kAlphaPixels, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "A8R8G8B8"},
      {kRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}, "X8R8G8B8"},
      // An alpha mask counts only where a flag says there is alpha.
      {kRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "X8R8G8B8"},
      {kRgb | kAlphaPixels, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, "A8B8G8R8"},
      {kRgb, 32, {0xFF, 0xFF00, 0xFF0000, 0}, "X8B8G8R8"},
      {kRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}, "R8G8B8"},
      {kRgb, 16, {0xF800, 0x07E0, 0x001F, 0}, "R5G6B5"},
      {kRgb | kAlphaPixels, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, "A1R5G5B5"},
      {kRgb | kAlphaPixels, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, "A4R4G4B4"},
      {kLuminance, 8, {0xFF, 0, 0, 0}, "L8"},
      {kLuminance | kAlphaPixels, 16, {0xFF, 0, 0, 0xFF00}, "A8L8"},
      {kAlphaOnly, 8, {0, 0, 0, 0xFF}, "A8"},
      // The same masks under another bit count, or another class.
      {kRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}, "X8R8G8B8"},
      {kRgb, 24, {0xFF, 0xFF00, 0xFF0000, 0}, "RGB24:000000ff,0000ff00,00ff0000,00000000"},
      {kRgb, 8, {0xFF, 0, 0, 0}, "RGB8:000000ff,00000000,00000000,00000000"},
      {kRgb | kAlphaPixels,
       32,
       {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
       "RGB32:ff000000,00ff0000,0000ff00,000000ff"},
      {0, 16, {0xF800, 0x07E0, 0x001F, 0}, "RGB16:0000f800,000007e0,0000001f,00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Header header;
    header.pixelFlags = c.pixelFlags;
    header.fourCc = FourCc("DXT5");  // no FourCC flag: not looked at
    header.bits = c.bits;
    for (int i = 0; i < 4; ++i) header.masks[i] = c.masks[i];
    const DdsFacts facts = FactsOf(header);
    EXPECT_EQ(facts.format, c.format);
    EXPECT_EQ(facts.blockBytes, 0u);
    // The bit count is passed on even where the masks have no usual name, so such images can still
    // be laid out.
    EXPECT_EQ(facts.bitsPerPixel, c.bits);
  }
}

// Takes the size apart from the bytes, as ReadDdsFacts does. Searching backwards from position 0
// can match only at the start, so the message must begin with the common text.
void ExpectNoHeader(const std::vector<uint8_t>& bytes, size_t size) {
  Result<DdsFacts> facts = ReadDdsFacts(bytes.data(), size);
  EXPECT_FALSE(facts.ok());
  EXPECT_TRUE(facts.status().IsCorruption());
  EXPECT_EQ(facts.status().message().rfind("no valid DDS header", 0), 0u)
      << facts.status().message();
}

TEST(DdsFactsTest, ADamagedHeaderIsNoHeader) {
  Header wrongMagic;
  wrongMagic.magic = "DDS_";
  Header headerSize;
  headerSize.headerSize = 128;
  Header pixelFormatSize;
  pixelFormatSize.pixelFormatSize = 24;
  // Each header has one wrong field and its full length, so a failure cannot come from the length
  // check.
  for (const Header& header : {wrongMagic, headerSize, pixelFormatSize}) {
    const std::vector<uint8_t> bytes = DdsBytes(header);
    ExpectNoHeader(bytes, bytes.size());
  }
}

// Every cut of a header fails, and only the bytes before the cut are read:
// the sanitizer build would tell a read past them.
TEST(DdsFactsTest, AHeaderCutAtAnyOffsetIsNoHeader) {
  for (bool dx10 : {false, true}) {
    SCOPED_TRACE(dx10 ? "DX10" : "FourCC");
    Header header;
    header.dx10 = dx10;
    // Makes the whole image longer than its header, so that the second read below is given an
    // image size that would be enough.
    header.pixelBytes = 8;
    const std::vector<uint8_t> bytes = DdsBytes(header);
    const size_t headerEnd = dx10 ? 148 : 128;
    // With DX10 the cuts from 128 to 147 leave the plain header whole and end inside the
    // extension, which has a length check of its own.
    for (size_t size = 0; size < headerEnd; ++size) {
      SCOPED_TRACE(size);
      // A copy of exactly this size puts the cut at the end of the vector's elements, instead of
      // leaving the remaining header bytes behind it.
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
      ExpectNoHeader(cut, cut.size());
      // Also when the rest of the image is said to be elsewhere.
      Result<DdsFacts> facts = ReadDdsFacts(cut.data(), cut.size(), bytes.size());
      EXPECT_FALSE(facts.ok());
    }
    // Exactly the header is enough: it reads well and leaves no bytes for pixels.
    Result<DdsFacts> facts = ReadDdsFacts(bytes.data(), headerEnd);
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts.value().dataSize, 0u);
  }
}

TEST(DdsFactsTest, TheHeadOfAnImageTellsTheSizeOfItsPixels) {
  Header header;
  header.dx10 = true;
  header.pixelBytes = 1000;
  const std::vector<uint8_t> bytes = DdsBytes(header);
  // Only the first 148 of 1148 bytes are handed over, so the size of the pixels must come from the
  // image size: 1148 - 148 = 1000.
  Result<DdsFacts> facts = ReadDdsFacts(bytes.data(), kDdsLongestHeader, bytes.size());
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts.value().dataOffset, 148u);
  EXPECT_EQ(facts.value().dataSize, 1000u);
}

// One level to ask for, by level and image, and the place and sides it should have. The fields are
// filled by position, so their order matters to the lists below.
struct LevelCase {
  uint32_t level;
  uint32_t image;
  uint64_t offset;
  uint64_t size;
  uint32_t width;
  uint32_t height;
  uint32_t depth;
};

void ExpectLevels(const DdsFacts& facts, const std::vector<LevelCase>& cases) {
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " of image " + std::to_string(c.image));
    Result<DdsLevel> level = MipLevelLayout(facts, c.level, c.image);
    // A failure here leaves only this helper: the remaining cases of the list are skipped, and the
    // calling test goes on.
    ASSERT_TRUE(level.ok()) << level.status().message();
    EXPECT_EQ(level.value().offset, c.offset);
    EXPECT_EQ(level.value().size, c.size);
    EXPECT_EQ(level.value().width, c.width);
    EXPECT_EQ(level.value().height, c.height);
    EXPECT_EQ(level.value().depth, c.depth);
  }
}

TEST(MipLevelLayoutTest, PlacesTheLevelsOfBlocksAndOfRows) {
  Header blocks;  // 8 × 4 in blocks of 8 bytes: 16, 8, 8, 8
  blocks.width = 8;
  blocks.height = 4;
  blocks.flags |= kHasMipCount;
  blocks.mipCount = 4;
  blocks.pixelBytes = 40;
  // The 4 × 2 level and the smaller ones each still fill one block of 8 bytes, so the offsets go
  // 128, 144, 152, 160 and the data ends after 40 bytes.
  ExpectLevels(FactsOf(blocks), {{0, 0, 128, 16, 8, 4, 1},
                                 {1, 0, 144, 8, 4, 2, 1},
                                 {2, 0, 152, 8, 2, 1, 1},
                                 {3, 0, 160, 8, 1, 1, 1}});

  Header rows;  // 3 × 2 of 24 bits: rows of 9 bytes, then one pixel
  rows.width = 3;
  rows.height = 2;
  rows.flags |= kHasMipCount;
  rows.mipCount = 2;
  rows.pixelFlags = kRgb;
  rows.bits = 24;
  rows.masks[0] = 0xFF0000;
  rows.masks[1] = 0xFF00;
  rows.masks[2] = 0xFF;
  rows.pixelBytes = 21;
  // Level 0 takes 2 rows of 9 bytes, so level 1 begins at 128 + 18 = 146 and its single pixel
  // takes 3 bytes.
  ExpectLevels(FactsOf(rows), {{0, 0, 128, 18, 3, 2, 1}, {1, 0, 146, 3, 1, 1, 1}});

  Header cube;  // six faces of one 16-byte block, behind a DX10 header
  cube.dx10 = true;
  cube.dxgiFormat = 77;
  cube.miscFlag = 0x4;
  cube.pixelBytes = 96;
  // The last face lies behind five faces of 16 bytes: 148 + 80 = 228.
  ExpectLevels(FactsOf(cube), {{0, 0, 148, 16, 4, 4, 1}, {0, 5, 228, 16, 4, 4, 1}});

  Header volume;  // 4 × 4 × 4 of 8 bits, then 2 × 2 × 2
  volume.flags |= kHasMipCount | kHasDepth;
  volume.mipCount = 2;
  volume.depth = 4;
  volume.pixelFlags = kLuminance;
  volume.bits = 8;
  volume.masks[0] = 0xFF;
  volume.pixelBytes = 72;
  // The depth halves along with the other sides, so the second level takes 2 × 2 × 2 = 8 bytes,
  // not 16.
  ExpectLevels(FactsOf(volume), {{0, 0, 128, 64, 4, 4, 4}, {1, 0, 192, 8, 2, 2, 2}});
}

TEST(MipLevelLayoutTest, RefusesLevelsItCannotPlaceOrThatRunPastTheBytes) {
  Header header;
  header.width = 8;
  header.height = 4;
  header.flags |= kHasMipCount;
  header.mipCount = 4;
  // Level 2 ends at byte 160 of 167 and is placed; level 3 would end at 168.
  header.pixelBytes = 39;  // one byte short of the last level
  DdsFacts facts = FactsOf(header);
  EXPECT_TRUE(MipLevelLayout(facts, 2).ok());
  EXPECT_TRUE(MipLevelLayout(facts, 3).status().IsCorruption());
  // Asking for what the header does not declare is Invalid, while a declared level that the bytes
  // do not hold is Corruption.
  EXPECT_EQ(MipLevelLayout(facts, 4).status().code(), Status::Code::kInvalid);
  EXPECT_EQ(MipLevelLayout(facts, 0, 1).status().code(), Status::Code::kInvalid);

  header.fourCc = FourCc("YUY2");  // layout not known
  EXPECT_EQ(MipLevelLayout(FactsOf(header), 0).status().code(), Status::Code::kInvalid);
  header.fourCc = FourCc("DXT1");
  header.width = 0;
  EXPECT_EQ(MipLevelLayout(FactsOf(header), 0).status().code(), Status::Code::kInvalid);

  // Sizes beyond 64 bits and counts of billions are refused, at once.
  Header huge;
  huge.dx10 = true;
  huge.dxgiFormat = 2;  // 128 bits a pixel
  huge.width = 0xFFFFFFFF;
  huge.height = 0xFFFFFFFF;
  huge.flags |= kHasMipCount | kHasDepth;
  huge.mipCount = 0xFFFFFFFF;
  huge.depth = 0xFFFFFFFF;
  huge.dimension = 4;
  huge.arraySize = 0xFFFFFFFF;
  // Reading succeeds even with these values; only the placing of a level refuses them.
  facts = FactsOf(huge);
  // A row alone takes about 2^36 bytes, and times a height of nearly 2^32 this no longer fits in
  // 64 bits.
  EXPECT_TRUE(MipLevelLayout(facts, 0).status().IsCorruption());
  // Both numbers are the last ones the header allows, so the call gets past the range check and
  // fails on the sizes.
  EXPECT_TRUE(MipLevelLayout(facts, 0xFFFFFFFE, 0xFFFFFFFE).status().IsCorruption());
  Header tiny;  // a single block and four billion levels of it
  tiny.width = 1;
  tiny.height = 1;
  tiny.flags |= kHasMipCount;
  tiny.mipCount = 0xFFFFFFFF;
  tiny.pixelBytes = 64;
  facts = FactsOf(tiny);
  // The 64 bytes hold eight levels of one 8-byte block, and level 7, the last of them, begins 7 ×
  // 8 = 56 bytes in. The billions of levels declared behind it do not get in its way.
  ExpectLevels(facts, {{7, 0, 128 + 56, 8, 1, 1, 1}});
  EXPECT_TRUE(MipLevelLayout(facts, 8).status().IsCorruption());
  // The offset, about 34 billion, fits in 64 bits but lies far past the end. The sum behind it
  // takes 32 steps and one multiplication, so the test stays quick.
  EXPECT_TRUE(MipLevelLayout(facts, 0xFFFFFFFE).status().IsCorruption());
}

}  // namespace
}  // namespace morvane
