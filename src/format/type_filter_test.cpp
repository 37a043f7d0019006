/*
 * Runs sequences of include and exclude steps on a fresh filter and compares the complete set of
 * accepted types with the expected one. Comparing whole sets also catches a step that changes a
 * type it was not given.
 */
#include "format/type_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/resource_types.h"

namespace morvane {
namespace {

// Bits 0 to 28, one for each of the 29 types. The filter's own mask starts with all 32 bits set,
// so the three above the registry are left out here.
constexpr uint32_t kAllTypes = (1u << kResourceTypeCount) - 1;

// Bit i set when registry index i is accepted.
uint32_t AcceptedTypes(const TypeFilter& filter) {
  uint32_t accepted = 0;
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    if (filter.TypeAccepted(index)) accepted |= 1u << index;
  }
  return accepted;
}

uint32_t Bit(uint32_t index) { return 1u << index; }

TEST(TypeFilterTest, OnlyTheMaskOfTheLastFilterOptionDecides) {
  struct Step {
    bool include;
    uint32_t index;
  };
  // The options text only labels a failure; the steps beside it are what is run, and the two must
  // be kept in agreement by hand.
  const struct {
    const char* options;
    std::vector<Step> steps;
    uint32_t accepted;
  } cases[] = {
      {"none", {}, kAllTypes},
      {"-fe Sound", {{false, kSoundType}}, kAllTypes & ~Bit(kSoundType)},
      {"-fi Texture", {{true, kTextureType}}, Bit(kTextureType)},
      {"-fi Texture -fi Mipmap",
       {{true, kTextureType}, {true, kMipmapType}},
       Bit(kTextureType) | Bit(kMipmapType)},
      {"-fi Texture -fe Sound",
       {{true, kTextureType}, {false, kSoundType}},
       kAllTypes & ~Bit(kSoundType)},
      {"-fe Sound -fi Texture", {{false, kSoundType}, {true, kTextureType}}, Bit(kTextureType)},
      // Bits set earlier stay in their mask and count again once it is active.
      {"-fi Texture -fe Sound -fi Mipmap",
       {{true, kTextureType}, {false, kSoundType}, {true, kMipmapType}},
       Bit(kTextureType) | Bit(kMipmapType)},
      {"-fe Sound -fi Texture -fe Script",
       {{false, kSoundType}, {true, kTextureType}, {false, kScriptType}},
       kAllTypes & ~Bit(kSoundType) & ~Bit(kScriptType)},
      {"-fe Actors -fe XML", {{false, 0}, {false, 28}}, kAllTypes & ~Bit(0) & ~Bit(28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    TypeFilter filter;
    // Order matters: including Texture and then excluding Sound accepts all but Sound, while the
    // reverse accepts Texture alone.
    for (const Step& step : c.steps) {
      if (step.include) {
        filter.IncludeType(step.index);
      } else {
        filter.ExcludeType(step.index);
      }
    }
    EXPECT_EQ(AcceptedTypes(filter), c.accepted);
  }
}

}  // namespace
}  // namespace morvane
