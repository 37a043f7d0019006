/*
 * Runs the parser over a table of accepted and refused texts, checking the number for the first
 * and the invalid status for the second.
 */
#include "format/memory_figure.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(MemoryFigureTest, TakesUnsignedThirtyTwoBitDecimalsOnly) {
  const struct {
    // A std::string rather than a char pointer, so the row of "1" and a zero byte keeps both
    // bytes.
    std::string text;
    bool ok;
    // Compared only where ok is true.
    uint32_t value;
  } cases[] = {
      {"0", true, 0},
      {"007", true, 7},
      {"4294967295", true, 4294967295u},
      {"000000000000000000004294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1x", false, 0},
      {"0x10", false, 0},
      {std::string("1\0", 2), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Result<uint32_t> value = ParseMemoryFigure(c.text);
    EXPECT_EQ(value.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(value.value(), c.value);
    } else {
      EXPECT_EQ(value.status().code(), Status::Code::kInvalid);
    }
  }
}

}  // namespace
}  // namespace morvane
