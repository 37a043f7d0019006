#include "resources/stream_map_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

// Gives an absent child a text that can be compared and printed; building a std::string from a
// null pointer would be undefined.
std::string OrNone(const char* text) { return text != nullptr ? text : "<none>"; }

// The fields are expected for invalid records too, since Next fills what it reads before it judges
// the record: a Sound without a path is incorrect, yet its type 21 and its name "s" are there.
struct DefinitionCase {
  const char* resource;  // one Resource element
  bool valid;
  uint32_t type;
  const char* path;  // "<none>" when absent
  const char* name;
  const char* header;
  bool raw;
  // Name and path of each entry that survives, in document order.
  std::vector<std::pair<std::string, std::string>> scripts;
};

// Each row is read by a fresh reader as the only record of its map. In the last row the fourth
// Script has Path x, Name b and Name c: the later name replaces the earlier one and the entry
// becomes {"c", "x"}, while the entries with only a name or only a path leave nothing behind.
TEST(StreamMapReaderTest, ReadsEveryChildAsTheFormatSays) {
  // clang-format off
  const DefinitionCase cases[] = {
      {"<Resource><Type>XML</Type><Name>a.xml</Name><Path>XML_0.bin</Path><Flag>raw</Flag>"
       "</Resource>",
       true, 28, "XML_0.bin", "a.xml", "<none>", true, {}},
      {"<Resource><Type>Texture</Type><Path>t.dds</Path><Header>01AB</Header></Resource>", true,
       25, "t.dds", "<none>", "01AB", false, {}},
      // The type name is compared with case; a Type without text changes nothing.
      {"<Resource><Type>texture</Type><Path>t.dds</Path></Resource>", false, kNoType, "t.dds",
       "<none>", "<none>", false, {}},
      {"<Resource><Type>Table</Type><Type/><Path>p</Path></Resource>", true, 24, "p", "<none>",
       "<none>", false, {}},
      {"<Resource><Path>p</Path></Resource>", false, kNoType, "p", "<none>", "<none>", false, {}},
      // Only the exact text "raw" marks a resource raw, and nothing clears it.
      {"<Resource><Type>Table</Type><Path>p</Path><Flag>RAW</Flag><Flag>yes</Flag></Resource>",
       true, 24, "p", "<none>", "<none>", false, {}},
      {"<Resource><Type>Table</Type><Path>p</Path><Flag>raw</Flag><Flag>no</Flag></Resource>",
       true, 24, "p", "<none>", "<none>", true, {}},
      // Every type but Script needs a path; a later child replaces an earlier one, and an
      // empty one takes the value away.
      {"<Resource><Type>Sound</Type><Name>s</Name></Resource>", false, 21, "<none>", "s", "<none>",
       false, {}},
      {"<Resource><Type>Table</Type><Path>first</Path><Path>second</Path></Resource>", true, 24,
       "second", "<none>", "<none>", false, {}},
      {"<Resource><Type>Table</Type><Path>p</Path><Path/></Resource>", false, 24, "<none>",
       "<none>", "<none>", false, {}},
      // Comments, text and unknown elements are passed over.
      {"<Resource><!-- note -->loose text<Other>x</Other><Type>Table</Type><Path>p</Path>"
       "</Resource>",
       true, 24, "p", "<none>", "<none>", false, {}},
      // A Script resource needs no path; incomplete Script elements are dropped.
      {"<Resource><Type>Script</Type>"
       "<Script><Name>scripts/a.lua</Name><Path>a.lua</Path></Script>"
       "<Script><Name>only-name</Name></Script>"
       "<Script><Path>only-path</Path></Script>"
       "<Script><Path>x</Path><Name>b</Name><Name>c</Name></Script></Resource>",
       true, 20, "<none>", "<none>", "<none>", false, {{"scripts/a.lua", "a.lua"}, {"c", "x"}}},
  };
  // clang-format on
  for (const DefinitionCase& c : cases) {
    SCOPED_TRACE(c.resource);
    StreamMapReader reader;
    reader.LoadText(std::string("<StreamMap>") + c.resource + "</StreamMap>");
    ResourceDefinition definition;
    // Stands for an entry left over from an earlier record. Next has to empty the list before it
    // fills it; otherwise every row would show one script too many, and that one with null
    // pointers.
    definition.scripts.emplace_back();
    EXPECT_EQ(reader.Next(&definition),
              c.valid ? StreamMapReader::Step::kRecord : StreamMapReader::Step::kIncorrect);
    EXPECT_EQ(definition.type, c.type);
    EXPECT_EQ(OrNone(definition.path), c.path);
    EXPECT_EQ(OrNone(definition.name), c.name);
    EXPECT_EQ(OrNone(definition.header), c.header);
    EXPECT_EQ(definition.raw(), c.raw);
    std::vector<std::pair<std::string, std::string>> scripts;
    // Both pointers are turned into strings unchecked, which relies on incomplete entries having
    // been dropped.
    for (const ScriptEntry& entry : definition.scripts)
      scripts.emplace_back(entry.name, entry.path);
    EXPECT_EQ(scripts, c.scripts);
  }
}

// The one record of a map holding `resource`: its step and its definition.
StreamMapReader::Step ReadOne(const std::string& resource, ResourceDefinition* definition) {
  // The reader is gone when this returns, yet callers go on to read the texts. That works only
  // because a definition points into its own strings and not into the reader's.
  StreamMapReader reader;
  reader.LoadText("<StreamMap>" + resource + "</StreamMap>");
  return reader.Next(definition);
}

// Memory figures, the descriptor's name and script hashes: well-formed values
// are taken, any other value makes the record incorrect.
TEST(StreamMapReaderTest, KeepsFiguresNamesAndHashesAndRefusesBadOnes) {
  // Covers both ends of the range, 0 and 4294967295, and leading zeros: 007 is taken as 7.
  const std::string figures =
      "<SlotRamRequired>0</SlotRamRequired><SlotVramRequired>4294967295</SlotVramRequired>"
      "<OtherRamRequired>007</OtherRamRequired><OtherVramRequired>12</OtherVramRequired>";
  // Shared by every read in this test on purpose, so that each one also has to clear what the
  // record before it left.
  ResourceDefinition definition;
  ASSERT_EQ(ReadOne("<Resource><Type>Sound</Type><Name>sfx/wind</Name><Path>wind.fsb</Path>"
                    "<SourceDataDescription>wind</SourceDataDescription>" +
                        figures + "</Resource>",
                    &definition),
            StreamMapReader::Step::kRecord);
  EXPECT_STREQ(definition.sourceName, "wind");
  EXPECT_STREQ(definition.name, "sfx/wind");
  EXPECT_EQ(std::vector<uint32_t>(definition.memory, definition.memory + 4),
            (std::vector<uint32_t>{0, 4294967295u, 7, 12}));

  // The hash's 32 digits are cut into four words of eight, the first digit being the highest of
  // its word: "01234567" gives 0x01234567 and "89abcdef" gives 0x89ABCDEF. The value mixes cases
  // because either is accepted.
  ASSERT_EQ(
      ReadOne("<Resource><Type>Script</Type><Name>city</Name><Path>scripts/city</Path>"
              "<Script><Name>a</Name><Path>a</Path><Hash>0123456789abcdefFEDCBA9876543210</Hash>"
              "<Crc>cbf43926</Crc></Script>"
              "<Script><Name>b</Name><Path>b</Path><Hash>00000000000000000000000000000001</Hash>"
              "</Script><Script><Name>c</Name><Path>c</Path></Script></Resource>",
              &definition),
      StreamMapReader::Step::kRecord);
  EXPECT_STREQ(definition.name, "city");
  // The record before had "wind" here and figures that were not zero; this one names neither, so
  // both must be back at their defaults.
  EXPECT_EQ(definition.sourceName, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(definition.memory, definition.memory + 4),
            (std::vector<uint32_t>{0, 0, 0, 0}));
  ASSERT_EQ(definition.scripts.size(), 3u);
  const ScriptEntry& a = definition.scripts[0];
  EXPECT_TRUE(a.hasHash && a.hasCrc);
  EXPECT_EQ(std::vector<uint32_t>(a.hash, a.hash + 4),
            (std::vector<uint32_t>{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210}));
  EXPECT_EQ(a.crc, 0xCBF43926u);
  EXPECT_TRUE(definition.scripts[1].hasHash);
  EXPECT_FALSE(definition.scripts[1].hasCrc);
  // The single 1 at the end of the text lands in the last word, which pins the order of the words.
  EXPECT_EQ(definition.scripts[1].hash[3], 1u);
  EXPECT_FALSE(definition.scripts[2].hasHash || definition.scripts[2].hasCrc);

  // 4294967296 is one more than 32 bits hold, and the twenty nines exceed even 64 bits, so a sum
  // that wraps round unnoticed would be caught. Signs, a fraction, a hexadecimal prefix and an
  // inner blank are refused too, as is an element without text.
  const char* const badFigures[] = {
      "", "x", "12a", "-1", "+1", "1 2", "4294967296", "99999999999999999999", "1.5", "0x10"};
  for (const char* figure : badFigures) {
    for (const char* element : kMemoryFigureElements) {
      SCOPED_TRACE(std::string(element) + " " + figure);
      EXPECT_EQ(ReadOne(std::string("<Resource><Type>Table</Type><Path>p</Path><") + element + ">" +
                            figure + "</" + element + "></Resource>",
                        &definition),
                StreamMapReader::Step::kIncorrect);
      // The bad figure spoils the record, not what was read with it: type and path are still
      // filled in.
      EXPECT_EQ(definition.type, 24u);
      EXPECT_STREQ(definition.path, "p");
    }
  }
  // The hashes are an empty one, one of 31 digits, one of 33, and two of the right length with a G
  // or an x among the digits. The CRCs go the same way: "-1234567" and "1234 567" have eight
  // characters each, so checking the length alone would let them pass.
  const char* const badScripts[] = {
      "<Hash/>",
      "<Hash>0123456789ABCDEF0123456789ABCDE</Hash>",
      "<Hash>0123456789ABCDEF0123456789ABCDEF0</Hash>",
      "<Hash>0123456789ABCDEF0123456789ABCDEG</Hash>",
      "<Hash>0x23456789ABCDEF0123456789ABCDEF</Hash>",
      "<Crc/>",
      "<Crc>1234567</Crc>",
      "<Crc>123456789</Crc>",
      "<Crc>-1234567</Crc>",
      "<Crc>1234 567</Crc>",
  };
  for (const char* bad : badScripts) {
    SCOPED_TRACE(bad);
    // The Script has its name and path, so it is not dropped as incomplete; the bad value makes
    // the whole record incorrect.
    EXPECT_EQ(ReadOne(std::string("<Resource><Type>Script</Type><Path>d</Path><Script>"
                                  "<Name>a</Name><Path>a</Path>") +
                          bad + "</Script></Resource>",
                      &definition),
              StreamMapReader::Step::kIncorrect);
    EXPECT_STREQ(definition.path, "d");
  }
}

// Values longer than a part of the text, read where they stand or
// condensed, each whole until the walk moves on.
TEST(StreamMapReaderTest, LongValuesAreReadWhole) {
  const std::string a(300 * 1024, 'a');
  const std::string b(100 * 1024, 'b');
  StreamMapReader reader;
  reader.LoadText("<StreamMap><Resource><Type>Sound</Type><Name>" + a + "</Name><Path>" + b +
                  "</Path><SourceDataDescription>" + a + "  " + b +
                  "</SourceDataDescription></Resource><Resource><Type>Script</Type><Name>" + b +
                  "&amp;</Name><Script><Name>" + a + "</Name><Path>" + b +
                  "</Path></Script></Resource></StreamMap>");
  ResourceDefinition definition;
  ASSERT_EQ(reader.Next(&definition), StreamMapReader::Step::kRecord);
  EXPECT_EQ(definition.name, a);
  EXPECT_EQ(definition.path, b);
  EXPECT_EQ(definition.sourceName, a + " " + b);
  ASSERT_EQ(reader.Next(&definition), StreamMapReader::Step::kRecord);
  EXPECT_EQ(definition.name, b + "&");
  ASSERT_EQ(definition.scripts.size(), 1u);
  EXPECT_EQ(definition.scripts[0].name, a);
  EXPECT_EQ(definition.scripts[0].path, b);
  EXPECT_EQ(reader.Next(&definition), StreamMapReader::Step::kEnd);
}

// A long value read in place lives in the part its definition keeps, so
// that it outlives the walk's next steps, and a part that holds little
// else keeps it for whoever asks; a value of its own, or one in a part
// that holds much else, has no keeper.
TEST(StreamMapReaderTest, LongValuesLiveWithTheirDefinition) {
  const std::string a(300 * 1024, 'a');
  const std::string b(130 * 1024, 'b');
  StreamMapReader reader;
  reader.LoadText("<StreamMap><Resource><Type>Table</Type><Name>" + b +
                  "</Name><Path>p</Path></Resource><Resource><Type>Table</Type><Name>" + a +
                  "</Name><Path>q</Path></Resource></StreamMap>");
  ResourceDefinition first;
  ASSERT_EQ(reader.Next(&first), StreamMapReader::Step::kRecord);
  EXPECT_EQ(first.name, b);
  EXPECT_EQ(first.KeeperOf(first.name), nullptr);  // its part holds much of `a`
  auto second = std::make_unique<ResourceDefinition>();
  ASSERT_EQ(reader.Next(second.get()), StreamMapReader::Step::kRecord);
  const char* name = second->name;
  std::shared_ptr<const std::string> keeper = second->KeeperOf(name);
  EXPECT_NE(keeper, nullptr);
  EXPECT_EQ(second->KeeperOf(second->path), nullptr);
  EXPECT_EQ(second->KeeperOf("unnamed"), nullptr);
  EXPECT_EQ(first.name, b);  // still there, with its part
  ResourceDefinition end;
  EXPECT_EQ(reader.Next(&end), StreamMapReader::Step::kEnd);
  second.reset();  // the keeper alone holds the name now
  EXPECT_EQ(name, a);
}

TEST(CollectMapTypesTest, ListsTheTypesOfTheTypesElementThenThoseOfWrittenRecords) {
  morvane_test::TempDir dir;
  FileSystem& files = SystemFileSystem();
  for (const char* file : {"a", "b", "c"}) morvane_test::WriteFile(dir / file, file);
  auto record = [](const std::string& type, const std::string& path) {
    return "<Resource><Type>" + type + "</Type><Path>" + path + "</Path></Resource>";
  };
  const struct {
    std::string map;
    std::vector<uint32_t> types;
  } cases[] = {
      {"<StreamMap>" + record("XML", "a") + record("Table", "b") + record("XML", "c") +
           record("Actors", "a") + "</StreamMap>",
       {28, 24, 0}},
      // Records that write nothing add no type: a missing file, a folder, an
      // incorrect record. A Script writes its resource even without files. The last
      // Type of a record counts, as for its builder.
      {"<StreamMap>" + record("XML", "missing") + record("Table", ".") + record("xml", "a") +
           "<Resource><Type>Sound</Type></Resource>"
           "<Resource><Type>Script</Type><Script><Name>x</Name><Path>gone</Path></Script>"
           "</Resource>"
           "<Resource><Type>Mipmap</Type><Type>Texture</Type><Path>a</Path></Resource>"
           "<Other><Type>Sound</Type></Other></StreamMap>",
       {20, 25}},
      // The Types element leads wherever it stands, each name once; a record's type is
      // added only when the element lacks it.
      {"<StreamMap>" + record("XML", "a") + record("Sound", "b") +
           "<Types><Type>Cutscene</Type><Other>Actors</Other><Type>Sound</Type>"
           "<Type>Cutscene</Type></Types>" +
           record("Table", "c") + "</StreamMap>",
       {5, 21, 28, 24}},
      {"<StreamMap><Types><Type>XML</Type></Types><Types><Type>Actors</Type></Types>"
       "</StreamMap>",
       {28, 0}},
      {"<Other><Resource><Type>XML</Type><Path>a</Path></Resource></Other>", {}},
      {"<StreamMap/>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    StreamMapReader reader;
    reader.LoadText(c.map);
    std::vector<uint32_t> types = {99};
    std::optional<std::string> unknown;
    EXPECT_TRUE(CollectMapTypes(files, reader, dir.path(), &types, &unknown).ok());
    EXPECT_FALSE(unknown.has_value());
    EXPECT_EQ(types, c.types);
  }
  const std::pair<const char*, const char*> unknownCases[] = {
      {"<Type>texture</Type>", "texture"},
      {"<Type/>", ""},
      {"<Type>XML</Type><Type>Nope</Type>", "Nope"},
  };
  for (const auto& c : unknownCases) {
    SCOPED_TRACE(c.first);
    StreamMapReader reader;
    reader.LoadText(std::string("<StreamMap><Types>") + c.first + "</Types></StreamMap>");
    std::vector<uint32_t> types;
    std::optional<std::string> unknown;
    EXPECT_TRUE(CollectMapTypes(files, reader, dir.path(), &types, &unknown).ok());
    EXPECT_EQ(unknown, std::optional<std::string>(c.second));
  }
}

TEST(MapSourceBytesTest, SumsTheFilesCreationWillCopy) {
  morvane_test::TempDir dir;
  // The sizes 100, 20, 3 and 7 differ, so that a wrong total hints at which file was missed or
  // counted twice.
  morvane_test::WriteFile(dir / "a.bin", std::string(100, 'a'));
  morvane_test::WriteFile(dir / "s1", std::string(20, 's'));
  morvane_test::WriteFile(dir / "s2", std::string(3, 's'));
  std::filesystem::create_directory(dir / "sub");
  morvane_test::WriteFile(dir / "sub/c", std::string(7, 'c'));
  auto path = [](const std::string& file) { return "<Path>" + file + "</Path>"; };
  auto resource = [&path](const std::string& type, const std::string& file,
                          const std::string& more = "") {
    return "<Resource><Type>" + type + "</Type>" + path(file) + more + "</Resource>";
  };
  auto script = [&path](const std::string& file) {
    return "<Script><Name>x/" + file + "</Name>" + path(file) + "</Script>";
  };
  // A generic file, one named with backslashes, the files of a script (not
  // its directory), a raw script's own file, and records that add nothing:
  // a missing file, a folder, an invalid record, a raw script without a path.
  StreamMapReader document;
  document.LoadText(
      "<StreamMap>" + resource("XML", dir / "a.bin") + resource("XML", dir.path() + "\\sub\\c") +
      resource("Script", dir.path(), script(dir / "s1") + script(dir / "s2")) +
      resource("Script", dir / "a.bin", "<Flag>raw</Flag>") + resource("XML", dir / "missing") +
      resource("XML", dir.path()) + resource("xml", dir / "a.bin") +
      "<Resource><Type>Script</Type><Flag>raw</Flag></Resource></StreamMap>");
  // In map order: a.bin 100, sub/c 7, s1 and s2 20 and 3, then a.bin again 100 as the raw script's
  // own file, 230 in all. A file named by two records counts twice, because it is copied twice.
  EXPECT_EQ(MapSourceBytes(SystemFileSystem(), document, std::string()), 100u + 7 + 20 + 3 + 100);
  // Relative paths start from the map's folder, absolute ones stay.
  StreamMapReader relative;
  relative.LoadText("<StreamMap>" + resource("XML", "a.bin") + resource("XML", "sub\\c") +
                    resource("XML", dir / "a.bin") + "</StreamMap>");
  // The first and the last record reach the same a.bin, once from the folder and once by its full
  // path, which gives 207.
  EXPECT_EQ(MapSourceBytes(SystemFileSystem(), relative, dir.path()), 100u + 7 + 100);
}

}  // namespace
}  // namespace morvane
