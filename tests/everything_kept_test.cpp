// What an archive holds beyond its files comes back from its folder and
// stream map, through the real binary: memory figures, descriptor names
// that differ from the stored ones, a named script directory, script hash
// words, a type table in an order of its own with a type no resource uses,
// and every resource whatever its name. Archives are built byte by byte in
// the form `c -c 0` writes (stored chunks of the tool's size), so that a
// round trip compares with the very bytes it started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/tool_folder_test.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

const char kFailed[] = "Failed to process resource! Created sds is possibly corrupt!\n";

const Bytes kMainLua = ToBytes("print('main')");
const Bytes kUtilLua = ToBytes("return {}");
const Bytes kInitLua = ToBytes("init()");

// Every kind, every entry with figures of its own, the descriptor's names
// apart from the stored ones, a named script directory with hash words on
// two of its three files, and a table that starts with a type no resource
// uses and then goes its own way.
SdsFixture EveryThingArchive() {
  SdsFixture archive;
  archive.writerEnding = true;
  const char* types[] = {"Cutscene", "XML",     "Sound", "Texture",     "Mipmap",
                         "Script",   "MemFile", "Table", "AudioSectors"};
  for (const char* type : types) archive.Type(type);
  archive.Entry(3, RegistryVersion("Texture"),
                TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0}, ToBytes("DDS image")),
                "tex/wall.dds");
  archive.Entry(4, RegistryVersion("Mipmap"),
                TexturePayload({2, 0, 0, 0, 2, 0, 2, 0, 1}, ToBytes("DDS mip")), "tex/wall.dds");
  archive.Entry(2, RegistryVersion("Sound"), SoundPayload("sfx/ambient/wind", Filler(14, 0x11)),
                "wind & rain");
  archive.Entry(8, RegistryVersion("AudioSectors"),
                AudioSectorPayload("streams/harbour_01", Filler(12, 0x22)), "harbour");
  archive.Entry(5, RegistryVersion("Script"),
                ScriptPayload("scripts/city",
                              {{"scripts/city/main.lua", {1, 0xDEADBEEF, 0, 0xFFFFFFFF}, kMainLua},
                               {"scripts/city/util.lua", {0, 0, 0, 0}, kUtilLua},
                               {"scripts/city/init.lua", {0, 0, 7, 0}, kInitLua}}),
                "city <scripts>");
  archive.Entry(6, RegistryVersion("MemFile"),
                MemFilePayload("config/startup.bin", Filler(9, 0x33)), "startup");
  archive.Entry(7, RegistryVersion("Table"), ToBytes("first table"), "tables/one");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<a b=\"1\"/>"));
  archive.Entry(2, RegistryVersion("Sound"), SoundPayload("sfx/door", Filler(3, 0x44)), "sfx/door");
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    uint32_t base = static_cast<uint32_t>(i + 1);
    const uint32_t figures[4] = {base * 4096, base, 0xFFFFFFFF - base, base * 7};
    std::copy(figures, figures + 4, archive.entries[i].memory);
  }
  return archive;
}

// `archive` without the resources of `types` and without their rows.
SdsFixture Without(const SdsFixture& archive, const std::set<std::string>& types) {
  SdsFixture kept = archive;
  kept.types.clear();
  kept.entries.clear();
  kept.names.clear();
  std::vector<uint32_t> ids;
  for (const FixtureType& type : archive.types) {
    ids.push_back(static_cast<uint32_t>(kept.types.size()));
    if (types.count(type.name) == 0) kept.types.push_back(type);
  }
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    if (types.count(archive.types[archive.entries[i].typeId].name) != 0) continue;
    kept.entries.push_back(archive.entries[i]);
    kept.entries.back().typeId = ids[archive.entries[i].typeId];
    kept.names.push_back(archive.names[i]);
  }
  return kept;
}

class EverythingKeptTest : public ToolFolderTest {
 protected:
  // Extracts in.sds with `options` into a fresh out/ and creates new.sds
  // from its map; returns the map.
  std::string RoundTrip(const std::vector<std::string>& options, const std::string& out = "") {
    std::filesystem::remove_all(dir_ / "out");
    std::vector<std::string> args = {"e"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", "out", "in.sds"});
    ExpectRun(args, out, 0);
    ExpectRun({"c", "-c", "0", "-o", "new.sds", "out/Stream.xml"}, "", 0);
    return ReadFile(dir_ / "out/Stream.xml");
  }
};

TEST_F(EverythingKeptTest, AnArchiveOfEveryKindComesBackByteForByte) {
  const SdsFixture archive = EveryThingArchive();
  const std::string original = Text(archive.Build());
  WriteFile(dir_ / "in.sds", original);
  const struct {
    std::vector<std::string> options;
    std::set<std::string> filteredOut;
  } cases[] = {
      {{}, {}},
      {{"-r"}, {}},
      {{"-fe", "Sound", "-fe", "Cutscene"}, {"Sound", "Cutscene"}},
      {{"-fi", "Script", "-fi", "Texture", "-fi", "XML"},
       {"Cutscene", "Sound", "Mipmap", "MemFile", "Table", "AudioSectors"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::string map = RoundTrip(c.options);
    EXPECT_TRUE(
        SameBytes(ReadFile(dir_ / "new.sds"), Text(Without(archive, c.filteredOut).Build())));
    // A second round trip gives the same map again.
    std::filesystem::rename(dir_ / "in.sds", dir_ / "first.sds");
    std::filesystem::rename(dir_ / "new.sds", dir_ / "in.sds");
    EXPECT_EQ(RoundTrip(c.options), map);
    std::filesystem::rename(dir_ / "first.sds", dir_ / "in.sds");
  }
}

// The map of that archive, element by element: each new element only where
// it is needed, in its place.
TEST_F(EverythingKeptTest, TheMapCarriesWhatTheFilesDoNot) {
  WriteFile(dir_ / "in.sds", EveryThingArchive().Build());
  std::string map = RoundTrip({});
  auto figures = [](uint32_t base) {
    return "        <SlotRamRequired>" + std::to_string(base * 4096) +
           "</SlotRamRequired>\n        <SlotVramRequired>" + std::to_string(base) +
           "</SlotVramRequired>\n        <OtherRamRequired>" + std::to_string(0xFFFFFFFF - base) +
           "</OtherRamRequired>\n        <OtherVramRequired>" + std::to_string(base * 7) +
           "</OtherVramRequired>\n";
  };
  char mainCrc[9];
  char initCrc[9];
  snprintf(mainCrc, sizeof(mainCrc), "%08X", ReferenceCrc32(kMainLua));
  snprintf(initCrc, sizeof(initCrc), "%08X", ReferenceCrc32(kInitLua));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<StreamMap>\n"
      "    <Resource>\n        <Type>Texture</Type>\n        <Path>tex/wall.dds</Path>\n"
      "        <Header>01AB0000040004000100</Header>\n" +
      figures(1) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>Mipmap</Type>\n        <Name>tex/wall.dds</Name>\n"
      "        <Path>MIP_tex/wall.dds</Path>\n        <Header>020000000200020001</Header>\n" +
      figures(2) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>Sound</Type>\n        <Name>sfx/ambient/wind</Name>\n"
      "        <Path>wind.fsb</Path>\n"
      "        <SourceDataDescription>wind &amp; rain</SourceDataDescription>\n" +
      figures(3) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>AudioSectors</Type>\n"
      "        <Name>streams/harbour_01</Name>\n        <Path>harbour_01</Path>\n"
      "        <SourceDataDescription>harbour</SourceDataDescription>\n" +
      figures(4) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>Script</Type>\n        <Name>city &lt;scripts&gt;</Name>\n"
      "        <Path>scripts/city</Path>\n"
      "        <Script>\n            <Name>scripts/city/main.lua</Name>\n"
      "            <Path>main.lua</Path>\n"
      "            <Hash>00000001DEADBEEF00000000FFFFFFFF</Hash>\n"
      "            <Crc>" +
      mainCrc +
      "</Crc>\n        </Script>\n"
      "        <Script>\n            <Name>scripts/city/util.lua</Name>\n"
      "            <Path>util.lua</Path>\n        </Script>\n"
      "        <Script>\n            <Name>scripts/city/init.lua</Name>\n"
      "            <Path>init.lua</Path>\n"
      "            <Hash>00000000000000000000000700000000</Hash>\n"
      "            <Crc>" +
      initCrc + "</Crc>\n        </Script>\n" + figures(5) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>MemFile</Type>\n        <Name>config/startup.bin</Name>\n"
      "        <Path>startup.bin</Path>\n"
      "        <SourceDataDescription>startup</SourceDataDescription>\n" +
      figures(6) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>Table</Type>\n        <Name>tables/one</Name>\n"
      "        <Path>Table_0.bin</Path>\n        <Flag>raw</Flag>\n" +
      figures(7) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>XML</Type>\n        <Path>XML_0.bin</Path>\n"
      "        <Flag>raw</Flag>\n" +
      figures(8) +
      "    </Resource>\n"
      "    <Resource>\n        <Type>Sound</Type>\n        <Name>sfx/door</Name>\n"
      "        <Path>door.fsb</Path>\n" +
      figures(9) +
      "    </Resource>\n"
      "    <Types>\n        <Type>Cutscene</Type>\n        <Type>XML</Type>\n"
      "        <Type>Sound</Type>\n        <Type>Texture</Type>\n        <Type>Mipmap</Type>\n"
      "        <Type>Script</Type>\n        <Type>MemFile</Type>\n        <Type>Table</Type>\n"
      "        <Type>AudioSectors</Type>\n    </Types>\n</StreamMap>\n";
  EXPECT_EQ(map, TextFileBytes(expected));
}

// A script file changed between extraction and creation gets zero hash
// words; the unchanged files of its directory keep theirs. A hash written
// without its CRC is kept as it stands; figures edited by hand reach the
// archive.
TEST_F(EverythingKeptTest, AChangedScriptFileGetsZeroHashWords) {
  const SdsFixture archive = EveryThingArchive();
  WriteFile(dir_ / "in.sds", archive.Build());
  ExpectRun({"e", "-o", "out", "in.sds"}, "", 0);
  WriteFile(dir_ / "out/main.lua", "print('changed')");
  WriteFile(dir_ / "out/util.lua", "return {1}");
  std::string map = ReadFile(dir_ / "out/Stream.xml");
  // util.lua had no hash words; give it some by hand, without a CRC.
  const std::string utilPath = "<Path>util.lua</Path>";
  map.insert(map.find(utilPath) + utilPath.size(), "<Hash>0000000a0000000B0000000c0000000D</Hash>");
  const std::string tableFigure = "<SlotRamRequired>" + std::to_string(7 * 4096);
  map.replace(map.find(tableFigure), tableFigure.size(), "<SlotRamRequired>123");
  WriteFile(dir_ / "out/Stream.xml", map);
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "out/Stream.xml"}, "", 0);

  SdsFixture expected = archive;
  expected.entries[4].payload = ScriptPayload(
      "scripts/city", {{"scripts/city/main.lua", {0, 0, 0, 0}, ToBytes("print('changed')")},
                       {"scripts/city/util.lua", {10, 11, 12, 13}, ToBytes("return {1}")},
                       {"scripts/city/init.lua", {0, 0, 7, 0}, kInitLua}});
  expected.entries[6].memory[0] = 123;
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "new.sds"), Text(expected.Build())));
}

// An archive from another writer, its chunks cut and deflated otherwise:
// the created archive has the same type table, the same entries, figures
// included, and the same names and figures in its descriptor; only the
// chunks are the tool's own.
TEST_F(EverythingKeptTest, AnArchiveFromAnotherWriterKeepsTableEntriesAndDescriptor) {
  SdsFixture foreign = EveryThingArchive();
  foreign.writerEnding = false;
  foreign.blockSize = 256;
  foreign.deflate = true;
  WriteFile(dir_ / "in.sds", foreign.Build());
  RoundTrip({});
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "new.sds"), Text(EveryThingArchive().Build())));
}

// Names that cannot be saved as they are: every resource is saved under a
// free name, the map keeps the stored names, and creation gives the
// archive back.
TEST_F(EverythingKeptTest, EveryResourceComesBackWhateverItsName) {
  SdsFixture archive;
  archive.writerEnding = true;
  archive.Type("Texture").Type("Sound").Type("Table");
  const Bytes head = Filler(10, 0x10);
  const char* textures[] = {"a", "a/b", "c/d", "c", "dir/", ".", "Stream.xml/x.dds"};
  for (const char* name : textures) {
    archive.Entry(0, RegistryVersion("Texture"), TexturePayload(head, ToBytes(name)), name);
  }
  archive.Entry(1, RegistryVersion("Sound"), SoundPayload("a/x", ToBytes("bank")), "a/x");
  archive.Entry(2, RegistryVersion("Table"), ToBytes("table"), "plain/t");
  WriteFile(dir_ / "in.sds", archive.Build());
  Write("out/plain", "stood there before");
  ExpectRun({"e", "-o", "out", "in.sds"},
            "Duplicate file name \"a/b\", saved as \"a_1/b\"!\n"
            "Duplicate file name \"c\", saved as \"c_1\"!\n"
            "Duplicate file name \"dir/\", saved as \"dir/_1\"!\n"
            "Duplicate file name \".\", saved as \"_1\"!\n"
            "Duplicate file name \"Stream.xml/x.dds\", saved as \"Stream_1.xml/x.dds\"!\n",
            0);
  FileMap files = FilesIn(dir_ / "out");
  files.erase("Stream.xml");
  EXPECT_EQ(files, (FileMap{{"a", "a"},
                            {"a_1/b", "a/b"},
                            {"c/d", "c/d"},
                            {"c_1", "c"},
                            {"dir/_1", "dir/"},
                            {"_1", "."},
                            {"Stream_1.xml/x.dds", "Stream.xml/x.dds"},
                            {"x.fsb", "bank"},
                            {"Table_0.bin", "table"},
                            {"plain", "stood there before"}}));
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "out/Stream.xml"}, "", 0);
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "new.sds"), Text(archive.Build())));
}

// Parts longer than the file system takes, or pushed past it by a number:
// each is saved cut to fit before its extension, numbered where the cut
// form is taken, the map keeps the stored names, and creation gives every
// resource back.
TEST_F(EverythingKeptTest, NamesTooLongForTheFileSystemComeBackWhole) {
  SdsFixture archive;
  archive.writerEnding = true;
  archive.Type("Texture").Type("Sound");
  const Bytes head = Filler(10, 0x10);
  const std::string a300 = std::string(300, 'a');
  const std::string n254 = std::string(254, 'n');
  const std::string d300 = std::string(300, 'd');
  const std::string textures[] = {
      "long/" + a300 + ".dds",
      "long/" + a300 + "b.dds",  // alike up to the cut
      "long/" + a300 + "c.dds",
      n254,
      n254,
      d300 + "/x.dds",
      d300 + "e/x.dds",
  };
  for (const std::string& name : textures) {
    archive.Entry(0, RegistryVersion("Texture"), TexturePayload(head, ToBytes(name)), name);
  }
  // The longest sound name there is: its file name is two bytes longer.
  const std::string sound = "s/" + std::string(253, 'w');
  archive.Entry(1, RegistryVersion("Sound"), SoundPayload(sound, ToBytes("bank")), sound);
  WriteFile(dir_ / "in.sds", archive.Build());
  const std::string a251 = "long/" + std::string(251, 'a') + ".dds";
  const std::string a249 = "long/" + std::string(249, 'a');
  const std::string d255 = std::string(255, 'd');
  const std::string w251 = std::string(251, 'w') + ".fsb";
  auto saved = [](const std::string& name, const std::string& as) {
    return "Duplicate file name \"" + name + "\", saved as \"" + as + "\"!\n";
  };
  ExpectRun({"e", "-o", "out", "in.sds"},
            saved(textures[0], a251) + saved(textures[1], a249 + "_1.dds") +
                saved(textures[2], a249 + "_2.dds") + saved(n254, std::string(253, 'n') + "_1") +
                saved(textures[5], d255 + "/x.dds") + saved(textures[6], d255 + "/x_1.dds") +
                saved(std::string(253, 'w') + ".fsb", w251),
            0);
  // Each file is read by its name: a walk of the folder would take the
  // classic Windows calls, which stop at 260 characters.
  const FileMap expected = {{a251, textures[0]},
                            {a249 + "_1.dds", textures[1]},
                            {a249 + "_2.dds", textures[2]},
                            {n254, n254},
                            {std::string(253, 'n') + "_1", n254},
                            {d255 + "/x.dds", textures[5]},
                            {d255 + "/x_1.dds", textures[6]},
                            {w251, "bank"}};
  for (const auto& [name, contents] : expected) {
    EXPECT_EQ(ReadFile(dir_ / Native("out/" + name)), contents) << name;
  }
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "out/Stream.xml"}, "", 0);
  EXPECT_EQ(DumpOf("new.sds"), DumpOf("in.sds"));
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "new.sds"), Text(archive.Build())));
}

// Values that are not what the map's elements hold make their record an
// incorrect definition: creation stops with the two messages, status 2,
// and the earlier archive stays as it was.
TEST_F(EverythingKeptTest, BadFiguresHashesAndTypesStopCreation) {
  Write("maps/a.bin", "A");
  Write("maps/main.lua", "main");
  const std::string before =
      "<Resource><Type>XML</Type><Name>a</Name><Path>a.bin</Path></Resource>";
  auto figure = [](const std::string& element, const std::string& value) {
    return "<Resource><Type>Table</Type><Name>t</Name><Path>a.bin</Path><" + element + ">" + value +
           "</" + element + "></Resource>";
  };
  auto script = [](const std::string& children) {
    return "<Resource><Type>Script</Type><Path>scripts/city</Path><Script><Name>main.lua</Name>"
           "<Path>main.lua</Path>" +
           children + "</Script></Resource>";
  };
  const std::string tableRefused =
      "Incorrect resource definition! (Type: 18, Name: t, Path: a.bin)\n";
  const std::string scriptRefused =
      "Incorrect resource definition! (Type: 14, Name: (null), Path: scripts/city)\n";
  const struct {
    std::string record;
    std::string out;
  } cases[] = {
      {figure("SlotRamRequired", "12a"), tableRefused},
      {figure("SlotVramRequired", "-1"), tableRefused},
      {figure("OtherRamRequired", "+5"), tableRefused},
      {figure("OtherVramRequired", "4294967296"), tableRefused},
      {figure("SlotRamRequired", ""), tableRefused},
      {figure("SlotRamRequired", "0x10"), tableRefused},
      {script("<Hash>0123456789ABCDEF0123456789ABCDE</Hash>"), scriptRefused},
      {script("<Hash>0123456789ABCDEF0123456789ABCDEF0</Hash>"), scriptRefused},
      {script("<Hash>0123456789ABCDEF0123456789ABCDEG</Hash>"), scriptRefused},
      {script("<Hash></Hash>"), scriptRefused},
      {script("<Hash>0123456789ABCDEF0123456789ABCDEF</Hash><Crc>1234567</Crc>"), scriptRefused},
      {script("<Crc>123456789</Crc>"), scriptRefused},
      {script("<Crc>1234567Z</Crc>"), scriptRefused},
      {"<Types><Type>Table</Type><Type>texture</Type></Types>", "Unknown resource type texture!\n"},
      {"<Types><Type/></Types>", "Unknown resource type !\n"},
  };
  const std::string earlier = "the archive the game loads";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Write("maps/Stream.xml", "<StreamMap>" + before + c.record + "</StreamMap>");
    Write("new.sds", earlier);
    bool typeRefused = c.out.rfind("Unknown", 0) == 0;
    ExpectRun({"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"},
              typeRefused ? c.out : c.out + kFailed, 2);
    EXPECT_EQ(ReadFile(dir_ / "new.sds"), earlier);
  }
  // Either case of hexadecimal digits, and every figure at its bounds, is taken.
  Write("maps/Stream.xml", "<StreamMap>" + figure("SlotRamRequired", "4294967295") +
                               script("<Hash>abcdef0123456789ABCDEF0123456789</Hash>"
                                      "<Crc>00000000</Crc>") +
                               "</StreamMap>");
  ExpectCreated(
      "maps/Stream.xml", "", 0,
      ExpectedArchive(
          {"Table", "Script"},
          {{"Table", "t", "A", {4294967295u, 0, 0, 0}},
           {"Script", "not available",
            Text(ScriptPayload("scripts/city", {{"main.lua", {0, 0, 0, 0}, ToBytes("main")}}))}}));
}

// Names stored behind 16-bit lengths: creation refuses longer ones rather
// than store them cut short.
TEST_F(EverythingKeptTest, ScriptNamesLongerThanTheirLengthFieldAreRefused) {
  Write("maps/main.lua", "main");
  const std::string longest(65535, 'd');
  auto script = [](const std::string& directory, const std::string& file) {
    return "<StreamMap><Resource><Type>Script</Type><Path>" + directory + "</Path><Script><Name>" +
           file +
           "</Name><Path>main.lua</Path></Script></Resource>"
           "</StreamMap>";
  };
  Write("maps/Stream.xml", script(longest, longest));
  ExpectCreated("maps/Stream.xml", "", 0,
                ExpectedArchive(
                    {"Script"},
                    {{"Script", "not available",
                      Text(ScriptPayload(longest, {{longest, {0, 0, 0, 0}, ToBytes("main")}}))}}));
  Write("new.sds", "earlier");
  Write("maps/Stream.xml", script(longest + "d", "main.lua"));
  ExpectRun(
      {"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"},
      std::string("Script directory names must not be longer than 65535 characters!\n") + kFailed,
      2);
  Write("maps/Stream.xml", script("scripts", longest + "f"));
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"},
            std::string("Script file names must not be longer than 65535 characters!\n") + kFailed,
            2);
  EXPECT_EQ(ReadFile(dir_ / "new.sds"), "earlier");
}

// A record whose file is missing adds no row to the table, so the archive
// goes through a dump and back byte for byte.
TEST_F(EverythingKeptTest, AnArchiveCreatedWithAMissingFileGoesThroughADumpUnchanged) {
  Write("maps/a.bin", "A");
  Write("maps/Stream.xml",
        "<StreamMap><Resource><Type>Cutscene</Type><Path>gone.bin</Path></Resource>"
        "<Resource><Type>XML</Type><Name>a</Name><Path>a.bin</Path>"
        "<SlotRamRequired>5</SlotRamRequired></Resource></StreamMap>");
  ExpectRun({"c", "-c", "0", "-o", "first.sds", "maps/Stream.xml"},
            "Unable to open file \"gone.bin\". Ingoring...\n", 1);
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "first.sds"),
                        ExpectedArchive({"XML"}, {{"XML", "a", "A", {5, 0, 0, 0}}})));
  ExpectRun({"e", "-s", "-o", "x.dump", "first.sds"}, "", 0);
  ExpectRun({"c", "-s", "-c", "0", "-o", "second.sds", "x.dump"}, "", 0);
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "second.sds"), ReadFile(dir_ / "first.sds")));
}

}  // namespace
}  // namespace morvane_test
