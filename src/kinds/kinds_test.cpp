#include "kinds/kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "format/resource_types.h"
#include "kinds/payload_layout.h"
#include "support/memory_stream.h"
#include "support/sds_builder.h"

namespace {

using morvane::KindOf;
using morvane::PayloadLayout;
using morvane::PayloadReader;
using morvane_test::Bytes;
using morvane_test::MemoryStream;

PayloadLayout LayoutOf(uint32_t registryIndex, const Bytes& payload) {
  MemoryStream stream(payload);
  PayloadReader reader(&stream, static_cast<uint32_t>(payload.size()));
  return morvane::ReadPayloadLayout(registryIndex, &reader);
}

// `u -w` puts the head a kind makes in front of a new file and reads it
// back with the kind's layout reader the next time: the two must agree on
// the stored name and where the head ends, or the edited archive loses
// its name or its data.
TEST(KindsTest, TheHeadMadeForANewFileReadsBackWithItsStoredName) {
  int kindsWithHeads = 0;
  for (uint32_t type = 0; type < morvane::kResourceTypeCount; ++type) {
    morvane::HeadMaker make = KindOf(type).edit.headFor;
    if (make == nullptr) continue;
    ++kindsWithHeads;
    std::string head = make("sounds/bank one", 5);
    Bytes payload(head.begin(), head.end());
    payload.insert(payload.end(), 5, 0xAB);
    PayloadLayout layout = LayoutOf(type, payload);
    EXPECT_TRUE(layout.hasStoredName) << type;
    EXPECT_TRUE(layout.known) << type;
    EXPECT_EQ(layout.storedName, "sounds/bank one") << type;
    EXPECT_EQ(layout.headEnd, head.size()) << type;
  }
  EXPECT_EQ(kindsWithHeads, 3);  // sound, audio sectors, memory file
}

// A kind whose layout keeps a stored name gets a head in front of a new
// file only through its head maker: without one the new payload would have
// no head at all.
TEST(KindsTest, EveryKindThatKeepsAStoredNameMakesAHeadForANewFile) {
  const Bytes zeros(64, 0);
  for (uint32_t type = 0; type < morvane::kResourceTypeCount; ++type) {
    if (!LayoutOf(type, zeros).hasStoredName) continue;
    EXPECT_NE(KindOf(type).edit.headFor, nullptr) << type;
  }
}

// The stream map reads which records name each of their files from the
// registry, below the kinds; the kinds must say the same of every type.
TEST(KindsTest, TheRegistryAndTheKindsAgreeOnWhichRecordsNameEachFile) {
  for (uint32_t type = 0; type < morvane::kResourceTypeCount; ++type) {
    EXPECT_EQ(KindOf(type).mapRecord == morvane::MapRecord::kEachFile,
              morvane::ResourceTypeRegistry[type].namesEachFile)
        << morvane::ResourceTypeRegistry[type].name;
  }
}

}  // namespace
