/*
 * Checks that the opaque header of a texture or mipmap passes through encoding and decoding byte
 * for byte, and that short input is noticed. One field template serves both kinds, its length
 * taken from the head type.
 */
#include "kinds/texture.h"

#include <gtest/gtest.h>

#include "support/payload_heads.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::DecodeBytes;
using morvane_test::EncodeBytes;
using morvane_test::Prefix;
using morvane_test::TexturePayload;

TEST(ImageHeadTest, TheHeaderIsItsBytesAndTheImageFollows) {
  Bytes header = {0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0};
  TextureHead texture;
  std::copy(header.begin(), header.end(), texture.header);
  EXPECT_EQ(EncodeBytes(ImageHeadFields, texture), header);
  auto decoded = DecodeBytes<TextureHead>(ImageHeadFields, TexturePayload(header, Bytes(17, 9)));
  EXPECT_EQ(Bytes(decoded.head.header, decoded.head.header + kTextureHeaderSize), header);
  // The head stores no image size: whatever remains behind the header is the image.
  EXPECT_EQ(decoded.remaining, 17u);
  EXPECT_FALSE(decoded.shortfall);

  // Nine bytes here, so a header length fixed at ten would take the first image byte and leave 6.
  Bytes mipHeader = {2, 0, 0, 0, 2, 0, 2, 0, 1};
  MipmapHead mipmap;
  std::copy(mipHeader.begin(), mipHeader.end(), mipmap.header);
  EXPECT_EQ(EncodeBytes(ImageHeadFields, mipmap), mipHeader);
  auto mip = DecodeBytes<MipmapHead>(ImageHeadFields, TexturePayload(mipHeader, Bytes(7, 9)));
  EXPECT_EQ(Bytes(mip.head.header, mip.head.header + kMipmapHeaderSize), mipHeader);
  EXPECT_EQ(mip.remaining, 7u);
}

TEST(ImageHeadTest, AHeaderCutShortIsReportedAndReadsNoFurther) {
  Bytes header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (size_t cut = 0; cut < header.size(); ++cut) {
    SCOPED_TRACE(cut);
    auto decoded = DecodeBytes<TextureHead>(ImageHeadFields, Prefix(header, cut));
    EXPECT_TRUE(decoded.shortfall);
    // The bytes that did arrive are consumed even though the header is incomplete: a cut at 4
    // consumes 4 and leaves nothing.
    EXPECT_EQ(decoded.consumed, cut);
    EXPECT_EQ(decoded.remaining, 0u);
  }
}

}  // namespace
}  // namespace morvane
