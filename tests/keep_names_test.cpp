// `e -k` through the real binary: script files and named generic resources
// are written under their stored names as paths inside the output folder,
// by every rule extraction has for names, and a creation from that stream
// map packs exactly the archive that a creation after `e` packs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/tool_folder_test.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

class KeepNamesTest : public ToolFolderTest {
 protected:
  // Extracts in.sds with and without -k, creates an archive from each
  // stream map and expects the two byte for byte equal; returns the files
  // of the -k extraction (its stream map aside).
  FileMap ExtractBothWays(const std::string& keptOutput, int status) {
    ExpectRun({"e", "-k", "-o", "kept", "in.sds"}, keptOutput, status);
    ToolResult plain = Run({"e", "-o", "plain", "in.sds"});
    EXPECT_EQ(plain.exitCode, status) << plain.out;
    ExpectRun({"c", "-o", "kept.sds", "kept/Stream.xml"}, "", 0);
    ExpectRun({"c", "-o", "plain.sds", "plain/Stream.xml"}, "", 0);
    EXPECT_TRUE(SameBytes(ReadFile(dir_ / "kept.sds"), ReadFile(dir_ / "plain.sds")));
    FileMap files = FilesIn(dir_ / "kept");
    files.erase("Stream.xml");
    return files;
  }
};

// The every-kind fixtures, stored and deflated: the script's files and the
// named Table come out as paths, every other kind as without -k, and both
// stream maps pack one archive.
TEST_F(KeepNamesTest, EveryKindComesBackAsTheSameArchive) {
  for (bool deflate : {false, true}) {
    SCOPED_TRACE(deflate ? "deflated" : "stored");
    WriteFile(dir_ / "in.sds", EveryTypeArchive(deflate ? 256 : 64, deflate).Build());
    FileMap files = ExtractBothWays("", 0);
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    EXPECT_EQ(names,
              (std::vector<std::string>{"MIP_tex.dds", "XML_0.bin", "harbour_01",
                                        "scripts/city/main.lua", "scripts/city/util.lua",
                                        "startup.bin", "tables/one", "tex.dds", "wind.fsb"}));
    EXPECT_EQ(files["scripts/city/main.lua"], "print('main')");
    EXPECT_EQ(files["tables/one"], "first table");
    // A map in a subfolder climbs back to the kept paths.
    ExpectRun({"e", "-k", "-m", "maps/Map.xml", "-o", "mapped", "in.sds"}, "", 0);
    ExpectRun({"c", "-o", "mapped.sds", "mapped/maps/Map.xml"}, "", 0);
    EXPECT_TRUE(SameBytes(ReadFile(dir_ / "mapped.sds"), ReadFile(dir_ / "plain.sds")));
    // The archive the -k map packs is the one the fixture holds.
    EXPECT_EQ(DumpOf("kept.sds"), DumpOfFixture(EveryTypeArchive(deflate ? 256 : 64, deflate)));
  }
}

// Names that lead to one path, a name that is a folder of another (in both
// orders), names that climb, absolute names, names Windows cannot hold and
// names that name no file: each takes the name e gives it, inside the
// output folder, and nothing is lost on the way back.
TEST_F(KeepNamesTest, NamesThatCannotBeKeptAsTheyAreLoseNothing) {
  const char* const names[] = {
      "/tables/t_08.tbl",
      "dup",
      "dup",
      "a",
      "a/b",
      "c/d",
      "c",
      "..\\up",
      "/a/../x",
      "//abs/x",
      "dir/",
      "NUL.img",
      "tables\\t_08.tbl",
      "plain",
      // What the stream map keeps only through references.
      "  two  blanks ",
      "ctl\x01\x1f",
      "\xff\xfe.bin",
  };
  SdsFixture archive;
  archive.blockSize = 64;
  archive.Type("XML").Type("Script");
  for (const char* name : names) {
    archive.Entry(0, RegistryVersion("XML"), ToBytes(std::string("of ") + name), name);
  }
  archive.Entry(
      1, RegistryVersion("Script"),
      ScriptPayload("scripts", {{"scripts/city/main.lua", {1, 2, 3, 4}, ToBytes("city main")},
                                {"scripts/city/ai/s_00.lua", {0, 0, 0, 0}, ToBytes("ai")},
                                {"/scripts/town/main.lua", {5, 6, 7, 8}, ToBytes("town main")},
                                {"scripts/city/main.lua", {0, 0, 0, 9}, ToBytes("again")},
                                {"../evil.lua", {0, 0, 0, 0}, ToBytes("evil")}}),
      "city scripts");
  WriteFile(dir_ / "in.sds", archive.Build());

  // Windows would save "NUL.img", a name that ends in a blank and control
  // characters under other names: -k leaves them the ones they have
  // without -k. A name that is not UTF-8 keeps it on every system.
#ifdef _WIN32
  const std::string nulFile = "XML_11.bin";
  const std::string blanksFile = "XML_14.bin";
  const std::string controlFile = "XML_15.bin";
#else
  const std::string nulFile = "NUL.img";
  const std::string blanksFile = "  two  blanks ";
  const std::string controlFile = "ctl\x01\x1f";
#endif
  FileMap expected = {
      {"tables/t_08.tbl", "of /tables/t_08.tbl"},
      {"dup", "of dup"},
      {"dup_1", "of dup"},
      {"a", "of a"},
      {"a_1/b", "of a/b"},
      {"c/d", "of c/d"},
      {"c_1", "of c"},
      {"XML_7.bin", "of ..\\up"},
      {"XML_8.bin", "of /a/../x"},
      {"XML_9.bin", "of //abs/x"},
      {"XML_10.bin", "of dir/"},
      {nulFile, "of NUL.img"},
      {"tables/t_08_1.tbl", "of tables\\t_08.tbl"},
      {"plain", "of plain"},
      {blanksFile, "of   two  blanks "},
      {controlFile, "of ctl\x01\x1f"},
      {"XML_16.bin", "of \xff\xfe.bin"},
      {"scripts/city/main.lua", "city main"},
      {"scripts/city/ai/s_00.lua", "ai"},
      {"scripts/town/main.lua", "town main"},
      {"scripts/city/main_1.lua", "again"},
      {"evil.lua", "evil"},
  };
  const std::string messages =
      "Duplicate file name \"dup\", saved as \"dup_1\"!\n"
      "Duplicate file name \"a/b\", saved as \"a_1/b\"!\n"
      "Duplicate file name \"c\", saved as \"c_1\"!\n"
      "Duplicate file name \"tables\\t_08.tbl\", saved as \"tables\\t_08_1.tbl\"!\n"
      "Duplicate file name \"scripts/city/main.lua\", saved as \"scripts/city/main_1.lua\"!\n";
  EXPECT_EQ(ExtractBothWays(messages, 0), expected);
  // Nothing was written beside the output folders.
  for (const auto& file : FilesIn(dir_.path())) {
    const std::string& name = file.first;
    EXPECT_TRUE(name == "in.sds" || name == "kept.sds" || name == "plain.sds" ||
                name.rfind("kept/", 0) == 0 || name.rfind("plain/", 0) == 0)
        << name;
  }
}

// A link where a kept name leads is never followed: the file is refused as
// every extraction refuses it, and nothing outside the output folder is
// written.
TEST_F(KeepNamesTest, NoKeptNameIsWrittenThroughALink) {
  std::filesystem::create_directories(dir_ / "elsewhere");
  std::filesystem::create_directories(dir_ / "kept");
  if (!MakeSymbolicLink("../elsewhere", dir_ / "kept/scripts", true) ||
      !MakeSymbolicLink("../elsewhere", dir_ / "kept/tables", true)) {
    GTEST_SKIP() << "this system makes no symbolic links for the test (Wine makes none)";
  }
  SdsFixture archive;
  archive.Type("Script").Type("Table");
  archive.Entry(0, RegistryVersion("Script"),
                ScriptPayload("scripts", {{"scripts/city/main.lua", {1, 2, 3, 4}, ToBytes("m")}}),
                "city scripts");
  archive.Entry(1, RegistryVersion("Table"), ToBytes("table"), "/tables/t.tbl");
  WriteFile(dir_ / "in.sds", archive.Build());
  ExpectRun({"e", "-k", "-o", "kept", "in.sds"},
            "Refusing to write through link \"scripts/city/main.lua\"!\n"
            "Refusing to write through link \"tables/t.tbl\"!\n",
            1);
  EXPECT_EQ(ListEntries(dir_ / "elsewhere"), std::vector<std::string>{});
}

}  // namespace
}  // namespace morvane_test
