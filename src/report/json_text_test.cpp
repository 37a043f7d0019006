/*
 * Compares the JSON text helpers with exact expected output, first on single strings and values,
 * then on whole objects. The string cases run the escaping and the UTF-8 check on the same bytes,
 * so a disagreement between the two shows up. The object tests build one line through the writer,
 * finish it and only then compare the string.
 */
#include "report/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

std::string JsonString(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes);
  return out;
}

// A macro, not a constant, so that the compiler can join it to the string literals beside it.
#define REPLACEMENT "\xEF\xBF\xBD"

struct StringCase {
  const char* what;
  // A std::string, so that a case can hold zero bytes when built with an explicit length.
  std::string bytes;
  std::string json;
  bool valid;  // well-formed UTF-8
};

// In the three-byte overlong case, E0 needs a second byte of at least A0. The 80 does not fit, so
// E0 is replaced alone, and 80 and AF, which begin no character, are replaced one by one: three
// replacements in all.
TEST(JsonStringTest, EscapesWhatJsonNeedsAndReplacesIllFormedUtf8) {
  const StringCase cases[] = {
      {"empty", "", "\"\"", true},
      {"plain", "textures\\city a.dds", "\"textures\\\\city a.dds\"", true},
      {"quotes", "say \"hi\"", "\"say \\\"hi\\\"\"", true},
      {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", true},
      {"other controls", std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\"", true},
      {"delete and slash pass", "\x7f/", "\"\x7f/\"", true},
      {"valid UTF-8 passes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"", true},
      {"line and paragraph separators", "a\xE2\x80\xA8z\xE2\x80\xA9", "\"a\\u2028z\\u2029\"", true},
      // One replacement per maximal ill-formed part.
      {"overlong two bytes", "\xC0\xAF", "\"" REPLACEMENT REPLACEMENT "\"", false},
      {"overlong three bytes", "\xE0\x80\xAF", "\"" REPLACEMENT REPLACEMENT REPLACEMENT "\"",
       false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF",
       "\"" REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT "\"", false},
      {"surrogate", "\xED\xA0\x80", "\"" REPLACEMENT REPLACEMENT REPLACEMENT "\"", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       "\"" REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT "\"", false},
      {"cut at the end", "a\xF0\x9F\x98", "\"a" REPLACEMENT "\"", false},
      {"cut before ASCII", "\xE2\x82\"x", "\"" REPLACEMENT "\\\"x\"", false},
      {"lone continuation", "\x80\xBF", "\"" REPLACEMENT REPLACEMENT "\"", false},
      {"FE and FF", "\xFE\xFF", "\"" REPLACEMENT REPLACEMENT "\"", false},
      {"F5", "\xF5\x80", "\"" REPLACEMENT REPLACEMENT "\"", false},
      {"cut then valid", "\xC3\xC3\xA9", "\"" REPLACEMENT "\xC3\xA9\"", false},
  };
  for (const StringCase& c : cases) {
    // Names the case in a failure message, as all cases share the same two checks.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonString(c.bytes), c.json);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

TEST(JsonTextTest, WritesHexNumbersBooleansAndNull) {
  // The length is given because the first byte is zero, which would otherwise end the literal. The
  // last two bytes are a space and `z`, 20 and 7a.
  EXPECT_EQ(HexText(std::string("\x00\x1f\xAB\xff z", 6)), "001fabff207a");
  EXPECT_EQ(HexText(""), "");
  // The text already there must survive, as these functions append.
  std::string out = "x";
  AppendJsonNumber(out, 0);
  out += ',';
  AppendJsonNumber(out, 1234567890);
  out += ',';
  // The longest number there is, filling the digit buffer completely.
  AppendJsonNumber(out, UINT64_MAX);
  out += ',';
  AppendJsonBool(out, true);
  out += ',';
  AppendJsonBool(out, false);
  out += ',';
  AppendJsonNull(out);
  EXPECT_EQ(out, "x0,1234567890,18446744073709551615,true,false,null");
}

TEST(JsonObjectWriterTest, WritesMembersInOrderWithNestedObjectsAndArrays) {
  // The writer must leave earlier text in place and begin its object behind it.
  std::string out = "kept:";
  JsonObjectWriter line(out);
  line.Number("index", 7);
  line.String("type", "Script");
  line.Name("name", "scripts\\city");
  line.Null("stored");
  line.BeginObject("figures");
  line.Number("SlotRamRequired", 1);
  line.Number("OtherVramRequired", 4294967295u);
  line.EndObject();
  // Reuses the level that `figures` has just left with members in it. The array must start without
  // a comma and take its values without keys, so both bits of the level have to be set anew.
  line.BeginArray("files");
  line.BeginObject();
  line.Name("name", "main.lua");
  line.Bool("ok", true);
  line.EndObject();
  // A second element gets its comma from the array's level, while its own level starts empty and
  // gives `{}`.
  line.BeginObject();
  line.EndObject();
  line.EndArray();
  line.BeginArray("empty");
  line.EndArray();
  line.BeginArray("values");
  line.String("a\"b");
  line.Number(3);
  line.EndArray();
  line.Bool("cube", false);
  line.Finish();
  EXPECT_EQ(out,
            "kept:{\"index\":7,\"type\":\"Script\",\"name\":\"scripts\\\\city\",\"stored\":null,"
            "\"figures\":{\"SlotRamRequired\":1,\"OtherVramRequired\":4294967295},"
            "\"files\":[{\"name\":\"main.lua\",\"ok\":true},{}],\"empty\":[],"
            "\"values\":[\"a\\\"b\",3],\"cube\":false}");
}

// FF is replaced in the readable text, while the hexadecimal field keeps all three bytes, 61ff0a,
// with the line feed unescaped. The second name is valid, so it gets no such field, and its comma
// shows that the extra field counts as a member.
TEST(JsonObjectWriterTest, NamesThatAreNotUtf8CarryTheirBytesBesideThem) {
  std::string out;
  JsonObjectWriter line(out);
  line.Name("name", "a\xFF\n");
  line.Name("stored", "\xC3\xA9");
  line.Finish();
  EXPECT_EQ(out,
            "{\"name\":\"a" REPLACEMENT "\\n\",\"name_hex\":\"61ff0a\",\"stored\":\"\xC3\xA9\"}");
}

TEST(JsonObjectWriterTest, FinishClosesWhatIsStillOpen) {
  std::string out;
  JsonObjectWriter line(out);
  line.BeginArray("files");
  line.BeginObject();
  line.Number("size", 2);
  // Three levels are open here: the inner object, the array and the outermost object, closed in
  // that order as `}]}`.
  line.Finish();
  EXPECT_EQ(out, "{\"files\":[{\"size\":2}]}");

  // With no members, the constructor's opening brace and the closing one from `Finish` are all
  // that is written.
  std::string empty;
  JsonObjectWriter nothing(empty);
  nothing.Finish();
  EXPECT_EQ(empty, "{}");
}

}  // namespace
}  // namespace morvane
