// The bytes of the stream map and of the descriptor as extraction and
// creation print them, pinned for names that need escaping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "descriptor/descriptor.h"
#include "platform/file.h"
#include "resources/stream_map.h"
#include "support/memory_file.h"
#include "xml/xml_build.h"

namespace morvane {
namespace {

struct Record {
  std::string type;
  std::vector<std::pair<std::string, std::string>> values;   // element, text
  std::vector<std::pair<std::string, std::string>> scripts;  // name, path
};

std::string Text(const morvane_test::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string PrintedMap(const std::vector<Record>& records) {
  auto* memory = new morvane_test::MemoryWritableFile();
  File file;
  file.Adopt(std::unique_ptr<WritableFile>(memory));
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
  TiXmlElement* root = new TiXmlElement("StreamMap");
  document.LinkEndChild(root);
  for (const Record& record : records) {
    TiXmlElement* resource = AddResourceElement(root, record.type.c_str());
    for (const auto& value : record.values) {
      AddTextElement(resource, value.first.c_str(), value.second.c_str());
    }
    for (const auto& script : record.scripts) {
      AddScriptElement(resource, script.first.c_str(), script.second.c_str());
    }
  }
  EXPECT_TRUE(SaveXmlFile(document, &file));
  EXPECT_TRUE(file.Flush());
  return Text(memory->bytes());
}

struct Entry {
  std::string type;
  std::string name;
  uint32_t memory[4];
};

std::string PrintedDescriptor(const std::vector<Entry>& entries) {
  ResourceDescriptor descriptor;
  EXPECT_TRUE(descriptor.CreateDescriptor());
  for (const Entry& entry : entries) {
    EXPECT_TRUE(descriptor.AddResourceInfo(entry.type.c_str(), entry.name.c_str(), entry.memory));
  }
  auto* memory = new morvane_test::MemoryWritableFile();
  File file;
  file.Adopt(std::unique_ptr<WritableFile>(memory));
  EXPECT_TRUE(descriptor.WriteDescriptor(&file));
  return Text(memory->bytes());
}

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

std::string DescriptorEntry(const std::string& type, const std::string& name,
                            const char* lastFigure = "0") {
  return "    <ResourceInfo>\n"
         "        <CustomDebugInfo />\n"
         "        <TypeName>" +
         type +
         "</TypeName>\n"
         "        <SourceDataDescription>" +
         name +
         "</SourceDataDescription>\n"
         "        <SlotRamRequired __type=\"int\">0</SlotRamRequired>\n"
         "        <SlotVramRequired __type=\"int\">0</SlotVramRequired>\n"
         "        <OtherRamRequired __type=\"int\">0</OtherRamRequired>\n"
         "        <OtherVramRequired __type=\"int\">" +
         lastFigure +
         "</OtherVramRequired>\n"
         "    </ResourceInfo>\n";
}

std::string MapRecord(const std::string& name) {
  return "    <Resource>\n"
         "        <Type>XML</Type>\n"
         "        <Name>" +
         name +
         "</Name>\n"
         "        <Path>" +
         name +
         "</Path>\n"
         "    </Resource>\n";
}

struct NameCase {
  const char* name;
  const char* inDescriptor;
  const char* inMap;
};

TEST(PrintedNamesTest, EscapeAsTheFormatFixes) {
  // clang-format off
  const NameCase cases[] = {
      {"plain/name.xml", "plain/name.xml", "plain/name.xml"},
      {"a & b", "a &amp; b", "a &amp; b"},
      {"<tag>]]>", "&lt;tag&gt;]]&gt;", "&lt;tag&gt;]]&gt;"},
      {"say \"hi\" 'x'", "say &quot;hi&quot; &apos;x&apos;", "say &quot;hi&quot; &apos;x&apos;"},
      {"", "", ""},
      {"\t\n\r\x01\x1f", "&#x09;&#x0A;&#x0D;&#x01;&#x1F;", "&#x09;&#x0A;&#x0D;&#x01;&#x1F;"},
      {"\x7f~", "\x7f~", "\x7f~"},
      {"\xff\xfe bad \xc3", "\xff\xfe bad \xc3", "\xff\xfe bad \xc3"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},
      {"&#65;", "&amp;#65;", "&amp;#65;"},
      // A reference in a name is the name's own text, never a character.
      {"&#x41;", "&amp;#x41;", "&amp;#x41;"},
      {"&#x", "&amp;#x", "&amp;#x"},
      {"&#x<b>;", "&amp;#x&lt;b&gt;;", "&amp;#x&lt;b&gt;;"},
      {"&#x41", "&amp;#x41", "&amp;#x41"},
      {"a b", "a b", "a b"},
      {" lead", " lead", " lead"},
      {"trail ", "trail ", "trail "},
      {"a  b", "a  b", "a  b"},
      {" ", " ", " "},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintedDescriptor({{"XML", c.name, {0, 0, 0, 0}}}),
              kDeclaration + ("<xml>\n" + DescriptorEntry("XML", c.inDescriptor) + "</xml>\n"));
    EXPECT_EQ(PrintedMap({{"XML", {{"Name", c.name}, {"Path", c.name}}, {}}}),
              kDeclaration + ("<StreamMap>\n" + MapRecord(c.inMap) + "</StreamMap>\n"));
  }
}

TEST(PrintedDocumentsTest, LayOutEveryLevel) {
  EXPECT_EQ(PrintedDescriptor({}), std::string(kDeclaration) + "<xml />\n");
  EXPECT_EQ(PrintedMap({}), std::string(kDeclaration) + "<StreamMap />\n");
  EXPECT_EQ(
      PrintedDescriptor({{"Texture", "t", {1, 4294967295u, 30, 0}}, {"Script", "s", {0, 0, 0, 7}}}),
      std::string(kDeclaration) +
          "<xml>\n"
          "    <ResourceInfo>\n"
          "        <CustomDebugInfo />\n"
          "        <TypeName>Texture</TypeName>\n"
          "        <SourceDataDescription>t</SourceDataDescription>\n"
          "        <SlotRamRequired __type=\"int\">1</SlotRamRequired>\n"
          "        <SlotVramRequired __type=\"int\">4294967295</SlotVramRequired>\n"
          "        <OtherRamRequired __type=\"int\">30</OtherRamRequired>\n"
          "        <OtherVramRequired __type=\"int\">0</OtherVramRequired>\n"
          "    </ResourceInfo>\n" +
          DescriptorEntry("Script", "s", "7") + "</xml>\n");
  EXPECT_EQ(PrintedMap({{"Script", {{"Path", "dir"}}, {{"a&b.lua", "dir/a.lua"}, {"", ""}}},
                        {"Script", {{"Path", "empty"}}, {}},
                        {"Texture", {{"Path", "t.dds"}, {"Header", "01AB"}}, {}}}),
            std::string(kDeclaration) +
                "<StreamMap>\n"
                "    <Resource>\n"
                "        <Type>Script</Type>\n"
                "        <Path>dir</Path>\n"
                "        <Script>\n"
                "            <Name>a&amp;b.lua</Name>\n"
                "            <Path>dir/a.lua</Path>\n"
                "        </Script>\n"
                "        <Script>\n"
                "            <Name></Name>\n"
                "            <Path></Path>\n"
                "        </Script>\n"
                "    </Resource>\n"
                "    <Resource>\n"
                "        <Type>Script</Type>\n"
                "        <Path>empty</Path>\n"
                "    </Resource>\n"
                "    <Resource>\n"
                "        <Type>Texture</Type>\n"
                "        <Path>t.dds</Path>\n"
                "        <Header>01AB</Header>\n"
                "    </Resource>\n"
                "</StreamMap>\n");
}

}  // namespace
}  // namespace morvane
