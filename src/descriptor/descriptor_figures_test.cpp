#include "descriptor/descriptor_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// The texts found, in entry header order; "-" for a figure not found.
std::vector<std::string> Found(const std::string& entry) {
  std::vector<std::string> texts;
  for (const FigureText& text : FindFigureTexts(entry)) {
    texts.push_back(text.found ? entry.substr(text.start, text.size) : "-");
  }
  return texts;
}

TEST(DescriptorFiguresTest, FindsThePlainTextOfTheFirstElementOfEachFigure) {
  const struct {
    std::string entry;
    std::vector<std::string> texts;
  } cases[] = {
      // As Morvane writes an entry.
      {"<ResourceInfo>\n        <CustomDebugInfo />\n        <TypeName>XML</TypeName>\n"
       "        <SourceDataDescription>a</SourceDataDescription>\n"
       "        <SlotRamRequired __type=\"int\">1</SlotRamRequired>\n"
       "        <SlotVramRequired __type=\"int\">22</SlotVramRequired>\n"
       "        <OtherRamRequired __type=\"int\">333</OtherRamRequired>\n"
       "        <OtherVramRequired __type=\"int\">4294967295</OtherVramRequired>\n"
       "    </ResourceInfo>\n",
       {"1", "22", "333", "4294967295"}},
      // Another order, blanks kept, the first of a name counting.
      {"<ResourceInfo>\r\n  <OtherVramRequired __type='int'> 4 </OtherVramRequired>"
       "<SlotRamRequired>1</SlotRamRequired><SlotRamRequired>9</SlotRamRequired>"
       "<OtherRamRequired>3</OtherRamRequired><SlotVramRequired>2</SlotVramRequired>"
       "</ResourceInfo>",
       {"1", "2", "3", " 4 "}},
      // Not there, empty, a reference, a CDATA section, inside a comment or
      // deeper down.
      {"<ResourceInfo><SlotRamRequired/><SlotVramRequired>&#50;</SlotVramRequired>"
       "<OtherRamRequired><![CDATA[3]]></OtherRamRequired><!-- <OtherVramRequired>4"
       "</OtherVramRequired> --><x><OtherVramRequired>4</OtherVramRequired></x></ResourceInfo>",
       {"-", "-", "-", "-"}},
      // An entry that does not parse.
      {"<ResourceInfo><SlotRamRequired>1</SlotRamRequired><SlotVramRequired>2</Slot",
       {"-", "-", "-", "-"}},
      {"", {"-", "-", "-", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(Found(c.entry), c.texts);
  }
}

}  // namespace
}  // namespace morvane
