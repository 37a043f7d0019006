// The bytes of the stream map and of the descriptor as extraction and
// creation print them, pinned for names that need escaping.
#include "resources/stream_map_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "descriptor/descriptor_builder.h"
#include "platform/file.h"
#include "support/memory_file.h"

namespace morvane {
namespace {

// One map record as PrintedMap feeds it to the writer: the type goes to StartRecord, then every
// value, then every script. A record here therefore cannot put a value behind a Script element.
struct Record {
  std::string type;
  std::vector<std::pair<std::string, std::string>> values;   // element, text
  std::vector<std::pair<std::string, std::string>> scripts;  // name, path
};

// Copies by range, not as a C string, so each byte arrives unchanged, names that are not valid
// UTF-8 included.
std::string Text(const morvane_test::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The map of `records`, written through the writer into a file in memory.
std::string PrintedMap(const std::vector<Record>& records) {
  // The FileWriter owns the memory file; this bare pointer only looks into it and is good while
  // `file` lives, so the bytes are copied out before the return.
  auto* memory = new morvane_test::MemoryWritableFile();
  FileWriter file{std::unique_ptr<WritableFile>(memory)};
  StreamMapWriter map(&file);
  for (const Record& record : records) {
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(map.StartRecord(record.type.c_str()).ok());
    for (const auto& value : record.values) {
      EXPECT_TRUE(map.AddValue(value.first.c_str(), value.second.c_str()).ok());
    }
    for (const auto& script : record.scripts) {
      EXPECT_TRUE(map.AddScript(script.first.c_str(), script.second.c_str()).ok());
    }
  }
  EXPECT_TRUE(map.Finish().ok());
  // Finish hands the text to the FileWriter, which may still buffer it; the bytes are complete in
  // memory only after the flush.
  EXPECT_TRUE(file.Flush().ok());
  return Text(memory->bytes());
}

// One descriptor entry; `memory` holds its figures in printed order: SlotRam, SlotVram, OtherRam,
// OtherVram.
struct Entry {
  std::string type;
  std::string name;
  uint32_t memory[4];
};

std::string PrintedDescriptor(const std::vector<Entry>& entries) {
  DescriptorBuilder descriptor;
  for (const Entry& entry : entries) {
    EXPECT_TRUE(
        descriptor.AddResourceInfo(entry.type.c_str(), entry.name.c_str(), entry.memory).ok());
  }
  auto* memory = new morvane_test::MemoryWritableFile();
  FileWriter file{std::unique_ptr<WritableFile>(memory)};
  EXPECT_TRUE(descriptor.WriteDescriptor(&file).ok());
  // Read without a flush, unlike the map: the comparisons also need WriteDescriptor itself to have
  // brought every byte to the file.
  return Text(memory->bytes());
}

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

// The expected text of one entry. `name` is pasted in as it stands, so callers pass it already
// escaped; of the four figures only the last can differ from 0.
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

// Uses the escaped `name` twice, since the cases give the same text as Name and as Path.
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

// `name` is the raw input, the other two its expected escaped forms. They differ only where the
// map protects blanks.
struct NameCase {
  const char* name;
  const char* inDescriptor;
  const char* inMap;
};

// Sends each name through both printers. Markup characters become named entities and control bytes
// below 0x20 two-digit uppercase references, while 0x7F and bytes above it pass unchanged, valid
// UTF-8 or not. In the map, a single blank between other characters stays, but one at either end
// or beside another blank becomes a reference: "a  b" gives "a&#x20;&#x20;b", as both blanks have
// a blank neighbour.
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
      // The map keeps its blanks from a reader that condenses white space.
      {"a b", "a b", "a b"},
      {" lead", " lead", "&#x20;lead"},
      {"trail ", "trail ", "trail&#x20;"},
      {"a  b", "a  b", "a&#x20;&#x20;b"},
      {" ", " ", "&#x20;"},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    // All cases share the same two checks, so the trace tells which name failed.
    SCOPED_TRACE(c.name);
    // The inner parentheses build a std::string first; two character arrays cannot be added to
    // each other.
    EXPECT_EQ(PrintedDescriptor({{"XML", c.name, {0, 0, 0, 0}}}),
              kDeclaration + ("<xml>\n" + DescriptorEntry("XML", c.inDescriptor) + "</xml>\n"));
    EXPECT_EQ(PrintedMap({{"XML", {{"Name", c.name}, {"Path", c.name}}, {}}}),
              kDeclaration + ("<StreamMap>\n" + MapRecord(c.inMap) + "</StreamMap>\n"));
  }
}

TEST(PrintedDocumentsTest, LayOutEveryLevel) {
  // A root without children is one self-closing tag, whereas an empty value keeps both its tags,
  // as <Name></Name> below.
  EXPECT_EQ(PrintedDescriptor({}), std::string(kDeclaration) + "<xml />\n");
  EXPECT_EQ(PrintedMap({}), std::string(kDeclaration) + "<StreamMap />\n");
  // Distinct figures tie each one to its element. 4294967295 is the largest uint32_t and would
  // come out as -1 if printed as signed, whatever the "int" attribute says.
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
  // Covers a record with nested scripts, one of them with empty texts, then a record of the same
  // type without any, which must show no Script element.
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

// Script hashes inside their Script element, the Types element after the
// last record, and a map of nothing but Types.
TEST(PrintedDocumentsTest, PutHashesInTheirScriptAndTypesLast) {
  auto printed = [](bool withRecord) {
    auto* memory = new morvane_test::MemoryWritableFile();
    FileWriter file{std::unique_ptr<WritableFile>(memory)};
    StreamMapWriter map(&file);
    if (withRecord) {
      EXPECT_TRUE(map.StartRecord("Script").ok());
      EXPECT_TRUE(
          map.AddScript("s/a.lua", "a.lua", "0123ABCD00000000FFFFFFFF00000010", "CBF43926").ok());
      // Without hash and crc right after a script with both: nothing of the first may carry over.
      EXPECT_TRUE(map.AddScript("s/b.lua", "b.lua").ok());
    }
    // With a record open, AddTypes must first print its end; without one, it must print the
    // declaration and the root's start itself.
    EXPECT_TRUE(map.AddTypes({"Cutscene", "Script"}).ok());
    EXPECT_TRUE(map.Finish().ok());
    EXPECT_TRUE(file.Flush().ok());
    return Text(memory->bytes());
  };
  // Includes the root's end, as nothing may follow Types.
  const std::string types =
      "    <Types>\n"
      "        <Type>Cutscene</Type>\n"
      "        <Type>Script</Type>\n"
      "    </Types>\n"
      "</StreamMap>\n";
  EXPECT_EQ(printed(true), std::string(kDeclaration) +
                               "<StreamMap>\n"
                               "    <Resource>\n"
                               "        <Type>Script</Type>\n"
                               "        <Script>\n"
                               "            <Name>s/a.lua</Name>\n"
                               "            <Path>a.lua</Path>\n"
                               "            <Hash>0123ABCD00000000FFFFFFFF00000010</Hash>\n"
                               "            <Crc>CBF43926</Crc>\n"
                               "        </Script>\n"
                               "        <Script>\n"
                               "            <Name>s/b.lua</Name>\n"
                               "            <Path>b.lua</Path>\n"
                               "        </Script>\n"
                               "    </Resource>\n" +
                               types);
  EXPECT_EQ(printed(false), std::string(kDeclaration) + "<StreamMap>\n" + types);
}

// The records reach the file while the walk goes on, never all at its
// end, and a file that refuses bytes anywhere fails the map.
TEST(StreamMapWriterTest, HandsRecordsOverAsItGoes) {
  auto* memory = new morvane_test::MemoryWritableFile();
  FileWriter file{std::unique_ptr<WritableFile>(memory)};
  StreamMapWriter map(&file);
  std::string expected = kDeclaration + std::string("<StreamMap>\n");
  // The largest gap seen between the text due so far and the bytes that arrived.
  size_t mostPending = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string path = "Table_" + std::to_string(i) + ".bin";
    ASSERT_TRUE(map.StartRecord("Table").ok() && map.AddValue("Path", path.c_str()).ok());
    // Counts the record as ended although its end is printed only by the next StartRecord or
    // Finish, so the gap includes those 16 bytes too.
    expected += "    <Resource>\n        <Type>Table</Type>\n        <Path>" + path +
                "</Path>\n    </Resource>\n";
    // Empties the FileWriter's own buffer, so that the gap measures what the map writer holds
    // back.
    ASSERT_TRUE(file.Flush().ok());
    mostPending = std::max(mostPending, expected.size() - memory->bytes().size());
  }
  // The 5000 records come to about 469,000 bytes, so a writer that kept them all until Finish
  // would far exceed this bound of 81,920.
  EXPECT_LT(mostPending, 80u * 1024);
  EXPECT_TRUE(map.Finish().ok());
  EXPECT_TRUE(file.Flush().ok());
  EXPECT_EQ(Text(memory->bytes()), expected + "</StreamMap>\n");

  // Refusal at the first byte, early in the map, and after more than a thousand records. Each
  // record here takes 58 bytes, 290,000 in all, so every capacity is exceeded.
  for (uint64_t capacity : {0u, 100u, 70000u}) {
    FileWriter refusing(
        std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, capacity)));
    StreamMapWriter small(&refusing);
    // StartRecord must keep succeeding after the file has refused bytes: it reports only lack of
    // memory, and the file's failure is kept for Finish.
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(small.StartRecord("Table").ok());
    EXPECT_FALSE(small.Finish().ok()) << capacity;
  }
}

}  // namespace
}  // namespace morvane
