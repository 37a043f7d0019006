// What must hold alike on Linux and on Windows: names beyond ASCII, stream
// maps with either line end, paths with either separator (and on Windows a
// drive), and archives that come out byte for byte the same from the same
// files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

// A texture named by its descriptor entry and a memory file named inside
// its payload, both beyond ASCII, and one table.
std::string NamedArchive() {
  SdsFixture archive;
  archive.Type("Texture").Type("MemFile").Type("Table");
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Bytes(10, 1), ToBytes("image bytes")),
                "\xC3\xA9_wall.img");  // é_wall.img
  archive.Entry(1, RegistryVersion("MemFile"),
                MemFilePayload("config/\xC3\xBC"
                               "ber.cfg",
                               ToBytes("settings")));  // config/über.cfg
  archive.Entry(2, RegistryVersion("Table"), ToBytes("table bytes"), "tables/one");
  return Text(archive.Build());
}

TEST(PortabilityTest, NamesBeyondAsciiGoThroughExtractionAndCreation) {
  TempDir dir;
  WriteFile(dir / "in.sds", NamedArchive());
  const std::string out = "out-\xC3\xA4";  // out-ä
  ASSERT_EQ(RunTool({"e", "-o", out, "in.sds"}, dir.path()).out, kBanner);
  FileMap files = FilesIn(dir / out);
  EXPECT_EQ(files["\xC3\xA9_wall.img"], "image bytes");
  EXPECT_EQ(files["\xC3\xBC"
                  "ber.cfg"],
            "settings");
  EXPECT_EQ(files["Table_0.bin"], "table bytes");
  EXPECT_EQ(files.size(), 4u);  // and the stream map

  // The map names the files as they were written; creation finds them.
  ToolResult created = RunTool({"c", "-o", "again.sds", out + "/Stream.xml"}, dir.path());
  ASSERT_EQ(created.out, kBanner);
  ToolResult listed = RunTool({"l", "again.sds"}, dir.path());
  EXPECT_NE(listed.out.find("config/\xC3\xBC"
                            "ber.cfg"),
            std::string::npos)
      << listed.out;
  ASSERT_EQ(RunTool({"e", "-o", "again", "again.sds"}, dir.path()).out, kBanner);
  FileMap again = FilesIn(dir / "again");
  files.erase("Stream.xml");
  again.erase("Stream.xml");
  EXPECT_EQ(again, files);
}

// A map written on Windows ends its lines with CR LF; one written here
// with LF alone. Either gives the same archive everywhere.
TEST(PortabilityTest, AStreamMapWithEitherLineEndGivesTheSameArchive) {
  TempDir dir;
  WriteFile(dir / "a.bin", "table bytes");
  WriteFile(dir / "b.xml", "<config/>");
  const std::string lines[] = {
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>",
      "<StreamMap>",
      "    <Resource>",
      "        <Type>Table</Type>",
      "        <Name>tables/one</Name>",
      "        <Path>a.bin</Path>",
      "    </Resource>",
      "    <Resource>",
      "        <Type>XML</Type>",
      "        <Path>b.xml</Path>",
      "    </Resource>",
      "</StreamMap>",
  };
  std::string lf;
  std::string crlf;
  for (const std::string& line : lines) {
    lf += line + "\n";
    crlf += line + "\r\n";
  }
  WriteFile(dir / "lf.xml", lf);
  WriteFile(dir / "crlf.xml", crlf);
  ASSERT_EQ(RunTool({"c", "-c", "0", "-o", "lf.sds", "lf.xml"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"c", "-c", "0", "-o", "crlf.sds", "crlf.xml"}, dir.path()).out, kBanner);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "crlf.sds"), ReadFile(dir / "lf.sds")));
  EXPECT_TRUE(
      SameBytes(ReadFile(dir / "lf.sds"),
                ExpectedArchive({"Table", "XML"}, {{"Table", "tables/one", "table bytes"},
                                                   {"XML", "not available", "<config/>"}})));
}

// The archive that examples/ packs into, as every build writes it: its size
// and CRC-32. After a change to examples/, take both from `morvane c` of the
// Linux build.
TEST(PortabilityTest, ExamplesPackIntoTheSameBytesOnEverySystem) {
  TempDir dir;
  ToolResult result = RunTool(
      {"c", "-o", "examples.sds", std::string(MORVANE_TEST_SOURCE_DIR) + "/examples/Stream.xml"},
      dir.path());
  ASSERT_EQ(result.out, kBanner);
  std::string archive = ReadFile(dir / "examples.sds");
  uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(archive.data()), static_cast<uInt>(archive.size()));
  EXPECT_EQ(archive.size(), 4920u);
  EXPECT_EQ(crc, 0x3966C024u);
}

#ifdef _WIN32
// Windows takes '/' as well as '\' wherever a path is read, and a drive
// prefix: every spelling of the output folder and of the map's path leads
// to the same files and the same archive.
TEST(PortabilityTest, OnWindowsPathsMayUseEitherSeparatorAndADrive) {
  TempDir dir;
  WriteFile(dir / "in.sds", NamedArchive());
  std::string forward = dir.path();
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  ASSERT_EQ(dir.path()[1], ':');  // the temporary folder lies on a drive
  const std::string outputs[] = {"x/y", "x\\z", "w/v\\u", dir.path() + "\\abs",
                                 forward + "/fwd/er"};
  std::string reference;
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    ASSERT_EQ(RunTool({"e", "-o", output, "in.sds"}, dir.path()).out, kBanner);
    std::string folder = output[1] == ':' ? output : dir / output;
    EXPECT_EQ(ReadFile(Native(folder) + "\\Table_0.bin"), "table bytes");
    // The map's path with the other separators, the archive beside it.
    std::string map = output + "/Stream.xml";
    ASSERT_EQ(RunTool({"c", "-o", output + "\\again.sds", map}, dir.path()).out, kBanner);
    std::string created = ReadFile(Native(folder) + "\\again.sds");
    if (reference.empty()) reference = created;
    EXPECT_TRUE(SameBytes(created, reference));
  }
}
#endif

}  // namespace
}  // namespace morvane_test
