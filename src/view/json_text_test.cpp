/*
 * Runs a table of texts through AppendJsonString and IsValidUtf8, from plain names to malformed
 * sequences, and compares the exact bytes written.
 */
#include "view/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(JsonTextTest, WritesEveryTextAsValidJson) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  const struct {
    // A std::string, not a C string, so that the zero byte inside one case is kept. In the case
    // with \xFF the literal is split, because the b after it would be read as one more hexadecimal
    // digit.
    std::string text;
    bool valid;  // as UTF-8
    std::string json;
  } cases[] = {
      {"", true, "\"\""},
      {"plain/name.dds", true, "\"plain/name.dds\""},
      {"quote \" and \\", true, "\"quote \\\" and \\\\\""},
      {"tab\tline\nzero" + std::string(1, '\0') + "del\x7F", true,
       "\"tab\\u0009line\\u000azero\\u0000del\\u007f\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      // Bytes that start no valid sequence become U+FFFD, one each.
      {"a\xFF"
       "b",
       false, "\"a" + kReplacement + "b\""},
      {"\xC3", false, "\"" + kReplacement + "\""},                     // cut short
      {"\xC0\xAF", false, "\"" + kReplacement + kReplacement + "\""},  // an overlong '/'
      {"\xED\xA0\x80", false,
       "\"" + kReplacement + kReplacement + kReplacement + "\""},  // surrogate
      {"\xF4\x90\x80\x80", false,
       "\"" + kReplacement + kReplacement + kReplacement + kReplacement + "\""},  // past U+10FFFF
      {"\x80x", false, "\"" + kReplacement + "x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    AppendJsonString(&out, c.text);
    EXPECT_EQ(out, c.json);
    // The output has to be valid UTF-8 even where the input is not, since U+FFFD takes the place
    // of the bad bytes.
    EXPECT_TRUE(IsValidUtf8(out));
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace morvane
