// The `c` operation, run as the real binary; every created archive is
// compared byte for byte with one built independently by the fixture
// builder. `-c 0` keeps every chunk stored, so the expected bytes need no
// deflate of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "support/expected_archive.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane_test {
namespace {

const char kNoName[] = "not available";
const char kFailed[] = "Failed to process resource! Created sds is possibly corrupt!\n";

std::string Map(const std::string& resources) {
  return "<?xml version=\"1.0\" ?>\n<StreamMap>\n" + resources + "</StreamMap>\n";
}

std::string Resource(const std::string& children) {
  return "<Resource>" + children + "</Resource>\n";
}

class CreateTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    WriteFile(dir_ / name, content);
  }

  // Runs the tool in `cwd` (relative to the temporary folder) and checks
  // what it printed, its exit status and the archive it left at `archive`.
  void ExpectRun(const std::vector<std::string>& args, const std::string& out, int status,
                 const std::string& archive = "new.sds", const std::string& expected = "",
                 const std::string& cwd = ".") {
    ToolResult result = RunTool(args, dir_ / cwd);
    EXPECT_EQ(result.out, kBanner + out);
    EXPECT_EQ(result.exitCode, status);
    if (expected.empty()) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / archive)) << archive;
    } else {
      EXPECT_TRUE(SameBytes(ReadFile(dir_ / archive), expected)) << archive;
    }
    // The archive is written under a temporary name beside its own.
    for (const std::string& file : ListFiles(dir_.path())) {
      EXPECT_EQ(file.find(".morvane-"), std::string::npos) << file;
    }
    std::filesystem::remove(dir_ / archive);
  }

  TempDir dir_;
};

TEST_F(CreateTest, BuildsEveryResourceFromItsFileInMapOrder) {
  Write("maps/x.bin", "xml bytes");
  Write("maps/t.bin", "table bytes");
  Write("maps/sub/y.bin", std::string(40000, 'y'));
  Write("maps/tex.dds", "texture file");
  Write("maps/empty.bin", "");
  Write("maps/Stream.xml",
        Map(Resource("<Type>XML</Type><Name>a.xml</Name><Path>x.bin</Path><Flag>raw</Flag>") +
            Resource("<Type>Table</Type><Path>t.bin</Path>") +
            Resource("<Type>XML</Type><Name>b &amp; c</Name><Path>sub/y.bin</Path>") +
            // A texture's name is its path; flagged raw it has none. Without
            // a Header its header bytes are zero.
            Resource("<Type>Texture</Type><Path>tex.dds</Path>") +
            Resource("<Type>Texture</Type><Path>tex.dds</Path><Flag>raw</Flag>") +
            Resource("<Type>Texture</Type><Name>named</Name><Path>tex.dds</Path>") +
            Resource("<Type>Table</Type><Name>nothing</Name><Path>empty.bin</Path>")));
  const std::string kNoHeader(10, '\0');
  std::string expected = ExpectedArchive({"XML", "Table", "Texture"},
                                         {{"XML", "a.xml", "xml bytes"},
                                          {"Table", kNoName, "table bytes"},
                                          {"XML", "b & c", std::string(40000, 'y')},
                                          {"Texture", "tex.dds", kNoHeader + "texture file"},
                                          {"Texture", kNoName, "texture file"},
                                          {"Texture", "named", kNoHeader + "texture file"},
                                          {"Table", "nothing", ""}});
  std::string absoluteMap = dir_ / "maps/Stream.xml";
  // The archive is created from the starting directory; the map's files are
  // looked up next to the map.
  const struct {
    std::vector<std::string> args;
    std::string archive;
    std::string cwd;
  } cases[] = {
      {{"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"}, "new.sds", "."},
      {{"c", "-c", "0", "-o", "new.sds", "./maps/../maps/Stream.xml"}, "new.sds", "."},
      {{"c", "-c", "0", "-o", "new.sds", absoluteMap}, "new.sds", "."},
      {{"c", "-c", "0", "-o", "../new.sds", "Stream.xml"}, "new.sds", "maps"},
      {{"c", "-c", "0", "-o", "../../new.sds", "../Stream.xml"}, "new.sds", "maps/sub"},
      {{"c", "-c", "0", "-o", dir_ / "made.sds", absoluteMap}, "made.sds", "maps/sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectRun(c.args, "", 0, c.archive, expected, c.cwd);
  }
}

// Maps written on Windows, and textures whose names hold backslashes, name
// their files with backslashes; the stored names keep them.
TEST_F(CreateTest, BackslashesInPathsLeadIntoFolders) {
  Write("maps/sub/y.bin", "from a folder");
  Write("maps/textures/wall.dds", "wall");
  Write("maps/Stream.xml", Map(Resource("<Type>XML</Type><Path>sub\\y.bin</Path>") +
                               Resource("<Type>Texture</Type><Path>textures\\wall.dds</Path>")));
  std::string expected = ExpectedArchive(
      {"XML", "Texture"}, {{"XML", kNoName, "from a folder"},
                           {"Texture", "textures\\wall.dds", std::string(10, '\0') + "wall"}});
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"}, "", 0, "new.sds", expected);
}

TEST_F(CreateTest, APathMayBeAbsolute) {
  Write("elsewhere/data.bin", "far away");
  Write("maps/Stream.xml", Map(Resource("<Type>Actors</Type><Name>far</Name><Path>" +
                                        (dir_ / "elsewhere/data.bin") + "</Path>")));
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "maps/Stream.xml"}, "", 0, "new.sds",
            ExpectedArchive({"Actors"}, {{"Actors", "far", "far away"}}));
}

// A creation that stops leaves the archive that was there before as it
// was; one that leaves out sources it cannot read runs to its end.
TEST_F(CreateTest, FailuresLeaveTheEarlierArchiveAsItWas) {
  Write("a.bin", "A");
  Write("b.bin", "BB");
  Write("folder/keep", "");
  const std::string good = Resource("<Type>XML</Type><Name>a</Name><Path>a.bin</Path>") +
                           Resource("<Type>Table</Type><Name>b</Name><Path>b.bin</Path>") +
                           Resource("<Type>XML</Type><Path>a.bin</Path>");
  const std::vector<BuiltResource> goodBuilt = {
      {"XML", "a", "A"}, {"Table", "b", "BB"}, {"XML", kNoName, "A"}};
  const struct {
    std::string map;
    std::string out;
    int status;
    std::vector<std::string> types;
    std::vector<BuiltResource> built;
  } cases[] = {
      // Sources that cannot be read are left out, and so are their types, unless
      // another record uses them.
      {Map(Resource("<Type>Speech</Type><Path>gone.bin</Path>") + good +
           Resource("<Type>Effects</Type><Path>folder</Path>")),
       "Unable to open file \"gone.bin\". Ingoring...\n"
       "Unable to open file \"folder\". Ingoring...\n",
       1,
       {"XML", "Table"},
       goodBuilt},
      // A raw Script needs its path like every generic resource.
      {Map(Resource("<Type>Script</Type><Flag>raw</Flag>") + good),
       "Unable to open file \"(null)\". Ingoring...\n",
       1,
       {"XML", "Table"},
       goodBuilt},
      // An invalid definition stops creation: no new archive.
      {Map(good + "<Resource><Name>n</Name></Resource>" + Resource("<Type>Actors</Type>")),
       std::string("Incorrect resource definition! (Type: FFFFFFFF, Name: n, Path: (null))\n") +
           kFailed,
       2,
       {"XML", "Table", "Actors"},
       goodBuilt},
      {Map(good + Resource("<Type>texture</Type><Path>a.bin</Path>")),
       std::string("Incorrect resource definition! (Type: FFFFFFFF, Name: (null), Path: a.bin)\n") +
           kFailed,
       2,
       {"XML", "Table"},
       goodBuilt},
      {Map(good + Resource("<Type>Sound</Type><Name>s</Name>")),
       std::string("Incorrect resource definition! (Type: 15, Name: s, Path: (null))\n") + kFailed,
       2,
       {"XML", "Table", "Sound"},
       goodBuilt},
      // Without a StreamMap root or a Resource element nothing is built, silently.
      {"<Other>" + good + "</Other>", "", 0, {}, {}},
      {Map("<Thing/>"), "", 0, {}, {}},
  };
  const std::string earlier = "the archive the game loads";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    Write("Stream.xml", c.map);
    bool stopped = c.out.find(kFailed) != std::string::npos;
    ExpectRun({"c", "-c", "0", "-o", "new.sds", "Stream.xml"}, c.out, c.status, "new.sds",
              stopped ? "" : ExpectedArchive(c.types, c.built));
    Write("new.sds", earlier);
    ExpectRun({"c", "-c", "0", "-o", "new.sds", "Stream.xml"}, c.out, c.status, "new.sds",
              stopped ? earlier : ExpectedArchive(c.types, c.built));
  }
}

TEST_F(CreateTest, RefusalsBeforeTheArchiveIsCreated) {
  Write("bad.xml", "<StreamMap><Resource>\n</Oops>");
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "folder.xml"));
  Write("Stream.xml", Map(""));
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"c", "Stream.xml"}, "No output path specified!\n"},
      {{"c", "-o", "new.sds"}, "No stream map file specified!\n"},
      {{"c", "-s", "-o", "new.sds"}, "No stream map file specified!\n"},
      {{"c", "-o", "new.sds", "missing.xml"},
       "Error loading stream map!\nFailed to open file\nLine 0"},
      {{"c", "-o", "new.sds", "folder.xml"},
       "Error loading stream map!\nFailed to open file\nLine 0"},
      {{"c", "-o", "new.sds", "bad.xml"},
       "Error loading stream map!\nError reading end tag.\nLine 2"},
      {{"c", "-o", "no/such/new.sds", "Stream.xml"},
       "Unable to create sds file \"no/such/new.sds\"!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectRun(c.args, c.out, 2);  // nothing could be created
  }
}

// As files of the system's such as those of /sys claim a page but deliver a
// few bytes: staged in memory, so that it runs on every system.
TEST_F(CreateTest, ASourceThatDeliversLessThanItsSizeFailsItsResource) {
  morvane::MemoryFileSystem memory;
  memory.WriteFile("a.bin", "A");
  memory.WriteFile("short.bin", std::string(4096, 's'));
  memory.WriteFile("Stream.xml", Map(Resource("<Type>XML</Type><Path>a.bin</Path>") +
                                     Resource("<Type>Table</Type><Path>short.bin</Path>")));
  morvane::FaultInjectingFileSystem files(memory);
  files.ShortenReads("short.bin", 10);
  InProcessResult result = RunInProcess({"c", "-o", "new.sds", "Stream.xml"}, files);
  EXPECT_EQ(
      result.out,
      kBanner + std::string("Unable to create resource from file \"short.bin\"!\n") + kFailed);
  EXPECT_EQ(result.exitCode, 2);
}

// As the files the system makes up as they are read (/proc/version)
// report a size of 0 and deliver their bytes all the same: every way a
// file becomes a resource reads it to its end. A file that holds more
// than the size it reports (it grew) stops the run rather than being
// stored cut. Staged in memory, so that it runs on every system.
TEST_F(CreateTest, SourcesAreReadToTheirEndWhateverSizeTheyReport) {
  const std::string version = "Linux version 6.1.0 (builder@host) #1 SMP PREEMPT_DYNAMIC\n";
  const std::string table = "table bytes";
  const struct {
    std::vector<std::string> args;
    uint64_t reported;  // by version.bin
    std::string out;    // after the banner; empty: the run succeeds
  } cases[] = {
      {{"c", "-o", "new.sds", "Stream.xml"}, 0, ""},
      {{"u", "-w", "t", "version.bin", "-o", "new.sds", "a.sds"}, 0, ""},
      {{"u", "-a", "Table", "v", "version.bin", "-o", "new.sds", "a.sds"}, 0, ""},
      {{"c", "-o", "new.sds", "Stream.xml"},
       5,
       "File \"version.bin\" grew while it was read!\nUnable to create resource from file "
       "\"version.bin\"!\n" +
           std::string(kFailed)},
      {{"u", "-w", "t", "version.bin", "-o", "new.sds", "a.sds"},
       5,
       "File \"version.bin\" grew while it was read!\nUnable to write sds file \"new.sds\"!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " reporting " + std::to_string(c.reported));
    morvane::MemoryFileSystem memory;
    memory.WriteFile("t.bin", table);
    memory.WriteFile("version.bin", version);
    memory.WriteFile("a.sds.xml",
                     Map(Resource("<Type>Table</Type><Name>t</Name><Path>t.bin</Path>")));
    ASSERT_EQ(RunInProcess({"c", "-o", "a.sds", "a.sds.xml"}, memory).exitCode, 0);
    memory.WriteFile("Stream.xml", Map(Resource("<Type>Table</Type><Path>t.bin</Path>") +
                                       Resource("<Type>Table</Type><Path>version.bin</Path>")));
    morvane::FaultInjectingFileSystem files(memory);
    files.MisreportSize("version.bin", c.reported);
    InProcessResult result = RunInProcess(c.args, files);
    EXPECT_TRUE(files.fired());
    if (!c.out.empty()) {
      EXPECT_EQ(result.out, kBanner + c.out);
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_FALSE(memory.ReadFile("new.sds").ok());
      continue;
    }
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(RunInProcess({"e", "-s", "-o", "new.dump", "new.sds"}, memory).exitCode, 0);
    morvane::Result<std::string> dump = memory.ReadFile("new.dump");
    ASSERT_TRUE(dump.ok());
    EXPECT_NE(dump.value().find(version), std::string::npos);
  }
}

TEST_F(CreateTest, ASourceTooLargeForAnEntryFailsItsResource) {
  // An entry's size (payload + 30) is a 32-bit number; this sparse file's
  // 4 GiB cannot be one, and is never read.
  Write("a.bin", "A");
  ASSERT_TRUE(MakeSparseFile(dir_ / "huge.bin", 1ull << 32));
  Write("Stream.xml", Map(Resource("<Type>XML</Type><Path>a.bin</Path>") +
                          Resource("<Type>Table</Type><Path>huge.bin</Path>")));
  ExpectRun({"c", "-c", "0", "-o", "new.sds", "Stream.xml"},
            std::string("Resource from \"huge.bin\" would not fit an sds entry: payloads stay "
                        "below 4 GiB!\nUnable to create resource from file \"huge.bin\"!\n") +
                kFailed,
            2);
}

// One dump record: registry index, entry header fields, a stored checksum
// that creation never compares, the payload.
Bytes DumpRecord(uint32_t registryIndex, uint16_t version, const std::string& payload,
                 const std::vector<uint32_t>& memory = {0, 0, 0, 0}, int64_t size = -1) {
  ByteWriter w;
  w.U32(registryIndex)
      .U32(size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(payload.size() + 30));
  w.U16(version);
  for (uint32_t figure : memory) w.U32(figure);
  w.U32(0xDEADBEEF).Text(payload);
  return w.bytes();
}

Bytes EndRecord() { return ByteWriter().U32(0xFFFFFFFF).Fill(22, 0).bytes(); }

TEST_F(CreateTest, BuildsFromADumpWithItsDescriptorBytesUnchanged) {
  const std::string tail = "<any>descriptor bytes, copied as they are</any>\n";
  ByteWriter dump;
  dump.Raw(DumpRecord(28, 3, "first xml", {1, 2, 3, 4}));
  dump.Raw(DumpRecord(24, 1, std::string(20000, 't'), {10, 0, 0, 0xFFFFFFFF}));
  dump.Raw(DumpRecord(28, 99, ""));  // versions are not compared
  dump.Raw(EndRecord()).Text(tail);
  Write("in.dump", Text(dump.bytes()));

  SdsFixture expected;
  expected.writerEnding = true;
  expected.Type("XML").Type("Table");
  expected.Entry(0, 3, ToBytes("first xml")).Entry(1, 1, Bytes(20000, 't')).Entry(0, 99, {});
  expected.entries[0].memory[0] = 1;
  expected.entries[0].memory[1] = 2;
  expected.entries[0].memory[2] = 3;
  expected.entries[0].memory[3] = 4;
  expected.entries[1].memory[0] = 10;
  expected.entries[1].memory[3] = 0xFFFFFFFF;
  expected.descriptor = tail;
  ExpectRun({"c", "-s", "-c", "0", "-o", "new.sds", "in.dump"}, "", 0, "new.sds",
            Text(expected.Build()));

  // A dump of nothing but the end record.
  Write("in.dump", Text(EndRecord()) + tail);
  SdsFixture empty;
  empty.writerEnding = true;
  empty.descriptor = tail;
  ExpectRun({"c", "-s", "-o", "new.sds", "in.dump"}, "", 0, "new.sds", Text(empty.Build()));
}

TEST_F(CreateTest, ABrokenDumpIsRefusedBeforeAnythingIsCreated) {
  Bytes good = DumpRecord(24, 1, "payload");
  const struct {
    Bytes dump;
    std::string out;
  } cases[] = {
      {ByteWriter().Raw(good).Raw(DumpRecord(29, 1, "x")).Raw(EndRecord()).bytes(),
       "Invalid resource type 29 in sds dump \"in.dump\"!\n"},
      {ByteWriter().Raw(DumpRecord(0xFFFFFFFE, 1, "x")).Raw(EndRecord()).bytes(),
       "Invalid resource type 4294967294 in sds dump \"in.dump\"!\n"},
      {ByteWriter().Raw(good).Raw(DumpRecord(24, 1, "", {0, 0, 0, 0}, 29)).Raw(EndRecord()).bytes(),
       "Invalid entry size 29 in sds dump \"in.dump\"!\n"},
      {good, "Sds dump \"in.dump\" ends without an end record!\n"},
      {ByteWriter().Raw(good).Raw(DumpRecord(24, 1, "short", {0, 0, 0, 0}, 30 + 100)).bytes(),
       "Sds dump \"in.dump\" ends without an end record!\n"},
      {ByteWriter().Raw(good).Fill(10, 0xFF).bytes(),
       "Sds dump \"in.dump\" ends without an end record!\n"},
      {{}, "Sds dump \"in.dump\" ends without an end record!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    WriteFile(dir_ / "in.dump", c.dump);
    ExpectRun({"c", "-s", "-o", "new.sds", "in.dump"}, c.out, 2);
  }
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "folder.dump"));
  ExpectRun({"c", "-s", "-o", "new.sds", "folder.dump"}, "Unable to open sds dump \"folder.dump\"!",
            2);
  ExpectRun({"c", "-s", "-o", "new.sds", "missing.dump"},
            "Unable to open sds dump \"missing.dump\"!", 2);
}

}  // namespace
}  // namespace morvane_test
