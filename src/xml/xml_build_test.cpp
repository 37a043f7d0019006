/*
 * Pins the printer's output byte by byte, since other readers depend on its exact form. The first
 * test runs a table of texts through AppendEscaped in both ways of printing blanks; the second
 * builds a small document line by line and compares it whole, together with the declaration line.
 */
#include "xml/xml_build.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

struct EscapeCase {
  // A std::string, because one case holds a zero byte, which would end a plain character array
  // early.
  std::string text;
  const char* asTheyAre;
  const char* safeFromCondensing;  // nullptr: as asTheyAre
};

TEST(AppendEscapedTest, EscapesMarkupControlBytesAndBlanksAtRisk) {
  // clang-format off
  const EscapeCase cases[] = {
      {"", "", nullptr},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", nullptr},
      {"&#x41;&#65;&amp;", "&amp;#x41;&amp;#65;&amp;amp;", nullptr},
      {std::string("\0\x01\t\n\r\x1f", 6), "&#x00;&#x01;&#x09;&#x0A;&#x0D;&#x1F;", nullptr},
      {"\x7f\x80\xff\xc3\xa9", "\x7f\x80\xff\xc3\xa9", nullptr},
      {"a b c", "a b c", nullptr},
      {" a", " a", "&#x20;a"},
      {"a ", "a ", "a&#x20;"},
      {"a  b", "a  b", "a&#x20;&#x20;b"},
      {"a   b c", "a   b c", "a&#x20;&#x20;&#x20;b c"},
      {" ", " ", "&#x20;"},
      {"   ", "   ", "&#x20;&#x20;&#x20;"},
      {"  a b  ", "  a b  ", "&#x20;&#x20;a b&#x20;&#x20;"},
      // Only blanks are at risk: other white space is a reference anyway.
      {"\ta\t", "&#x09;a&#x09;", nullptr},
      {"a \tb", "a &#x09;b", nullptr},
  };
  // clang-format on
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The string starts out filled, so a routine that overwrote it instead of appending would fail
    // here.
    std::string plain = "kept";
    AppendEscaped(c.text, Blanks::kAsTheyAre, &plain);
    EXPECT_EQ(plain, std::string("kept") + c.asTheyAre);
    std::string safe;
    AppendEscaped(c.text, Blanks::kSafeFromCondensing, &safe);
    // Most cases print alike both ways; a nullptr falls back to the plain expectation, so a second
    // text stands only where blanks become references.
    EXPECT_EQ(safe, c.safeFromCondensing != nullptr ? c.safeFromCondensing : c.asTheyAre);
  }
}

TEST(AppendElementTest, OneLinePerElementAtItsDepth) {
  std::string out;
  AppendStartTag(0, "StreamMap", &out);
  AppendStartTag(1, "Resource", &out);
  AppendEmptyElement(2, "CustomDebugInfo", &out);
  AppendTextElement(2, "Name", " a<b ", Blanks::kSafeFromCondensing, &out);
  AppendTextElement(2, "Empty", "", Blanks::kAsTheyAre, &out);
  // Depth 3 directly under a depth 1 element: the indentation follows the argument alone, 3 times
  // 4 spaces, and not the nesting of the calls before it.
  AppendTextElement(3, "Figure", "12", Blanks::kAsTheyAre, &out, "__type=\"int\"");
  AppendEndTag(1, "Resource", &out);
  AppendEndTag(0, "StreamMap", &out);
  EXPECT_EQ(out,
            "<StreamMap>\n"
            "    <Resource>\n"
            "        <CustomDebugInfo />\n"
            "        <Name>&#x20;a&lt;b&#x20;</Name>\n"
            "        <Empty></Empty>\n"
            "            <Figure __type=\"int\">12</Figure>\n"
            "    </Resource>\n"
            "</StreamMap>\n");
  EXPECT_EQ(kXmlDeclaration, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n");
}

}  // namespace
}  // namespace morvane
