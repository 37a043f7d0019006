#include "xml/xml_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/xml_parse.h"

namespace morvane {
namespace {

XmlDepth Measure(const std::string& text, uint32_t maxDepth) {
  std::string padded = text + std::string(kXmlParseSlack, '\0');
  return MeasureXmlDepth(padded.c_str(), maxDepth);
}

// The walk finds the element levels that the parser makes, neither more
// (tags that are no elements to the parser) nor fewer (end tags that are
// none to it).
TEST(XmlShapeTest, MeasuresTheNestingThatTheParserMakes) {
  const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const struct {
    const char* label;
    std::string text;
    uint32_t deepest;  // the smallest bound that the text stays within
    unsigned row;      // where a bound one below is passed
  } cases[] = {
      {"three levels", "<a><b><c/></b></a>", 3, 1},
      {"the line of the deepest element", "<a>\n<b>\n\n<c/></b></a>", 3, 4},
      {"siblings", "<a><b/><b></b><b>x</b></a>", 2, 1},
      {"tags in a comment", "<a><!-- <b><c> --></a>", 1, 1},
      {"tags in CDATA", "<a><![CDATA[<b><c>]]></a>", 1, 1},
      {"tags in attribute values", "<a x='<b>' y=\"<c>\"/>", 1, 1},
      {"tags in a declaration", "<a><?xml version='<b>'?></a>", 1, 1},
      // End tags that the parser does not see as such.
      {"an end tag in a comment", "<a><!--</a>--><b/></a>", 2, 1},
      {"an end tag in CDATA", "<a><![CDATA[</a>]]><b/></a>", 2, 1},
      {"an end tag in an attribute value", "<a x='</a>'><b/></a>", 2, 1},
      {"an empty-element end in text", "<a>/><b/></a>", 2, 1},
      {"an end tag in a numeric entity", "<a>&#</a>#1;<b/></a>", 2, 1},
      {"an end tag in a hexadecimal entity", "<a>&#x</a>x1;<b/></a>", 2, 1},
      // In UTF-8 a lead byte takes the bytes behind it, a '<' too.
      {"an end tag behind a UTF-8 lead byte", kUtf8 + "<a>\xC3</a><b/></a>", 2, 1},
      {"an end tag behind a byte in another encoding",
       "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xC3</a><b/>", 1, 1},
      {"a byte-order mark makes UTF-8", "\xEF\xBB\xBF<a>\xC3</a><b/></a>", 2, 1},
      // Where the parser stops with an error, nothing behind counts.
      {"after a wrong end tag", "<a></b><c><c><c/></c></c>", 1, 1},
      {"after text outside the root", "x<a><b/></a>", 0, 0},
      {"after an unterminated comment", "<a><!-- <b>", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    XmlDepth within = Measure(c.text, c.deepest);
    EXPECT_TRUE(within.withinBound);
    EXPECT_EQ(within.row, 0u);
    if (c.deepest == 0) continue;
    XmlDepth passed = Measure(c.text, c.deepest - 1);
    EXPECT_FALSE(passed.withinBound);
    EXPECT_EQ(passed.row, c.row);
  }
}

TEST(XmlShapeTest, AnElementOfTooManyAttributesIsRefused) {
  auto element = [](int attributes) {
    std::string text = "<a>\n<b";
    for (int i = 0; i < attributes; ++i) text += " x" + std::to_string(i) + "=''";
    return text + "/></a>";
  };
  XmlDepth within = Measure(element(kMaxXmlAttributes), kMaxXmlDepth);
  EXPECT_TRUE(within.withinBound);
  XmlDepth refused = Measure(element(kMaxXmlAttributes + 1), kMaxXmlDepth);
  EXPECT_FALSE(refused.withinBound);
  EXPECT_STREQ(refused.reason, kXmlTooManyAttributes);
  EXPECT_EQ(refused.row, 2u);
  EXPECT_STREQ(Measure("<a><b/></a>", 1).reason, kXmlTooDeep);
}

TEST(XmlShapeTest, DeepNestingIsMeasuredWithoutRecursion) {
  const int kLevels = 300000;
  std::string text;
  for (int i = 0; i < kLevels; ++i) text += "<d>";
  EXPECT_TRUE(Measure(text, kLevels).withinBound);
  EXPECT_FALSE(Measure(text, kMaxXmlDepth).withinBound);
}

// Every '<' may begin a node and end a text, every '=' may make an
// attribute, wherever they stand; the count is the same in any pieces.
TEST(XmlShapeTest, TheNodeCeilingCountsEveryAngleAndEqualsSign) {
  const std::string text = "<a b='1'>t<!-- <c d=e> --></a>";
  XmlNodeCeiling whole;
  whole.Add(text.data(), text.size());
  EXPECT_EQ(whole.nodes(), 2u * 4 + 2 + 1);
  XmlNodeCeiling pieces;
  for (char c : text) pieces.Add(&c, 1);
  EXPECT_EQ(pieces.nodes(), whole.nodes());
  EXPECT_EQ(XmlNodeCeiling().nodes(), 1u);
}

}  // namespace
}  // namespace morvane
