/*
 * Checks the printed XML in three ways: against text written out by hand, names kept in place
 * against the same names copied, and, where MORVANE_TINYXML_ORACLE is defined, against what
 * TinyXML prints for the same tree. WrittenText takes resources through a builder and a file and
 * reads the bytes back; the first and last tests share it. The middle one compares two builders
 * through PrintEntries and needs no file.
 */
#include "descriptor/descriptor_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

#ifdef MORVANE_TINYXML_ORACLE
#include <tinyxml.h>
#endif

namespace morvane {
namespace {

using morvane_test::TempDir;

// Spelled out here instead of taken from kXmlDeclaration, so that a change to that constant makes
// the tests fail. The line feed belongs to it: the root starts on the next line.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

struct Resource {
  const char* type;
  const char* name;
  // In the order of kDescriptorFigureNames, since PrintEntry pairs figure and name by index.
  uint32_t memory[4];
};

// The descriptor text for `resources`, as WriteDescriptor prints it.
std::string WrittenText(const TempDir& dir, const std::vector<Resource>& resources) {
  std::string path = dir / "descriptor.xml";
  DescriptorBuilder descriptor;
  for (const Resource& r : resources) {
    EXPECT_TRUE(descriptor.AddResourceInfo(r.type, r.name, r.memory).ok());
  }
  FileWriter file = std::move(FileWriter::Create(SystemFileSystem(), path.c_str())).value();
  EXPECT_TRUE(file.is_open());
  EXPECT_TRUE(descriptor.WriteDescriptor(&file).ok());
  EXPECT_TRUE(file.Close().ok());
  return morvane_test::ReadFile(path);
}

TEST(DescriptorBuilderTest, WrittenText) {
  TempDir dir;
  // Without resources WriteDescriptor takes a branch of its own and prints one empty root element,
  // not an opening and a closing tag.
  EXPECT_EQ(WrittenText(dir, {}), std::string(kDeclaration) + "<xml />\n");
  // The first name holds &, < and >, which must come out as references. The figures include both
  // ends of the range: 4294967295 would print as -1 if it were taken as signed.
  std::string text = WrittenText(dir, {{"Texture", "A&B <C>", {0, 4294967295u, 7, 10}},
                                       {"Script", "not available", {1, 2, 3, 4}}});
  EXPECT_EQ(text, std::string(kDeclaration) +
                      "<xml>\n"
                      "    <ResourceInfo>\n"
                      "        <CustomDebugInfo />\n"
                      "        <TypeName>Texture</TypeName>\n"
                      "        <SourceDataDescription>A&amp;B &lt;C&gt;</SourceDataDescription>\n"
                      "        <SlotRamRequired __type=\"int\">0</SlotRamRequired>\n"
                      "        <SlotVramRequired __type=\"int\">4294967295</SlotVramRequired>\n"
                      "        <OtherRamRequired __type=\"int\">7</OtherRamRequired>\n"
                      "        <OtherVramRequired __type=\"int\">10</OtherVramRequired>\n"
                      "    </ResourceInfo>\n"
                      "    <ResourceInfo>\n"
                      "        <CustomDebugInfo />\n"
                      "        <TypeName>Script</TypeName>\n"
                      "        <SourceDataDescription>not available</SourceDataDescription>\n"
                      "        <SlotRamRequired __type=\"int\">1</SlotRamRequired>\n"
                      "        <SlotVramRequired __type=\"int\">2</SlotVramRequired>\n"
                      "        <OtherRamRequired __type=\"int\">3</OtherRamRequired>\n"
                      "        <OtherVramRequired __type=\"int\">4</OtherVramRequired>\n"
                      "    </ResourceInfo>\n"
                      "</xml>\n");
}

// A name kept in the text that holds it is printed in its place among
// the names copied, as a copy of it would be.
TEST(DescriptorBuilderTest, KeptNamesArePrintedInTheirPlace) {
  const std::string longName(100 * 1024, 'n');
  const uint32_t memory[4] = {1, 2, 3, 4};
  std::string kept;
  {
    // The x in front makes the name start one byte into the held text. A builder that printed from
    // the start of the keeper, not from the pointer it was given, would print the x too.
    auto holder = std::make_shared<const std::string>("x" + longName);
    DescriptorBuilder descriptor;
    EXPECT_TRUE(descriptor.AddResourceInfo("Table", holder->c_str() + 1, memory, holder).ok());
    // Entries 0 and 2 are kept, 1 and 3 copied. The block holds only b and c, so printing a kept
    // name must leave the walk's place in the block where it is.
    EXPECT_TRUE(descriptor.AddResourceInfo("Table", "b", memory).ok());
    EXPECT_TRUE(descriptor.AddResourceInfo("Table", holder->c_str() + 1, memory, holder).ok());
    holder.reset();  // the builder keeps it
    EXPECT_TRUE(descriptor.AddResourceInfo("Table", "c", memory).ok());
    EXPECT_TRUE(descriptor.PrintEntries(&kept).ok());
  }
  DescriptorBuilder copied;
  for (const char* name : {longName.c_str(), "b", longName.c_str(), "c"}) {
    EXPECT_TRUE(copied.AddResourceInfo("Table", name, memory).ok());
  }
  std::string expected;
  EXPECT_TRUE(copied.PrintEntries(&expected).ok());
  EXPECT_EQ(kept, expected);
}

#ifdef MORVANE_TINYXML_ORACLE
// The text the XML printer gives for a whole document of these resources.
std::string PrintedDocument(const TempDir& dir, const std::vector<Resource>& resources) {
  TiXmlDocument document;
  // LinkEndChild takes ownership of the node it is given, so each node is made with new and goes
  // when the document does.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
  TiXmlElement* root = new TiXmlElement("xml");
  document.LinkEndChild(root);
  const char* figures[4] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                            "OtherVramRequired"};
  for (const Resource& r : resources) {
    TiXmlElement* entry = new TiXmlElement("ResourceInfo");
    root->LinkEndChild(entry);
    entry->LinkEndChild(new TiXmlElement("CustomDebugInfo"));
    for (auto [name, text] : {std::pair{"TypeName", r.type}, {"SourceDataDescription", r.name}}) {
      TiXmlElement* element = new TiXmlElement(name);
      element->LinkEndChild(new TiXmlText(text));
      entry->LinkEndChild(element);
    }
    for (int i = 0; i < 4; ++i) {
      TiXmlElement* element = new TiXmlElement(figures[i]);
      element->SetAttribute("__type", "int");
      element->LinkEndChild(new TiXmlText(std::to_string(r.memory[i]).c_str()));
      entry->LinkEndChild(element);
    }
  }
  std::string path = dir / "printed.xml";
  // Binary mode keeps the line ends as printed on platforms that would translate them. The file is
  // closed before it is read back, so that no buffered text is left out.
  FILE* file = fopen(path.c_str(), "wb");
  document.SaveFile(file);
  fclose(file);
  return morvane_test::ReadFile(path);
}

// The descriptor is kept as text while it is created; it must be the very
// text that printing the whole document would give.
TEST(DescriptorBuilderTest, CreatedTextIsThePrintedDocument) {
  TempDir dir;
  // Covers no resource at all, an empty name, a figure at the 32-bit limit, and names with markup
  // characters, quotes, a tab, a line end, text that already looks like a reference, UTF-8 bytes
  // beyond ASCII and runs of blanks.
  const std::vector<std::vector<Resource>> cases = {
      {},
      {{"Texture", "tex.dds", {0, 0, 0, 0}}},
      {{"XML", "", {1, 2, 3, 4294967295u}},
       {"Script", "a & b <c> \"d\" 'e'", {0, 0, 0, 0}},
       {"Sound", "tab\there\nline &#x41; \xC3\xA9", {7, 0, 0, 0}},
       {"Table", "  spaced   out  ", {0, 0, 0, 0}}},
  };
  for (const auto& resources : cases) {
    EXPECT_EQ(WrittenText(dir, resources), PrintedDocument(dir, resources));
  }
}
#endif  // MORVANE_TINYXML_ORACLE

}  // namespace
}  // namespace morvane
