#include "resources/stream_map_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

std::string OrNone(const char* text) { return text != nullptr ? text : "<none>"; }

struct DefinitionCase {
  const char* resource;  // one Resource element
  bool valid;
  uint32_t type;
  const char* path;  // "<none>" when absent
  const char* name;
  const char* header;
  bool raw;
  std::vector<std::pair<std::string, std::string>> scripts;
};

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
    definition.scripts.emplace_back();
    EXPECT_EQ(reader.Next(&definition),
              c.valid ? StreamMapReader::Step::kRecord : StreamMapReader::Step::kIncorrect);
    EXPECT_EQ(definition.type, c.type);
    EXPECT_EQ(OrNone(definition.path), c.path);
    EXPECT_EQ(OrNone(definition.name), c.name);
    EXPECT_EQ(OrNone(definition.header), c.header);
    EXPECT_EQ(definition.raw(), c.raw);
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const ScriptEntry& entry : definition.scripts)
      scripts.emplace_back(entry.name, entry.path);
    EXPECT_EQ(scripts, c.scripts);
  }
}

TEST(CollectMapTypesTest, ListsEachTypeOnceInOrderOfFirstAppearance) {
  const std::pair<const char*, std::vector<uint32_t>> cases[] = {
      {"<StreamMap>"
       "<Resource><Type>XML</Type></Resource><Resource><Type>Table</Type></Resource>"
       "<Resource><Type>XML</Type></Resource><Resource><Type>Actors</Type></Resource>"
       "</StreamMap>",
       {28, 24, 0}},
      // Unknown names, Types without text and other elements add nothing; the last Type
      // of a resource counts, as for its builder.
      {"<StreamMap><Resource><Type>Nothing</Type></Resource><Resource><Type/></Resource>"
       "<Other><Type>Sound</Type></Other>"
       "<Resource><Type>Mipmap</Type><Type>Texture</Type></Resource></StreamMap>",
       {25}},
      {"<Other><Resource><Type>XML</Type></Resource></Other>", {}},
      {"<StreamMap/>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    StreamMapReader reader;
    reader.LoadText(c.first);
    std::vector<uint32_t> types;
    EXPECT_TRUE(CollectMapTypes(reader, &types));
    EXPECT_EQ(types, c.second);
  }
}

TEST(MapSourceBytesTest, SumsTheFilesCreationWillCopy) {
  morvane_test::TempDir dir;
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
  EXPECT_EQ(MapSourceBytes(SystemFileSystem(), document, std::string()), 100u + 7 + 20 + 3 + 100);
  // Relative paths start from the map's folder, absolute ones stay.
  StreamMapReader relative;
  relative.LoadText("<StreamMap>" + resource("XML", "a.bin") + resource("XML", "sub\\c") +
                    resource("XML", dir / "a.bin") + "</StreamMap>");
  EXPECT_EQ(MapSourceBytes(SystemFileSystem(), relative, dir.path()), 100u + 7 + 100);
}

}  // namespace
}  // namespace morvane
