// The `e` operation, run as the real binary on archives built byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "support/expected_archive.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

const char kNoName[] = "not available";

struct Record {
  std::string type;
  std::string name;  // kNoName: no Name element
  std::string path;
  std::vector<uint32_t> memory = {};  // the four figures; empty: all zero
};

// The stream map as the tool prints it, for generic records, and the
// `Types` element when `types` is not empty.
std::string StreamMapText(const std::vector<Record>& records,
                          const std::vector<std::string>& types = {}) {
  static const char* const kFigures[] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                                         "OtherVramRequired"};
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";
  if (records.empty() && types.empty()) return TextFileBytes(text + "<StreamMap />\n");
  text += "<StreamMap>\n";
  for (const Record& record : records) {
    text += "    <Resource>\n        <Type>" + record.type + "</Type>\n";
    if (record.name != kNoName) text += "        <Name>" + record.name + "</Name>\n";
    text += "        <Path>" + record.path + "</Path>\n        <Flag>raw</Flag>\n";
    for (size_t i = 0; i < record.memory.size(); ++i) {
      text += std::string("        <") + kFigures[i] + ">" + std::to_string(record.memory[i]) +
              "</" + kFigures[i] + ">\n";
    }
    text += "    </Resource>\n";
  }
  if (!types.empty()) {
    text += "    <Types>\n";
    for (const std::string& type : types) text += "        <Type>" + type + "</Type>\n";
    text += "    </Types>\n";
  }
  return TextFileBytes(text + "</StreamMap>\n");
}

// Three types, five resources: two Tables around the others, an unnamed
// empty one, memory figures on two, chunks of 16 bytes so that payloads
// cross chunk boundaries.
SdsFixture SampleArchive() {
  SdsFixture archive;
  archive.Type("Table").Type("XML").Type("Speech");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("first table"), "tables/one");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<config a=\"1\"/>"), "config & more.xml");
  archive.Entry(0, RegistryVersion("Table"), {}, kNoName);
  archive.Entry(2, RegistryVersion("Speech"), ToBytes("0123456789DDS image"), "tex.dds");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("third table bytes"), "tables/three");
  archive.entries[1].memory[0] = 7;
  archive.entries[3].memory[1] = 0xFFFFFFFF;
  archive.entries[3].memory[3] = 12345;
  archive.blockSize = 16;
  return archive;
}

// The records keep the memory figures where one is not zero.
const std::vector<Record> kSampleRecords = {
    {"Table", "tables/one", "Table_0.bin"},
    {"XML", "config &amp; more.xml", "XML_0.bin", {7, 0, 0, 0}},
    {"Table", kNoName, "Table_1.bin"},
    {"Speech", "tex.dds", "Speech_0.bin", {0, 0xFFFFFFFF, 0, 12345}},
    {"Table", "tables/three", "Table_2.bin"},
};

const FileMap kSampleFiles = {
    {"Table_0.bin", "first table"},
    {"XML_0.bin", "<config a=\"1\"/>"},
    {"Table_1.bin", ""},
    {"Speech_0.bin", "0123456789DDS image"},
    {"Table_2.bin", "third table bytes"},
};

// The records of `fixture` as an sds dump: registry index in front, stored
// checksum kept, then the end record and the whole descriptor.
std::string DumpOf(const SdsFixture& fixture, const std::vector<uint32_t>& registryIndices,
                   const std::vector<size_t>& kept) {
  ByteWriter dump;
  for (size_t i : kept) {
    FixtureEntry entry = fixture.entries[i];
    Bytes stored = EntryHeaderBytes(entry);
    uint32_t checksum = ReferenceFnv1(stored.data(), stored.size());
    entry.typeId = registryIndices[fixture.entries[i].typeId];
    dump.Raw(EntryHeaderBytes(entry)).U32(checksum).Raw(entry.payload);
  }
  dump.U32(0xFFFFFFFF).Fill(22, 0).Text(fixture.DescriptorText());
  return Text(dump.bytes());
}

class ExtractTest : public ::testing::Test {
 protected:
  void WriteArchive(const SdsFixture& fixture) { WriteFile(dir_ / "in.sds", fixture.Build()); }

  // Runs the tool in the temporary folder and checks what it printed and
  // its exit status; every file there but the input archive is then
  // compared.
  void ExpectRun(const std::vector<std::string>& args, const std::string& out, int status,
                 const FileMap& files) {
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.out, kBanner + out);
    EXPECT_EQ(result.exitCode, status);
    FileMap written = FilesIn(dir_.path());
    written.erase("in.sds");
    EXPECT_EQ(written, files);
  }

  TempDir dir_;
};

// Prefixes every name with `folder` and adds the stream map `mapName`.
FileMap InFolder(const std::string& folder, const FileMap& files, const std::string& mapName = "",
                 const std::vector<Record>& records = {},
                 const std::vector<std::string>& types = {}) {
  FileMap result;
  for (const auto& file : files) result[folder + "/" + file.first] = file.second;
  if (!mapName.empty()) result[folder + "/" + mapName] = StreamMapText(records, types);
  return result;
}

FileMap Only(const FileMap& files, const std::vector<std::string>& names) {
  FileMap result;
  for (const std::string& name : names) result[name] = files.at(name);
  return result;
}

TEST_F(ExtractTest, EveryOptionCombinationIntoAFolder) {
  WriteArchive(SampleArchive());
  const std::vector<Record>& all = kSampleRecords;
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
    FileMap files;
  } cases[] = {
      {{"e", "-o", "out", "in.sds"}, "", 0, InFolder("out", kSampleFiles, "Stream.xml", all)},
      {{"extract", "-r", "-o", "out", "in.sds"},
       "",
       0,
       InFolder("out", kSampleFiles, "Stream.xml", all)},
      {{"e", "-n", "-o", "out", "in.sds"}, "", 0, InFolder("out", kSampleFiles)},
      {{"e", "-m", "map.xml", "-o", "out", "in.sds"},
       "",
       0,
       InFolder("out", kSampleFiles, "map.xml", all)},
      {{"e", "-o", "a/b/c", "in.sds"}, "", 0, InFolder("a/b/c", kSampleFiles, "Stream.xml", all)},
      // The filter keeps resources out without counting them.
      {{"e", "-fi", "Table", "-o", "out", "in.sds"},
       "",
       0,
       InFolder("out", Only(kSampleFiles, {"Table_0.bin", "Table_1.bin", "Table_2.bin"}),
                "Stream.xml", {all[0], all[2], all[4]})},
      {{"e", "-fe", "Table", "-fe", "XML", "-o", "out", "in.sds"},
       "",
       0,
       InFolder("out", Only(kSampleFiles, {"Speech_0.bin"}), "Stream.xml", {all[3]})},
      // The last filter option decides which mask counts.
      {{"e", "-fi", "Speech", "-fe", "XML", "-o", "out", "in.sds"},
       "",
       0,
       InFolder("out",
                Only(kSampleFiles, {"Table_0.bin", "Table_1.bin", "Speech_0.bin", "Table_2.bin"}),
                "Stream.xml", {all[0], all[2], all[3], all[4]})},
      {{"e", "-fi", "Sound", "-o", "out", "in.sds"}, "", 0, InFolder("out", {}, "Stream.xml", {})},
      // Without an archive to read nothing is written, not even an empty map.
      {{"e", "-o", "out"}, "No sds file specified!", 2, {}},
      {{"e", "-o", "out", "missing.sds"},
       "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n",
       2,
       {}},
      {{"e", "-n", "-o", "out", "missing.sds"},
       "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n",
       2,
       {}},
      {{"e", "in.sds"}, "No output path specified!\n", 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectRun(c.args, c.out, c.status, c.files);
    for (const char* folder : {"out", "a"}) std::filesystem::remove_all(dir_ / folder);
  }
}

TEST_F(ExtractTest, EveryOptionCombinationIntoADump) {
  SdsFixture archive = SampleArchive();
  WriteArchive(archive);
  const std::vector<uint32_t> indices = {24, 28, 23};
  std::string full = DumpOf(archive, indices, {0, 1, 2, 3, 4});
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string dump;
  } cases[] = {
      {{"e", "-s", "-o", "x.dump", "in.sds"}, "", 0, full},
      // -n and -m play no part, and no folder is made.
      {{"e", "-s", "-n", "-m", "map.xml", "-o", "x.dump", "in.sds"}, "", 0, full},
      // The filter keeps records out, never descriptor entries.
      {{"e", "-s", "-fi", "XML", "-fi", "Speech", "-o", "x.dump", "in.sds"},
       "",
       0,
       DumpOf(archive, indices, {1, 3})},
      // Without an archive to read no dump is written.
      {{"e", "-s", "-o", "x.dump"}, "No sds file specified!", 2, {}},
      {{"e", "-s", "-o", "x.dump", "missing.sds"},
       "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n",
       2,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectRun(c.args, c.out, c.status, c.dump.empty() ? FileMap() : FileMap{{"x.dump", c.dump}});
    std::filesystem::remove(dir_ / "x.dump");
  }
  ExpectRun({"e", "-s", "-o", "no/such/folder.dump", "in.sds"},
            "Unable to open output file \"no/such/folder.dump\"!\n", 2, {});
}

TEST_F(ExtractTest, AWalkThatEndsEarlyKeepsWhatCameBefore) {
  SdsFixture damaged = SampleArchive();
  damaged.entries[2].badChecksum = true;
  SdsFixture overcounted = SampleArchive();
  overcounted.resourceCount = 6;
  const std::string warning = "Warning: Stream not fully processed!\n";
  const std::vector<Record>& all = kSampleRecords;

  // The resources read before use only two types of the table: the map
  // keeps the whole table.
  WriteArchive(damaged);
  ExpectRun({"e", "-o", "out", "in.sds"}, warning, 1,
            InFolder("out", Only(kSampleFiles, {"Table_0.bin", "XML_0.bin"}), "Stream.xml",
                     {all[0], all[1]}, {"Table", "XML", "Speech"}));
  std::filesystem::remove_all(dir_ / "out");
  ExpectRun({"e", "-s", "-o", "x.dump", "in.sds"}, warning, 1,
            {{"x.dump", DumpOf(damaged, {24, 28, 25}, {0, 1})}});
  std::filesystem::remove(dir_ / "x.dump");

  WriteArchive(overcounted);
  ExpectRun({"e", "-o", "out", "in.sds"}, warning, 1,
            InFolder("out", kSampleFiles, "Stream.xml", all));
}

TEST_F(ExtractTest, RunningNumbersCountPerArchiveType) {
  // The type table names Table twice: each archive type counts its own
  // resources, so both first Tables want Table_0.bin.
  SdsFixture archive;
  archive.Type("Table").Type("Table");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("a"), "a");
  archive.Entry(1, RegistryVersion("Table"), ToBytes("b"), "b");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("c"), "c");
  archive.Entry(1, RegistryVersion("Table"), ToBytes("d"), "d");
  archive.deflate = true;
  WriteArchive(archive);
  ExpectRun({"e", "-o", "out", "in.sds"},
            "Duplicate file name \"Table_0.bin\", saved as \"Table_0_1.bin\"!\n"
            "Duplicate file name \"Table_1.bin\", saved as \"Table_1_1.bin\"!\n",
            0,
            InFolder("out",
                     {{"Table_0.bin", "a"},
                      {"Table_0_1.bin", "b"},
                      {"Table_1.bin", "c"},
                      {"Table_1_1.bin", "d"}},
                     "Stream.xml",
                     {{"Table", "a", "Table_0.bin"},
                      {"Table", "b", "Table_0_1.bin"},
                      {"Table", "c", "Table_1.bin"},
                      {"Table", "d", "Table_1_1.bin"}}));
}

TEST_F(ExtractTest, NoResourceOverwritesTheStreamMap) {
  WriteArchive(SampleArchive());
  std::vector<Record> records = kSampleRecords;
  records[0].path = "Table_0_1.bin";
  FileMap files = kSampleFiles;
  files.erase("Table_0.bin");
  files["Table_0_1.bin"] = "first table";
  ExpectRun({"e", "-m", "Table_0.bin", "-o", "out", "in.sds"},
            "Duplicate file name \"Table_0.bin\", saved as \"Table_0_1.bin\"!\n", 0,
            InFolder("out", files, "Table_0.bin", records));
  // Without a stream map the name is free.
  std::filesystem::remove_all(dir_ / "out");
  ExpectRun({"e", "-n", "-m", "Table_0.bin", "-o", "out", "in.sds"}, "", 0,
            InFolder("out", kSampleFiles));
}

// The data stream ends 84 bytes before the payload does: the file gets the
// bytes that exist, and the run says that the rest is missing.
TEST_F(ExtractTest, APayloadCutShortGivesOnlyTheBytesThatExist) {
  SdsFixture archive;
  archive.Type("XML");
  archive.Entry(0, RegistryVersion("XML"), ToBytes("only these bytes"), "cut.xml");
  archive.entries[0].sizeOverride = 30 + 100;
  WriteArchive(archive);
  ExpectRun({"e", "-o", "out", "in.sds"},
            "Warning: Data stream ends 84 bytes before the end of the last resource!\n", 1,
            InFolder("out", {{"XML_0.bin", "only these bytes"}}, "Stream.xml",
                     {{"XML", "cut.xml", "XML_0.bin"}}));
}

TEST_F(ExtractTest, APathTooLongIsRefusedAndItsBytesSkipped) {
  MORVANE_SKIP_ON_WINDOWS(
      "the test compares files at paths of 32767 characters, past what its own file calls open");
  SdsFixture archive;
  archive.Type("Table").Type("FrameNameTable");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("t0"), "t0");
  archive.Entry(1, RegistryVersion("FrameNameTable"), ToBytes("frames"), "f0");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("t1"), "t1");
  WriteArchive(archive);
  // An absolute folder 15 bytes short of the longest path: room for
  // "/Table_0.bin", not for "/FrameNameTable_0.bin".
  std::string relative;
  while (dir_.path().size() + 1 + relative.size() + 201 < 4095 - 15) {
    relative += std::string(200, 'a') + "/";
  }
  relative += std::string(4095 - 15 - dir_.path().size() - 1 - relative.size(), 'b');
  const std::string folder = dir_ / relative;
  ASSERT_EQ(folder.size(), 4095u - 15);
  // Without a map, whose temporary file would not fit either.
  ExpectRun({"e", "-n", "-o", folder, "in.sds"},
            "Path \"" + (folder + "/FrameNameTable_0.bin").substr(0, 200) +
                "\" is longer than 4095 characters!\n",
            1, InFolder(relative, {{"Table_0.bin", "t0"}, {"Table_1.bin", "t1"}}));
  std::filesystem::remove_all(dir_ / relative.substr(0, 200));
  // A stream map path too long ends the extraction before the archive is read.
  ExpectRun({"e", "-m", std::string(20, 'm'), "-o", folder, "in.sds"},
            "Path \"" + folder.substr(0, 200) + "\" is longer than 4095 characters!\n", 2, {});
}

TEST_F(ExtractTest, WriteErrorsAreReportedNamingTheFile) {
  SdsFixture archive;
  archive.Type("Table");
  archive.Entry(0, RegistryVersion("Table"), Bytes(70000, 'x'), "t0");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("t1"), "t1");
  morvane::MemoryFileSystem memory;
  memory.WriteFile("in.sds", Text(archive.Build()));
  // Files stop taking bytes at 100: the map and the first table are cut.
  morvane::FaultInjectingFileSystem files(memory);
  files.LimitFileSize(100);
  InProcessResult result = RunInProcess({"e", "-o", "out", "in.sds"}, files);
  const std::string out = std::string("out") + kSeparator;
  EXPECT_EQ(result.out, std::string(kBanner) + "Unable to write \"" + out + "Table_0.bin\"!\n" +
                            "Unable to write stream map file \"" + out + "Stream.xml\"!");
  EXPECT_EQ(result.exitCode, 2);  // without its map the extraction is lost
  morvane::Result<std::string> kept = memory.ReadFile("out/Table_1.bin");
  EXPECT_TRUE(kept.ok());
  EXPECT_EQ(kept.value(), "t1");
}

}  // namespace
}  // namespace morvane_test
