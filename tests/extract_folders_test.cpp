// Extracted names that lead into folders, names that could lead out of the
// output folder, and stream map names with folders, through the real binary:
// every file lands inside the output folder, and every record of the map is
// one that a creation can take back without reaching outside it. `-c 0`
// keeps every chunk stored, so created archives compare with the fixture
// builder's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/tool_folder_test.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

const char kNoName[] = "not available";

// One resource of an archive. `name` is its descriptor name, chosen to be
// the name a creation from the map gives it again.
struct Resource {
  std::string type;
  std::string name;
  Bytes payload;
};

SdsFixture ArchiveOf(const std::vector<Resource>& resources) {
  SdsFixture archive;
  archive.blockSize = 64;  // entries cross chunk boundaries
  std::vector<std::string> types;
  for (const Resource& resource : resources) {
    auto found = std::find(types.begin(), types.end(), resource.type);
    if (found == types.end()) {
      archive.Type(resource.type);
      found = types.insert(types.end(), resource.type);
    }
    archive.Entry(static_cast<uint32_t>(found - types.begin()), RegistryVersion(resource.type),
                  resource.payload, resource.name);
  }
  return archive;
}

// The archive that creation gives back for these resources, in this order.
std::string RebuiltArchive(const std::vector<Resource>& resources,
                           const std::vector<std::string>& types) {
  std::vector<BuiltResource> built;
  for (const Resource& resource : resources) {
    built.push_back({resource.type, resource.name, Text(resource.payload)});
  }
  return ExpectedArchive(types, built);
}

std::vector<std::string> TypesOf(const std::vector<Resource>& resources) {
  std::vector<std::string> types;
  for (const Resource& resource : resources) {
    if (std::find(types.begin(), types.end(), resource.type) == types.end()) {
      types.push_back(resource.type);
    }
  }
  return types;
}

// The names directly in `directory`, sorted.
std::vector<std::string> TopLevel(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string PathElement(const std::string& path) { return "<Path>" + path + "</Path>"; }

class ExtractFoldersTest : public ToolFolderTest {};

// One resource whose file name leads into folders, extracted with a Table
// behind it, then created back from the map.
struct FolderCase {
  const char* label;
  Resource resource;
  std::vector<std::string> existing;     // files in out/ before the run ("x/" a folder)
  FileMap files;                         // its extracted file(s), out/Stream.xml aside
  std::vector<std::string> recordPaths;  // the Path texts its record holds
  std::string out;                       // what extraction prints
  bool extracted = true;
};

TEST_F(ExtractFoldersTest, NamesWithFoldersAreExtractedIntoSubfoldersAndCreatedBack) {
  const Bytes head10 = Filler(10, 0x10);
  const Bytes head9 = Filler(9, 0x09);
  const Bytes image = RandomBytes(150, 1);
  const Bytes bank = RandomBytes(90, 2);
  const Bytes data = RandomBytes(70, 3);
  const Bytes lua = RandomBytes(40, 4);
  const FolderCase cases[] = {
      {"texture, one folder",
       {"Texture", "sub/a.dds", TexturePayload(head10, image)},
       {},
       {{"sub/a.dds", Text(image)}},
       {"sub/a.dds"},
       ""},
      {"texture, several folders with backslashes",
       {"Texture", "tex\\deep\\er\\b.dds", TexturePayload(head10, image)},
       {},
       {{"tex/deep/er/b.dds", Text(image)}},
       {"tex\\deep\\er\\b.dds"},
       ""},
      {"texture, both separators and empty and dot parts",
       {"Texture", "a\\./b//c.dds", TexturePayload(head10, image)},
       {},
       {{"a/b/c.dds", Text(image)}},
       {"a\\./b//c.dds"},
       ""},
      {"texture in a folder that exists",
       {"Texture", "old/c.dds", TexturePayload(head10, image)},
       {"old/", "old/keep.txt"},
       {{"old/c.dds", Text(image)}, {"old/keep.txt", "earlier"}},
       {"old/c.dds"},
       ""},
      {"mipmap, folders behind its prefix",
       {"Mipmap", "maps/deep/m.dds", TexturePayload(head9, image)},
       {},
       {{"MIP_maps/deep/m.dds", Text(image)}},
       {"MIP_maps/deep/m.dds"},
       ""},
      {"sound named with backslashes only, taken whole",
       {"Sound", "sfx\\amb\\wind", SoundPayload("sfx\\amb\\wind", bank)},
       {},
       {{"sfx/amb/wind.fsb", Text(bank)}},
       {"sfx\\amb\\wind.fsb"},
       ""},
      {"sound, backslashes behind the last slash",
       {"Sound", "bank/sfx\\rain", SoundPayload("bank/sfx\\rain", bank)},
       {},
       {{"sfx/rain.fsb", Text(bank)}},
       {"sfx\\rain.fsb"},
       ""},
      {"audio sectors named with backslashes",
       {"AudioSectors", "streams\\harbour", AudioSectorPayload("streams\\harbour", data)},
       {},
       {{"streams/harbour", Text(data)}},
       {"streams\\harbour"},
       ""},
      {"memory file, several levels",
       {"MemFile", "cfg\\a\\b\\start.cfg", MemFilePayload("cfg\\a\\b\\start.cfg", data)},
       {},
       {{"cfg/a/b/start.cfg", Text(data)}},
       {"cfg\\a\\b\\start.cfg"},
       ""},
      {"script files named with backslashes",
       {"Script", kNoName,
        ScriptPayload("scripts/city", {{"city\\main.lua", {0, 0, 0, 0}, lua},
                                       {"city\\lib\\util.lua", {0, 0, 0, 0}, data}})},
       {},
       {{"city/main.lua", Text(lua)}, {"city/lib/util.lua", Text(data)}},
       {"scripts/city", "city\\main.lua", "city\\lib\\util.lua"},
       ""},
      // A folder cannot be made where a file is: the folder part takes a
      // free name, and the record keeps the stored name.
      {"texture through an existing file",
       {"Texture", "plain.bin/x.dds", TexturePayload(head10, image)},
       {"plain.bin"},
       {{"plain.bin", "earlier"}, {"plain_1.bin/x.dds", Text(image)}},
       {"plain_1.bin/x.dds"},
       "Duplicate file name \"plain.bin/x.dds\", saved as \"plain_1.bin/x.dds\"!\n"},
      {"memory file through an existing file, deeper",
       {"MemFile", "plain.bin\\in\\x.cfg", MemFilePayload("plain.bin\\in\\x.cfg", data)},
       {"plain.bin"},
       {{"plain.bin", "earlier"}, {"plain_1.bin/in/x.cfg", Text(data)}},
       {"plain_1.bin\\in\\x.cfg"},
       "Duplicate file name \"plain.bin\\in\\x.cfg\", saved as \"plain_1.bin\\in\\x.cfg\"!\n"},
  };
  const Resource after = {"Table", "after", ToBytes("table bytes")};
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir_ / "out");
    for (const std::string& name : c.existing) {
      if (name.back() == '/') {
        std::filesystem::create_directories(dir_ / ("out/" + name));
      } else {
        Write("out/" + name, "earlier");
      }
    }
    WriteFile(dir_ / "in.sds", ArchiveOf({c.resource, after}).Build());
    // A resource that could not be extracted is left out.
    ExpectRun({"e", "-o", "out", "in.sds"}, c.out, c.extracted ? 0 : 1);

    FileMap files = FilesIn(dir_ / "out");
    std::string map = files["Stream.xml"];
    files.erase("Stream.xml");
    FileMap expected = c.files;
    expected["Table_0.bin"] = "table bytes";
    EXPECT_EQ(files, expected);
    for (const std::string& path : c.recordPaths) {
      EXPECT_NE(map.find(PathElement(path)), std::string::npos) << path << "\n" << map;
    }
    // Nothing appeared beside the output folder.
    EXPECT_EQ(TopLevel(dir_.path()), (std::vector<std::string>{"in.sds", "out"}));

    std::string skipped =
        c.extracted ? "" : "Unable to open file \"" + c.resource.name + "\". Ingoring...\n";
    std::vector<Resource> rebuilt = {after};
    if (c.extracted) rebuilt.insert(rebuilt.begin(), c.resource);
    ExpectCreated("out/Stream.xml", skipped, c.extracted ? 0 : 1,
                  RebuiltArchive(rebuilt, {c.resource.type, after.type}));
  }
}

// Resources of every kind whose files lie in subfolders, with a texture
// whose name is already taken and a generic one.
std::vector<Resource> FolderNamedResources() {
  return {
      {"Texture", "tex/wall.dds", TexturePayload(Filler(10, 1), RandomBytes(300, 11))},
      {"Texture", "tex\\wall.dds", TexturePayload(Filler(10, 2), RandomBytes(200, 12))},
      {"Mipmap", "tex\\wall.dds", TexturePayload(Filler(9, 3), RandomBytes(100, 13))},
      {"Sound", "sfx\\amb\\wind", SoundPayload("sfx\\amb\\wind", RandomBytes(120, 14))},
      {"AudioSectors", "streams/x\\harbour",
       AudioSectorPayload("streams/x\\harbour", RandomBytes(80, 15))},
      {"Script", kNoName,
       ScriptPayload("scripts\\city",
                     {{"scripts/city\\main.lua", {0, 0, 0, 0}, RandomBytes(60, 16)},
                      {"lib\\util.lua", {0, 0, 0, 0}, RandomBytes(50, 17)}})},
      {"MemFile", "cfg\\a\\b\\start.cfg",
       MemFilePayload("cfg\\a\\b\\start.cfg", RandomBytes(40, 18))},
      {"Table", "tables/t", RandomBytes(30, 19)},
  };
}

// -m names a file inside the output folder. Its folders are created, and
// the map's records climb back to the output folder, so that a creation
// from the map, which reads from the map's own folder, gives back every
// resource byte for byte.
TEST_F(ExtractFoldersTest, TheStreamMapMayLieInASubfolderAndMustStayInside) {
  const std::vector<Resource> resources = FolderNamedResources();
  const std::string archive = Text(ArchiveOf(resources).Build());
  const std::string rebuilt = RebuiltArchive(resources, TypesOf(resources));
  const std::string refusal = "\": it must name a file inside the output folder!\n";
  const std::string renamed =
      "Duplicate file name \"tex\\wall.dds\", saved as \"tex\\wall_1.dds\"!\n";
  const std::string absolute = dir_ / "abs.xml";
  const struct {
    std::string mapName;
    std::string mapFile;  // inside out/; empty when refused
    std::string back;     // in front of every recorded file name
    std::string out;
  } cases[] = {
      {"Stream.xml", "Stream.xml", "", renamed},
      {"./My.xml", "My.xml", "", renamed},
      {"maps/Stream.xml", "maps/Stream.xml", "../", renamed},
      {"maps\\deep\\Stream.xml", "maps/deep/Stream.xml", "../../", renamed},
      {"tex/map.xml", "tex/map.xml", "../", renamed},
      {"../outside.xml", "", "", "Refusing stream map name \"../outside.xml" + refusal},
      {"maps/../../outside.xml", "", "",
       "Refusing stream map name \"maps/../../outside.xml" + refusal},
      {"..\\outside.xml", "", "", "Refusing stream map name \"..\\outside.xml" + refusal},
      {absolute, "", "", "Refusing stream map name \"" + absolute + refusal},
      // Names no file can have: refused as well before anything is written,
      // rather than after every resource.
      {"", "", "", "Refusing stream map name \"" + refusal},
      {".", "", "", "Refusing stream map name \"." + refusal},
      {"sub/", "", "", "Refusing stream map name \"sub/" + refusal},
      {"Map.xml/", "", "", "Refusing stream map name \"Map.xml/" + refusal},
      {"maps\\", "", "", "Refusing stream map name \"maps\\" + refusal},
      {"maps/.", "", "", "Refusing stream map name \"maps/." + refusal},
      {std::string(256, 'm'), "", "",
       "Refusing stream map name \"" + std::string(256, 'm') + refusal},
      {std::string(256, 'd') + "/m.xml", "", "",
       "Refusing stream map name \"" + std::string(256, 'd') + "/m.xml" + refusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapName);
    std::filesystem::remove_all(dir_ / "out");
    WriteFile(dir_ / "in.sds", archive);
    // A refused map name stops the extraction; a renamed file loses nothing.
    ExpectRun({"e", "-m", c.mapName, "-o", "out", "in.sds"}, c.out, c.mapFile.empty() ? 2 : 0);
    if (c.mapFile.empty()) {
      // Refused before anything was written: not even the output folder.
      EXPECT_EQ(TopLevel(dir_.path()), std::vector<std::string>{"in.sds"});
      continue;
    }
    EXPECT_EQ(TopLevel(dir_.path()), (std::vector<std::string>{"in.sds", "out"}));
    FileMap files = FilesIn(dir_ / "out");
    std::string map = files[c.mapFile];
    files.erase(c.mapFile);
    EXPECT_EQ(files, (FileMap{{"tex/wall.dds", Text(RandomBytes(300, 11))},
                              {"tex/wall_1.dds", Text(RandomBytes(200, 12))},
                              {"MIP_tex/wall.dds", Text(RandomBytes(100, 13))},
                              {"sfx/amb/wind.fsb", Text(RandomBytes(120, 14))},
                              {"x/harbour", Text(RandomBytes(80, 15))},
                              {"city/main.lua", Text(RandomBytes(60, 16))},
                              {"lib/util.lua", Text(RandomBytes(50, 17))},
                              {"cfg/a/b/start.cfg", Text(RandomBytes(40, 18))},
                              {"Table_0.bin", Text(RandomBytes(30, 19))}}));
    for (const char* path :
         {"tex/wall.dds", "tex\\wall_1.dds", "MIP_tex\\wall.dds", "sfx\\amb\\wind.fsb",
          "x\\harbour", "city\\main.lua", "lib\\util.lua", "cfg\\a\\b\\start.cfg", "Table_0.bin"}) {
      EXPECT_NE(map.find(PathElement(Native(c.back) + path)), std::string::npos) << path << "\n"
                                                                                 << map;
    }
    ExpectCreated("out/" + c.mapFile, "", 0, rebuilt);
  }
  // A folder where the map would go: refused before any resource is.
  std::filesystem::remove_all(dir_ / "out");
  std::filesystem::create_directories(dir_ / "out/maps/old");
  ExpectRun({"e", "-m", "maps/old", "-o", "out", "in.sds"},
            "Refusing stream map name \"maps/old" + refusal, 2);
  EXPECT_TRUE(FilesIn(dir_ / "out").empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "out/maps/old"));
  // Without a map the name plays no part.
  std::filesystem::remove_all(dir_ / "out");
  ExpectRun({"e", "-n", "-m", "../outside.xml", "-o", "out", "in.sds"}, renamed, 0);
  EXPECT_EQ(FilesIn(dir_ / "out").size(), 9u);
}

// A name that leads through the stream map's own name would put a folder
// where the map is written last: its folder part takes a free name, the
// record keeps the stored name, and creation gives every resource back.
TEST_F(ExtractFoldersTest, ANameThroughTheStreamMapsNameIsSavedUnderAFreeName) {
  const Resource keep = {"MemFile", "keep.cfg", MemFilePayload("keep.cfg", ToBytes("keep me"))};
  const Resource after = {"Table", "after", ToBytes("table bytes")};
  const struct {
    std::vector<std::string> mapOption;
    std::string mapFile;  // inside osm/
    Resource through;
    std::string saved;  // the name it is saved under
    std::string contents;
  } cases[] = {
      {{},
       "Stream.xml",
       {"Texture", "Stream.xml/a.dds", TexturePayload(Filler(10, 1), ToBytes("image"))},
       "Stream_1.xml/a.dds",
       "image"},
      {{"-m", "sub/map.xml"},
       "sub/map.xml",
       {"Texture", "sub/map.xml/x", TexturePayload(Filler(10, 2), ToBytes("image"))},
       "sub/map_1.xml/x",
       "image"},
      {{"-m", "sub/map.xml"},
       "sub/map.xml",
       {"MemFile", "sub\\map.xml\\deep\\x.cfg",
        MemFilePayload("sub\\map.xml\\deep\\x.cfg", ToBytes("cfg"))},
       "sub\\map_1.xml\\deep\\x.cfg",
       "cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.through.name);
    std::filesystem::remove_all(dir_ / "osm");
    WriteFile(dir_ / "sm.sds", ArchiveOf({keep, c.through, after}).Build());
    std::vector<std::string> args = {"e", "-o", "osm"};
    args.insert(args.end(), c.mapOption.begin(), c.mapOption.end());
    args.push_back("sm.sds");
    ExpectRun(args,
              "Duplicate file name \"" + c.through.name + "\", saved as \"" + c.saved + "\"!\n", 0);
    FileMap files = FilesIn(dir_ / "osm");
    std::string map = files[c.mapFile];
    files.erase(c.mapFile);
    std::string saved = c.saved;
    std::replace(saved.begin(), saved.end(), '\\', '/');
    EXPECT_EQ(
        files,
        (FileMap{{"keep.cfg", "keep me"}, {"Table_0.bin", "table bytes"}, {saved, c.contents}}));
    std::string back = Native(c.mapFile == "Stream.xml" ? "" : "../");
    for (const std::string& path : {back + "keep.cfg", back + c.saved, back + "Table_0.bin"}) {
      EXPECT_NE(map.find(PathElement(path)), std::string::npos) << path << "\n" << map;
    }
    ExpectCreated("osm/" + c.mapFile, "", 0,
                  RebuiltArchive({keep, c.through, after}, TypesOf({keep, c.through, after})));
  }
}

// Names that could lead out of the output folder (a ".." part, an absolute
// path) are refused and leave no record, and nothing is created for them.
// A creation from the map, with a file planted where each name points,
// packs none of them: only the resources that were extracted.
TEST_F(ExtractFoldersTest, UnsafeNamesLeaveNoRecordAndCreationPacksNothingFromOutside) {
  const std::string planted = "PLANTED SECRET";
  const std::string absolute = dir_ / "secret/abs.dds";
  Write("secret/abs.dds", planted);
  Write("evil.dds", planted);
  Write("x", planted);
  Write("wind.fsb", planted);
  Write("sectors", planted);
  Write("start.cfg", planted);
  Write("main.lua", planted);
  Write("t.bin", planted);
  const Resource kept = {"Table", "kept", ToBytes("kept bytes")};
  const Resource keptTexture = {"Texture", "good/ok.dds",
                                TexturePayload(Filler(10, 7), ToBytes("ok"))};
  const std::vector<Resource> resources = {
      kept,
      {"Texture", "../evil.dds", TexturePayload(Filler(10, 1), ToBytes("image"))},
      {"Texture", "sub/../../evil.dds", TexturePayload(Filler(10, 1), ToBytes("image"))},
      {"Texture", absolute, TexturePayload(Filler(10, 2), ToBytes("image"))},
      {"Mipmap", "a/../../x", TexturePayload(Filler(9, 3), ToBytes("image"))},
      {"Sound", "..\\wind", SoundPayload("..\\wind", ToBytes("bank"))},
      {"AudioSectors", "..\\sectors", AudioSectorPayload("..\\sectors", ToBytes("data"))},
      {"MemFile", "\\etc\\start.cfg", MemFilePayload("\\etc\\start.cfg", ToBytes("file"))},
      {"Script", kNoName,
       ScriptPayload("d", {{"..\\main.lua", {0, 0, 0, 0}, ToBytes("lua")},
                           {"d/fine.lua", {0, 0, 0, 0}, ToBytes("fine")}})},
      keptTexture,
  };
  std::vector<std::string> before = ListEntries(dir_.path());
  WriteFile(dir_ / "in.sds", ArchiveOf(resources).Build());
  ExpectRun({"e", "-o", "out", "in.sds"},
            "Refusing unsafe file name \"../evil.dds\"!\n"
            "Refusing unsafe file name \"sub/../../evil.dds\"!\n"
            "Refusing unsafe file name \"" +
                absolute +
                "\"!\n"
                "Refusing unsafe file name \"MIP_a/../../x\"!\n"
                "Refusing unsafe file name \"..\\wind.fsb\"!\n"
                "Refusing unsafe file name \"..\\sectors\"!\n"
                "Refusing unsafe file name \"\\etc\\start.cfg\"!\n"
                "Refusing unsafe file name \"..\\main.lua\"!\n",
            1);
  // The planted files are untouched; out/ holds the extracted files only,
  // and no folder was made for a refused name.
  for (const char* name : {"secret/abs.dds", "evil.dds", "x", "wind.fsb", "sectors", "start.cfg",
                           "main.lua", "t.bin"}) {
    EXPECT_EQ(ReadFile(dir_ / name), planted) << name;
  }
  std::vector<std::string> after = ListEntries(dir_.path());
  before.insert(before.end(), {"in.sds", "out", "out/Stream.xml", "out/Table_0.bin", "out/fine.lua",
                               "out/good", "out/good/ok.dds"});
  std::sort(before.begin(), before.end());
  EXPECT_EQ(after, before);

  std::string map = ReadFile(dir_ / "out/Stream.xml");
  EXPECT_EQ(map.find(".."), std::string::npos) << map;
  EXPECT_EQ(map.find(absolute), std::string::npos) << map;
  EXPECT_EQ(map.find("etc"), std::string::npos) << map;
  // The script keeps its record with the file that was extracted.
  EXPECT_NE(map.find("<Name>d/fine.lua</Name>"), std::string::npos) << map;

  const Resource script = {"Script", kNoName,
                           ScriptPayload("d", {{"d/fine.lua", {0, 0, 0, 0}, ToBytes("fine")}})};
  ExpectCreated("out/Stream.xml", "", 0,
                RebuiltArchive({kept, script, keptTexture}, {"Table", "Script", "Texture"}));
}

}  // namespace
}  // namespace morvane_test
