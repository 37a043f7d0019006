/*
 * Checks ParseExtractionRequest on bodies it accepts and on bodies it refuses. The refusals
 * compare the whole message, so a change of wording in the parser has to be made here too.
 */
#include "view/extraction_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/resource_types.h"

namespace morvane {
namespace {

TEST(ExtractionRequestTest, ReadsEachFieldAsTyped) {
  // With nine resources, 8 is the highest number allowed. The folder contains an equals sign and a
  // space, and both must come through.
  Result<ExtractionRequest> read = ParseExtractionRequest(
      "folder=out/a=b c\ntype=Texture\ntype=Mipmap\npattern=**.dds\npattern=a|b\n"
      "numbers=0-2,5,7-8\n",
      9);
  ASSERT_TRUE(read.ok()) << read.status().message();
  ExtractionRequest request = read.value();
  EXPECT_EQ(request.folder, "out/a=b c");
  EXPECT_EQ(request.types, (std::vector<uint32_t>{LookupType("Texture"), LookupType("Mipmap")}));
  EXPECT_EQ(request.patterns, (std::vector<std::string>{"**.dds", "a|b"}));
  EXPECT_EQ(request.numbers, (std::vector<uint32_t>{0, 1, 2, 5, 7, 8}));

  // The folder alone: every resource, no line end needed.
  read = ParseExtractionRequest("folder=x", 0);
  // An archive of no resources is fine as long as no numbers are given.
  ASSERT_TRUE(read.ok());
  request = read.value();
  EXPECT_EQ(request.folder, "x");
  EXPECT_TRUE(request.types.empty() && request.patterns.empty() && request.numbers.empty());
}

TEST(ExtractionRequestTest, RefusesWhatItCannotReadWithWhy) {
  const std::string numbersWhy = "The numbers must ascend and name resources of the archive.";
  struct Case {
    std::string body;
    std::string why;
  };
  // Each body has one fault. The zero-byte case passes its length, 11, because a plain literal
  // would end at that byte. "4-2" runs backwards, "-1" has nothing before its dash, and 1234567890
  // has ten digits, one more than the parser takes.
  const Case cases[] = {
      {"", "Type the folder to extract into."},
      {"folder=\n", "Type the folder to extract into."},
      {"type=Texture\n", "Type the folder to extract into."},
      {"folder=x\ntype=Nothing\n", "Unknown resource type Nothing!"},
      {"folder=x\ncolour=red\n", "Unknown field \"colour\"."},
      {"folder=x\nnumbers\n", "Unreadable line \"numbers\"."},
      {std::string("folder=x\0y\n", 11), "Unreadable line \"folder=x\"."},
      {"folder=x\nnumbers=\n", numbersWhy},
      {"folder=x\nnumbers=3,2\n", numbersWhy},
      {"folder=x\nnumbers=1,1\n", numbersWhy},
      {"folder=x\nnumbers=0-3,3\n", numbersWhy},
      {"folder=x\nnumbers=4-2\n", numbersWhy},
      {"folder=x\nnumbers=0-10\n", numbersWhy},  // beyond the 10 resources
      {"folder=x\nnumbers=1,,2\n", numbersWhy},
      {"folder=x\nnumbers=-1\n", numbersWhy},
      {"folder=x\nnumbers=1234567890\n", numbersWhy},
      {"folder=x\nnumbers=1\nnumbers=2\n", "Unknown field \"numbers\"."},
  };
  for (const Case& c : cases) {
    // Parsed for ten resources, #0 to #9, so "0-10" goes one too far.
    Status refused = ParseExtractionRequest(c.body, 10).status();
    EXPECT_FALSE(refused.ok()) << c.body;
    EXPECT_EQ(refused.message(), c.why) << c.body;
  }
}

}  // namespace
}  // namespace morvane
