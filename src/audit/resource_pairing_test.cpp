#include "audit/resource_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/resource_types.h"

namespace morvane {
namespace {

// Resources of one type, named by the letters of `names` ('.' for none).
std::vector<ResourceFacts> Resources(const std::string& names) {
  std::vector<ResourceFacts> resources;
  for (char name : names) {
    ResourceFacts facts;
    facts.registryIndex = LookupType("XML");
    if (name != '.') facts.name = std::string(1, name);
    resources.push_back(facts);
  }
  return resources;
}

// The pairing as text: "a>b" per pair ("a>b*" when moved), then the
// removed and added places.
std::string Describe(const Pairing& pairing) {
  std::string text;
  for (const ResourcePair& pair : pairing.pairs) {
    text += std::to_string(pair.a) + ">" + std::to_string(pair.b) + (pair.moved ? "* " : " ");
  }
  text += "-";
  for (size_t a : pairing.removed) text += " " + std::to_string(a);
  text += " +";
  for (size_t b : pairing.added) text += " " + std::to_string(b);
  return text;
}

TEST(ResourcePairingTest, PairsByNameInOrderAndMarksOnlyWhatLeftTheOrder) {
  const struct {
    const char* a;
    const char* b;
    const char* pairing;
  } cases[] = {
      {"abc", "abc", "0>0 1>1 2>2 - +"},
      {"abc", "xabc", "0>1 1>2 2>3 - + 0"},  // an insertion moves nothing
      {"abc", "ac", "0>0 2>1 - 1 +"},        // nor does a removal
      {"abc", "bca", "0>2* 1>0 2>1 - +"},    // one moved to the end
      {"abcde", "aedcb", "0>0 1>4* 2>3* 3>2* 4>1 - +"},
      {"aab", "ab", "0>0 2>1 - 1 +"},  // duplicates pair first with first
      {"ab", "aab", "0>0 1>2 - + 1"},
      {"..a", "a.", "0>1* 2>0 - 1 +"},  // no name is one name of its own
      {"", "ab", "- + 0 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(PairResources(Resources(c.a), Resources(c.b))), c.pairing)
        << c.a << " / " << c.b;
  }
}

TEST(ResourcePairingTest, TheTypeIsPartOfTheKey) {
  std::vector<ResourceFacts> a = Resources("a");
  std::vector<ResourceFacts> b = Resources("a");
  b[0].registryIndex = LookupType("Table");
  EXPECT_EQ(Describe(PairResources(a, b)), "- 0 + 0");
}

}  // namespace
}  // namespace morvane
