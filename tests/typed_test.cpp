// The typed resources (textures, mipmaps, sounds, audio sectors, scripts,
// memory files) through the real binary: archives built byte by byte are
// extracted, their files and stream map records compared, and created back;
// every created archive is compared byte for byte with one built by the
// fixture builder. `-c 0` keeps every chunk stored, so the expected bytes
// need no deflate of their own.
#include <gtest/gtest.h>

#include <cstdio>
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

// Descriptor name of an entry that was given none. Extraction leaves it out of the record, and
// creation puts it back for a record that names nothing, as the script cases below show.
const char kNoName[] = "not available";
// Last line of a creation that was stopped, behind the message that gives the reason; it goes with
// exit status 2.
const char kFailed[] = "Failed to process resource! Created sds is possibly corrupt!\n";

// The stream map as the tool prints it, from its Resource elements.
std::string MapText(const std::string& records) {
  return TextFileBytes(
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<StreamMap>\n" + records +
      "</StreamMap>\n");
}

// Four spaces for each level: depth 2 is a child of Resource, depth 3 a child of the Script
// element inside it. The maps are compared as text, so indent and line end count.
std::string Child(const std::string& element, const std::string& text, int depth = 2) {
  return std::string(4 * depth, ' ') + "<" + element + ">" + text + "</" + element + ">\n";
}

// The closing line has a fixed length of 16 characters, which the round trip test relies on when
// it puts the memory figures in front of it.
std::string Record(const std::string& type, const std::string& children) {
  return "    <Resource>\n" + Child("Type", type) + children + "    </Resource>\n";
}

// The form for a file whose four hash words are all zero: it has neither Hash nor Crc.
std::string ScriptChild(const std::string& name, const std::string& path) {
  return "        <Script>\n" + Child("Name", name, 3) + Child("Path", path, 3) +
         "        </Script>\n";
}

// The memory figures that close a record.
std::string Figures(const MemoryFigures& memory) {
  // The order of the elements is that of the array: index 0 is SlotRamRequired and index 3 is
  // OtherVramRequired.
  return Child("SlotRamRequired", std::to_string(memory[0])) +
         Child("SlotVramRequired", std::to_string(memory[1])) +
         Child("OtherRamRequired", std::to_string(memory[2])) +
         Child("OtherVramRequired", std::to_string(memory[3]));
}

// A Script element whose file carries hash words, with the CRC-32 of its
// contents.
std::string HashedScriptChild(const std::string& name, const std::string& path,
                              const std::string& hash, const Bytes& contents) {
  // Eight hex digits and the terminating zero. The padding in the format keeps leading zeros, so
  // that a small CRC still takes eight digits.
  char crc[9];
  snprintf(crc, sizeof(crc), "%08X", ReferenceCrc32(contents));
  return "        <Script>\n" + Child("Name", name, 3) + Child("Path", path, 3) +
         Child("Hash", hash, 3) + Child("Crc", crc, 3) + "        </Script>\n";
}

// The name is the one the payload stores where it has one, such as sfx/wind, the directory for a
// script, and the descriptor name for a texture or mipmap.
std::string Mismatch(const std::string& name) {
  return "Warning: Fields of resource \"" + name + "\" do not match its payload size!\n";
}

// A stream map written by hand for creation.
std::string InputMap(const std::string& resources) {
  return "<StreamMap>" + resources + "</StreamMap>";
}

// Adds the extraction step to the folder fixture. The out folder stays behind after Extract, so a
// test can go on to create an archive from out/Stream.xml and the files beside it.
class TypedTest : public ToolFolderTest {
 protected:
  // Extracts `archive` into a fresh out/ and returns its files.
  FileMap Extract(const SdsFixture& archive, const std::string& out, int status) {
    // Files left by the case before would otherwise turn up in the returned map and fail the
    // comparison.
    std::filesystem::remove_all(dir_ / "out");
    WriteFile(dir_ / "in.sds", archive.Build());
    ExpectRun({"e", "-o", "out", "in.sds"}, out, status);
    return FilesIn(dir_ / "out");
  }
};

// One resource of one typed kind: what extraction writes for it. Created
// again, it comes back as it was: descriptor name, payload and figures.
struct TypedCase {
  const char* label;
  std::string type;
  std::string name;  // descriptor name in the archive
  // Also the payload expected after creation, so whatever the files and the record fail to carry
  // shows as a difference.
  Bytes payload;
  FileMap files;        // extracted files beside the stream map
  std::string records;  // its Resource element, but for the figures that end it
};

// Each case goes through the tool both ways: the archive is extracted and its files and map
// compared, then the map just written is used to create an archive, which must equal one built
// from the same type, name, payload and figures.
TEST_F(TypedTest, EveryKindIsExtractedToItsFilesAndRecordAndCreatedBack) {
  // Ten bytes that become the 20 digits 01AB00102030405060FF in the record. The values include
  // ones with a leading zero digit and ones above 0x7F, so lost padding or a sign would show.
  const Bytes textureHead = {0x01, 0xAB, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF};
  // A mipmap head is one byte shorter than that of a texture: nine bytes, 18 digits.
  const Bytes mipmapHead = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10, 0x0F};
  // More than 255 bytes, so the bank size needs more than one byte of its field.
  const Bytes bank = RandomBytes(300, 1);
  const Bytes sectors = RandomBytes(5000, 2);
  const Bytes memory = RandomBytes(64, 3);
  const Bytes mainLua = RandomBytes(120, 4);
  const Bytes utilLua = RandomBytes(80, 5);
  // 5 + 300 = 305 characters, more than one length byte could count. Only kinds with wider length
  // fields, MemFile and Script, are given it.
  const std::string longFolder = "data/" + std::string(300, 'f');
  // A texture's record has no Name where its Path already is the descriptor name. A mipmap's Path
  // gains the prefix MIP_, so its record needs Name as well. For sounds, sectors and memory files
  // Name is the stored name, Path is the part behind the last slash, with .fsb added for a sound,
  // and SourceDataDescription appears only where the descriptor name differs from Name.
  const TypedCase cases[] = {
      {"texture",
       "Texture",
       "wall.dds",
       TexturePayload(textureHead, ToBytes("image bytes")),
       {{"wall.dds", "image bytes"}},
       Record("Texture", Child("Path", "wall.dds") + Child("Header", "01AB00102030405060FF"))},
      {"texture without image",
       "Texture",
       "empty.dds",
       textureHead,
       {{"empty.dds", ""}},
       Record("Texture", Child("Path", "empty.dds") + Child("Header", "01AB00102030405060FF"))},
      {"mipmap",
       "Mipmap",
       "wall.dds",
       TexturePayload(mipmapHead, ToBytes("smaller image")),
       {{"MIP_wall.dds", "smaller image"}},
       Record("Mipmap", Child("Name", "wall.dds") + Child("Path", "MIP_wall.dds") +
                            Child("Header", "FEDCBA98765432100F"))},
      // The stored name is the record's Name; the descriptor's own name,
      // where it differs, follows the other children.
      {"sound",
       "Sound",
       "wind",
       SoundPayload("sfx/ambient/wind", bank),
       {{"wind.fsb", Text(bank)}},
       Record("Sound", Child("Name", "sfx/ambient/wind") + Child("Path", "wind.fsb") +
                           Child("SourceDataDescription", "wind"))},
      {"sound whose name ends in /",
       "Sound",
       "s",
       SoundPayload("sfx/", bank),
       {{".fsb", Text(bank)}},
       Record("Sound",
              Child("Name", "sfx/") + Child("Path", ".fsb") + Child("SourceDataDescription", "s"))},
      {"sound named as it stores its name",
       "Sound",
       "sfx/wind",
       SoundPayload("sfx/wind", bank),
       {{"wind.fsb", Text(bank)}},
       Record("Sound", Child("Name", "sfx/wind") + Child("Path", "wind.fsb"))},
      {"audio sectors",
       "AudioSectors",
       "harbour",
       AudioSectorPayload("streams/harbour_01", sectors),
       {{"harbour_01", Text(sectors)}},
       Record("AudioSectors", Child("Name", "streams/harbour_01") + Child("Path", "harbour_01") +
                                  Child("SourceDataDescription", "harbour"))},
      {"memory file",
       "MemFile",
       "startup",
       MemFilePayload("config/startup.bin", memory),
       {{"startup.bin", Text(memory)}},
       Record("MemFile", Child("Name", "config/startup.bin") + Child("Path", "startup.bin") +
                             Child("SourceDataDescription", "startup"))},
      // A script keeps its directory's descriptor name and, for each file
      // with hash words, the words and the CRC-32 of the contents.
      {"script",
       "Script",
       "city scripts",
       ScriptPayload("scripts/city",
                     {{"scripts/city/main.lua", {1, 0xABCDEF01, 0, 0xFFFFFFFF}, mainLua},
                      {"scripts/city/util.lua", {0, 0, 0, 0}, utilLua}}),
       {{"main.lua", Text(mainLua)}, {"util.lua", Text(utilLua)}},
       Record("Script", Child("Name", "city scripts") + Child("Path", "scripts/city") +
                            HashedScriptChild("scripts/city/main.lua", "main.lua",
                                              "00000001ABCDEF0100000000FFFFFFFF", mainLua) +
                            ScriptChild("scripts/city/util.lua", "util.lua"))},
      {"script without files",
       "Script",
       kNoName,
       ScriptPayload("scripts/none", {}),
       {},
       Record("Script", Child("Path", "scripts/none"))},
      // Stored names longer than the listing shows are kept whole.
      {"memory file with a long stored name",
       "MemFile",
       "m",
       MemFilePayload(longFolder + "/startup.bin", memory),
       {{"startup.bin", Text(memory)}},
       Record("MemFile", Child("Name", longFolder + "/startup.bin") + Child("Path", "startup.bin") +
                             Child("SourceDataDescription", "m"))},
      {"script with long stored names",
       "Script",
       kNoName,
       ScriptPayload(longFolder, {{longFolder + "/main.lua", {0, 0, 0, 7}, mainLua}}),
       {{"main.lua", Text(mainLua)}},
       Record("Script", Child("Path", longFolder) +
                            HashedScriptChild(longFolder + "/main.lua", "main.lua",
                                              "00000000000000000000000000000007", mainLua))},
  };
  // Figures on the entry, none in the record: a record without figures
  // builds its entry with zeros.
  for (const MemoryFigures& memory : {MemoryFigures{0, 4096, 0, 0}, MemoryFigures{0, 0, 0, 0}}) {
    // The whole table runs twice, first with 4096 as the second figure and then with zeros, to
    // cover records with and without the figures.
    for (const TypedCase& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " with figures " + std::to_string(memory[1]));
      SdsFixture archive;
      archive.Type(c.type).Entry(0, RegistryVersion(c.type), c.payload, c.name);
      for (int i = 0; i < 4; ++i) archive.entries[0].memory[i] = memory[i];
      // Copies, since the table is used again in the second pass and both values are completed
      // below.
      FileMap files = c.files;
      std::string record = c.records;
      // The closing line is 4 spaces, 11 characters of tag and a line end, 16 in all, so the
      // figures become the last children of the record. With zeros the record stays as the table
      // has it.
      if (memory[1] != 0) record.insert(record.size() - 16, Figures(memory));
      // FilesIn returns the stream map among the other files, so one comparison covers the record,
      // the contents and any file too many or too few.
      files["Stream.xml"] = MapText(record);
      EXPECT_EQ(Extract(archive, "", 0), files);
      // Must follow Extract, whose output folder it reads. The archive is expected to list this
      // one type and hold this one entry.
      ExpectCreated("out/Stream.xml", "", 0,
                    ExpectedArchive({c.type}, {{c.type, c.name, Text(c.payload), memory}}));
    }
  }
}

// Both entries are called t, yet the prefix of the mipmap keeps their files apart without a
// duplicate warning. The 10 and 9 head bytes have no map to go to, so the files hold the image
// alone.
TEST_F(TypedTest, WithoutAStreamMapTheTextureHeaderIsDropped) {
  SdsFixture archive;
  archive.Type("Texture").Type("Mipmap");
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Filler(10, 1), ToBytes("tex")), "t");
  archive.Entry(1, RegistryVersion("Mipmap"), TexturePayload(Filler(9, 2), ToBytes("mip")), "t");
  WriteFile(dir_ / "in.sds", archive.Build());
  // The tool is run directly, as Extract has no place for the -n option.
  ExpectRun({"e", "-n", "-o", "out", "in.sds"}, "", 0);
  // The comparison also fails if a Stream.xml was written in spite of -n.
  EXPECT_EQ(FilesIn(dir_ / "out"), (FileMap{{"t", "tex"}, {"MIP_t", "mip"}}));
}

// An archive of every kind, with hash words and memory figures, in chunks of
// 64 bytes that entries cross: extracted, created, extracted and created
// again. The first creation cuts its chunks as the tool does and keeps
// everything else: names, payloads, hash words, figures; from then on
// nothing changes.
TEST_F(TypedTest, EveryKindRoundTripsByteForByte) {
  SdsFixture first = EveryTypeArchive(64, false);
  // Sets the last figure on all entries, so that their records carry figures. The Table keeps the
  // 7 that EveryTypeArchive gave its first one and so has two that are not zero.
  for (FixtureEntry& entry : first.entries) entry.memory[3] = 512;
  WriteFile(dir_ / "first.sds", first.Build());
  // Each of the four runs reads what the one before it wrote, so their order is fixed. Separate
  // folders and archive names keep both generations for the comparisons below.
  ExpectRun({"e", "-o", "out1", "first.sds"}, "", 0);
  ExpectRun({"c", "-c", "0", "-o", "second.sds", "out1/Stream.xml"}, "", 0);
  ExpectRun({"e", "-o", "out2", "second.sds"}, "", 0);
  ExpectRun({"c", "-c", "0", "-o", "third.sds", "out2/Stream.xml"}, "", 0);

  FileMap extracted = FilesIn(dir_ / "out1");
  std::vector<std::string> names;
  for (const auto& file : extracted) names.push_back(file.first);
  // Eight entries give ten files: the script is split into two, and the stream map is added. The
  // Table and XML entries get numbered names made from their type. The list is in byte order,
  // capitals before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"MIP_tex.dds", "Stream.xml", "Table_0.bin",
                                             "XML_0.bin", "harbour_01", "main.lua", "startup.bin",
                                             "tex.dds", "util.lua", "wind.fsb"}));
  // This includes Stream.xml, so the records of both extractions are equal too, not only the
  // contents.
  EXPECT_EQ(FilesIn(dir_ / "out2"), extracted);

  // The expected archive is put together from the fixture's own parts, with types in the order the
  // fixture registered them.
  std::vector<std::string> types;
  for (const FixtureType& type : first.types) types.push_back(type.name);
  std::vector<BuiltResource> resources;
  for (size_t i = 0; i < first.entries.size(); ++i) {
    const FixtureEntry& entry = first.entries[i];
    // typeId is a place in the list of types, and names runs parallel to entries, so the same i
    // serves both.
    resources.push_back({types[entry.typeId],
                         first.names[i],
                         Text(entry.payload),
                         {entry.memory[0], entry.memory[1], entry.memory[2], entry.memory[3]}});
  }
  // The second archive is measured against the fixture builder and the third against the second.
  // The first is left out, as its 64 byte chunks are not how the tool cuts them.
  std::string second = ReadFile(dir_ / "second.sds");
  EXPECT_TRUE(SameBytes(second, ExpectedArchive(types, resources)));
  EXPECT_TRUE(SameBytes(ReadFile(dir_ / "third.sds"), second));
}

// Fields that disagree with the payload size are reported in one line; only
// the bytes the payload holds are written, and the Table behind each case
// is read from its own place.
TEST_F(TypedTest, FieldsThatDisagreeWithThePayloadSizeAreReported) {
  const Bytes bank = Filler(5, 0x11);
  Bytes bankCut = SoundPayload("sfx/wind", Filler(100, 0x11));
  // The payload is 1 + 8 + 4 + 100 = 113 bytes; without the last 95 it ends after 5 bytes of bank,
  // while its size field still says 100. What can be written is then the same as bank.
  bankCut.resize(bankCut.size() - 95);
  // The opposite case: the size field says 5, and three more bytes follow the bank.
  Bytes bankLeftOver = Concat({SoundPayload("sfx/wind", bank), Filler(3, 0)});
  Bytes nameCut = AudioSectorPayload("streams/short", {});
  // The length byte says 14, for 13 characters and the zero byte, but only five characters are
  // left behind it: strea. No data remains, so the file is expected to be empty.
  nameCut.resize(6);
  Bytes countTooLarge = ScriptPayload("dir", {{"a.lua", {1, 2, 3, 4}, ToBytes("abc")}});
  // The directory length takes bytes 0 and 1 and dir takes 2 to 4, so the count starts at byte 5.
  // The payload now claims more files than the one it holds.
  countTooLarge[5] = 3;  // file count
  Bytes contentsCut = ScriptPayload("dir", {{"a.lua", {1, 2, 3, 4}, Filler(30, 0x22)}});
  // The size field still says 30, but 10 bytes of contents remain. The cut ends inside the
  // contents, so the name and hash words are whole.
  contentsCut.resize(contentsCut.size() - 20);
  // Shared by both sound cases: a bank cut short and one with bytes behind it leave the same
  // record.
  const std::string soundRecord =
      Record("Sound", Child("Name", "sfx/wind") + Child("Path", "wind.fsb") +
                          Child("SourceDataDescription", "s"));
  // The CRC-32 is that of the bytes the file was given.
  auto scriptRecord = [](const Bytes& written) {
    // The four words 1, 2, 3 and 4 are written as eight digits each. There is no Name child, as
    // the script cases have no descriptor name.
    return Record("Script", Child("Path", "dir") +
                                HashedScriptChild("a.lua", "a.lua",
                                                  "00000001000000020000000300000004", written));
  };
  // The head cases sit below the lengths of 10 and 9 bytes; the 8 byte mipmap is just one short.
  // Such a payload goes out under a numbered name with the raw flag. A MemFile with a count of 2
  // gets a record with a Path, although no file is written for it.
  const struct {
    const char* label;
    std::string type;
    std::string name;
    Bytes payload;
    // What the tool prints behind its banner: one line for each case.
    std::string out;
    FileMap files;
    // The record of the typed resource alone; the loop adds that of the Table.
    std::string records;
  } cases[] = {
      {"sound bank cut short",
       "Sound",
       "s",
       bankCut,
       Mismatch("sfx/wind"),
       {{"wind.fsb", Text(bank)}},
       soundRecord},
      {"bytes behind the sound bank",
       "Sound",
       "s",
       bankLeftOver,
       Mismatch("sfx/wind"),
       {{"wind.fsb", Text(bank)}},
       soundRecord},
      {"audio sector name cut short",
       "AudioSectors",
       "a",
       nameCut,
       Mismatch("strea"),
       {{"strea", ""}},
       Record("AudioSectors", Child("Name", "strea") + Child("Path", "strea") +
                                  Child("SourceDataDescription", "a"))},
      {"script count larger than its files",
       "Script",
       kNoName,
       countTooLarge,
       Mismatch("dir"),
       {{"a.lua", "abc"}},
       scriptRecord(ToBytes("abc"))},
      {"script file cut short",
       "Script",
       kNoName,
       contentsCut,
       Mismatch("dir"),
       {{"a.lua", Text(Filler(10, 0x22))}},
       scriptRecord(Filler(10, 0x22))},
      // No room for the header: kept whole as a raw payload, nothing lost.
      {"texture shorter than its header",
       "Texture",
       "t.dds",
       Filler(4, 0x33),
       Mismatch("t.dds"),
       {{"Texture_0.bin", Text(Filler(4, 0x33))}},
       Record("Texture",
              Child("Name", "t.dds") + Child("Path", "Texture_0.bin") + Child("Flag", "raw"))},
      {"mipmap shorter than its header",
       "Mipmap",
       "m.dds",
       Filler(8, 0x33),
       Mismatch("m.dds"),
       {{"Mipmap_0.bin", Text(Filler(8, 0x33))}},
       Record("Mipmap",
              Child("Name", "m.dds") + Child("Path", "Mipmap_0.bin") + Child("Flag", "raw"))},
      // Nothing behind another file count can be read; the record stays.
      {"memory file of two files",
       "MemFile",
       "m",
       MemFilePayload("cfg/two.bin", Filler(9, 1), 2),
       "# Files != 1!\n",
       {},
       Record("MemFile", Child("Name", "cfg/two.bin") + Child("Path", "two.bin") +
                             Child("SourceDataDescription", "m"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SdsFixture archive;
    archive.Type(c.type).Type("Table");
    archive.Entry(0, RegistryVersion(c.type), c.payload, c.name);
    // A known entry behind the damaged one: if the reader lost its place, tbl or its record would
    // come out wrong.
    archive.Entry(1, RegistryVersion("Table"), ToBytes("tbl"), "after");
    FileMap files = c.files;
    files["Table_0.bin"] = "tbl";
    files["Stream.xml"] =
        MapText(c.records + Record("Table", Child("Name", "after") + Child("Path", "Table_0.bin") +
                                                Child("Flag", "raw")));
    // Status 1 goes with the report even though the files and the map are written. These cases are
    // extracted only, not created again.
    EXPECT_EQ(Extract(archive, c.out, 1), files);
  }
}

// Typed file names follow the rules of every extracted name: none leads
// out of the output folder, none is written twice, and the record names
// the file that was written, so that creation restores every name.
TEST_F(TypedTest, TypedFileNamesAreCheckedAndKeptApart) {
  // The contents are single letters, A to K in the order of the entries, so the comparison shows
  // which entry ended up under which name. Order matters: the first to use a name keeps it, and
  // later ones get a number.
  SdsFixture archive;
  archive.Type("Texture").Type("Mipmap").Type("Sound").Type("Script").Type("MemFile").Type(
      "AudioSectors");
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Filler(10, 1), ToBytes("A")),
                "w.dds");
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Filler(10, 2), ToBytes("B")),
                "w.dds");
  // Written as MIP_w.dds, so it does not clash with the textures called w.dds.
  archive.Entry(1, RegistryVersion("Mipmap"), TexturePayload(Filler(9, 3), ToBytes("C")), "w.dds");
  // This texture's plain name equals the file name just made for the mipmap, so names are kept
  // apart across types, too.
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Filler(10, 4), ToBytes("D")),
                "MIP_w.dds");
  archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Filler(10, 5), ToBytes("E")),
                "../evil.dds");
  // The stored names differ only in their folder, which is not part of the file name: both lead to
  // wind.fsb.
  archive.Entry(2, RegistryVersion("Sound"), SoundPayload("a/wind", ToBytes("F")), "s");
  archive.Entry(2, RegistryVersion("Sound"), SoundPayload("b/wind", ToBytes("G")), "s");
  // The same clash inside a single script. The record must keep both stored names whole and give
  // the second file its new Path.
  archive.Entry(3, RegistryVersion("Script"),
                ScriptPayload("d", {{"x/init.lua", {0, 0, 0, 0}, ToBytes("H")},
                                    {"y/init.lua", {0, 0, 0, 0}, ToBytes("I")}}));
  // The file part equals the name of the stream map itself. The map keeps that name, and the
  // resource is saved as Stream_1.xml.
  archive.Entry(4, RegistryVersion("MemFile"), MemFilePayload("cfg/Stream.xml", ToBytes("J")), "m");
  // There is no forward slash to cut at, so the whole name is checked, and the backslash form of a
  // parent folder is refused as well.
  archive.Entry(5, RegistryVersion("AudioSectors"), AudioSectorPayload("..\\evil", ToBytes("K")),
                "a");
  // The head of the first texture, ten bytes of 0x01, as 20 digits.
  const std::string header10 = "01010101010101010101";
  // The lines come in the order of the entries. Two names are refused and five changed, and the
  // status is 1 although the other files are written.
  FileMap files = Extract(archive,
                          "Duplicate file name \"w.dds\", saved as \"w_1.dds\"!\n"
                          "Duplicate file name \"MIP_w.dds\", saved as \"MIP_w_1.dds\"!\n"
                          "Refusing unsafe file name \"../evil.dds\"!\n"
                          "Duplicate file name \"wind.fsb\", saved as \"wind_1.fsb\"!\n"
                          "Duplicate file name \"init.lua\", saved as \"init_1.lua\"!\n"
                          "Duplicate file name \"Stream.xml\", saved as \"Stream_1.xml\"!\n"
                          "Refusing unsafe file name \"..\\evil\"!\n",
                          1);
  std::string map = files["Stream.xml"];
  // The map is taken out so that the short contents can be compared on their own and the long text
  // separately below.
  files.erase("Stream.xml");
  EXPECT_EQ(files, (FileMap{{"w.dds", "A"},
                            {"w_1.dds", "B"},
                            {"MIP_w.dds", "C"},
                            {"MIP_w_1.dds", "D"},
                            {"wind.fsb", "F"},
                            {"wind_1.fsb", "G"},
                            {"init.lua", "H"},
                            {"init_1.lua", "I"},
                            {"Stream_1.xml", "J"}}));
  // A texture saved under another name gets a Name child with its descriptor name, which creation
  // uses instead of the Path: w_1.dds comes back as w.dds. The payloads expected after creation
  // skip entries 4 and 9, the refused ones, and AudioSectors is missing from the types because its
  // only resource was refused.
  EXPECT_EQ(
      map,
      MapText(Record("Texture", Child("Path", "w.dds") + Child("Header", header10)) +
              Record("Texture", Child("Name", "w.dds") + Child("Path", "w_1.dds") +
                                    Child("Header", "02020202020202020202")) +
              Record("Mipmap", Child("Name", "w.dds") + Child("Path", "MIP_w.dds") +
                                   Child("Header", "030303030303030303")) +
              Record("Texture", Child("Name", "MIP_w.dds") + Child("Path", "MIP_w_1.dds") +
                                    Child("Header", "04040404040404040404")) +
              Record("Sound", Child("Name", "a/wind") + Child("Path", "wind.fsb") +
                                  Child("SourceDataDescription", "s")) +
              Record("Sound", Child("Name", "b/wind") + Child("Path", "wind_1.fsb") +
                                  Child("SourceDataDescription", "s")) +
              Record("Script", Child("Path", "d") + ScriptChild("x/init.lua", "init.lua") +
                                   ScriptChild("y/init.lua", "init_1.lua")) +
              Record("MemFile", Child("Name", "cfg/Stream.xml") + Child("Path", "Stream_1.xml") +
                                    Child("SourceDataDescription", "m"))));
  // The refused files were never written and have no records, so creation
  // does not look for them.
  ExpectCreated("out/Stream.xml", "", 0,
                ExpectedArchive({"Texture", "Mipmap", "Sound", "Script", "MemFile"},
                                {{"Texture", "w.dds", Text(archive.entries[0].payload)},
                                 {"Texture", "w.dds", Text(archive.entries[1].payload)},
                                 {"Mipmap", "w.dds", Text(archive.entries[2].payload)},
                                 {"Texture", "MIP_w.dds", Text(archive.entries[3].payload)},
                                 {"Sound", "s", Text(archive.entries[5].payload)},
                                 {"Sound", "s", Text(archive.entries[6].payload)},
                                 {"Script", kNoName, Text(archive.entries[7].payload)},
                                 {"MemFile", "m", Text(archive.entries[8].payload)}}));
}

// Heads are checked before anything of their resource is written: a refused
// definition stops creation, and the archive holds exactly the resource
// before it, valid and complete.
TEST_F(TypedTest, HeadsAreCheckedBeforeAnythingIsWritten) {
  Write("maps/before.bin", "b");
  // The body that the Path of each tested resource leads to; the cases differ in what is put in
  // front of it.
  Write("maps/data.bin", "data");
  const Bytes data = ToBytes("data");
  // 255 is the most the one length byte of a sound can count, so one more character must be
  // refused.
  const std::string name255(255, 'n');
  // An audio sector's length byte also counts the zero behind the name, so 254 characters fill it:
  // 254 + 1 = 255.
  const std::string name254(254, 'n');
  // Printed after the specific message. It gives the Path of the resource, not its name.
  const std::string refusedName = "Unable to create resource from file \"data.bin\"!\n";
  // The payload expected for an accepted texture or mipmap. The caller writes out the full head of
  // 10 or 9 bytes, zeros included.
  auto header = [](const Bytes& bytes) { return Concat({bytes, ToBytes("data")}); };
  // Short headers are filled up with zeros at the end: 01AB gives 01 AB and eight zero bytes, and
  // the odd ABC gives AB C0. Two digits make a byte, so the limits are 20 digits for a texture and
  // 18 for a mipmap. Without a Name, a texture takes its Path as descriptor name, while the other
  // kinds here get the one in kNoName.
  const struct {
    const char* label;
    std::string type;
    std::string children;  // of the Resource element, behind Type and Path
    std::string out;       // empty: accepted
    // The descriptor name expected in the archive; like the payload, it is left empty and plays no
    // part where the case is refused.
    std::string name;
    Bytes payload;
  } cases[] = {
      {"sound name of 255 bytes", "Sound", "<Name>" + name255 + "</Name>", "", name255,
       SoundPayload(name255, data)},
      {"sound name of 256 bytes",
       "Sound",
       "<Name>" + name255 + "n</Name>",
       "Sound resource names must not be longer than 255 characters!\n",
       {},
       {}},
      {"sound without a name", "Sound", "", "", kNoName, SoundPayload("", data)},
      {"audio sector name of 254 bytes", "AudioSectors", "<Name>" + name254 + "</Name>", "",
       name254, AudioSectorPayload(name254, data)},
      {"audio sector name of 255 bytes",
       "AudioSectors",
       "<Name>" + name255 + "</Name>",
       "AudioSector resource names must not be longer than 255 characters!\n",
       {},
       {}},
      {"audio sectors without a name", "AudioSectors", "", "", kNoName,
       AudioSectorPayload("", data)},
      {"memory file with a long name", "MemFile", "<Name>" + name255 + name255 + "</Name>", "",
       name255 + name255, MemFilePayload(name255 + name255, data)},
      {"memory file without a name", "MemFile", "", "", kNoName, MemFilePayload("", data)},
      {"texture header of two digits", "Texture", "<Header>01AB</Header>", "", "data.bin",
       header({0x01, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"texture header of 20 digits", "Texture", "<Header>00112233445566778899</Header>", "",
       "data.bin", header({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99})},
      {"texture without a header", "Texture", "<Name>t</Name>", "", "t", header(Filler(10, 0))},
      {"mipmap header of an odd number of digits", "Mipmap", "<Header>ABC</Header>", "", kNoName,
       header({0xAB, 0xC0, 0, 0, 0, 0, 0, 0, 0})},
      {"texture header in lower case",
       "Texture",
       "<Header>01ab</Header>",
       "Header \"01ab\" must hold at most 20 of the digits 0-9 and A-F!\n",
       {},
       {}},
      {"texture header of 21 digits",
       "Texture",
       "<Header>001122334455667788990</Header>",
       "Header \"001122334455667788990\" must hold at most 20 of the digits 0-9 and A-F!\n",
       {},
       {}},
      {"mipmap header of 20 digits",
       "Mipmap",
       "<Header>00112233445566778899</Header>",
       "Header \"00112233445566778899\" must hold at most 18 of the digits 0-9 and A-F!\n",
       {},
       {}},
      {"texture header with another letter",
       "Texture",
       "<Header>0G</Header>",
       "Header \"0G\" must hold at most 20 of the digits 0-9 and A-F!\n",
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The tested resource stands between two tables that share one file. When it is accepted, the
    // one behind it shows that creation went on; when it is refused, the one before it must not
    // leave an archive behind.
    Write("maps/Stream.xml",
          InputMap("<Resource><Type>Table</Type><Name>before</Name><Path>before.bin</Path>"
                   "</Resource><Resource><Type>" +
                   c.type + "</Type><Path>data.bin</Path>" + c.children +
                   "</Resource><Resource><Type>Table</Type><Name>after</Name>"
                   "<Path>before.bin</Path></Resource>"));
    // A refused resource stops the creation, and no archive is left.
    std::vector<BuiltResource> built = {
        {"Table", "before", "b"}, {c.type, c.name, Text(c.payload)}, {"Table", "after", "b"}};
    // A refusal prints three lines: the reason, the file and the closing failure line, with status
    // 2. An empty last argument makes ExpectCreated check that new.sds does not exist.
    ExpectCreated("maps/Stream.xml", c.out.empty() ? "" : c.out + refusedName + kFailed,
                  c.out.empty() ? 0 : 2,
                  c.out.empty() ? ExpectedArchive({"Table", c.type}, built) : "");
  }
}

// A script file that cannot be opened costs a message and status 1, but the archive is still made
// and the file stays in the script with its name and a size of 0.
TEST_F(TypedTest, AScriptKeepsItsMissingFilesWithoutContents) {
  Write("maps/main.lua", "main");
  Write("maps/util.lua", "util!");
  // A folder under the name of a script file: the path exists but cannot be read as a file, and it
  // must be handled like gone.lua.
  std::filesystem::create_directories(dir_ / "maps/folder.lua");
  // Of the five Script elements, the one without a Path is dropped without a message, so the
  // payload counts four files. The readable util.lua comes last to show that the files behind a
  // missing one are still read.
  Write("maps/Stream.xml",
        InputMap("<Resource><Type>Script</Type><Path>scripts/city</Path>"
                 "<Script><Name>scripts/city/main.lua</Name><Path>main.lua</Path></Script>"
                 "<Script><Name>scripts/city/gone.lua</Name><Path>gone.lua</Path></Script>"
                 "<Script><Name>without a path</Name></Script>"
                 "<Script><Name>scripts/city/folder.lua</Name><Path>folder.lua</Path></Script>"
                 "<Script><Name>scripts/city/util.lua</Name><Path>util.lua</Path></Script>"
                 "</Resource>"
                 // Without a Path the directory name is empty; the record's
                 // Name is the directory's descriptor name.
                 "<Resource><Type>Script</Type><Name>named</Name></Resource>"));
  // No element has a Hash, so the hash words are expected as zeros. The second resource has
  // neither directory nor files, and its payload is just the two byte length and the four byte
  // count, six zero bytes.
  ExpectCreated(
      "maps/Stream.xml",
      "Unable to open script \"gone.lua\". Ingoring...\n"
      "Unable to open script \"folder.lua\". Ingoring...\n",
      1,
      ExpectedArchive(
          {"Script"},
          {{"Script", kNoName,
            Text(ScriptPayload("scripts/city",
                               {{"scripts/city/main.lua", {0, 0, 0, 0}, ToBytes("main")},
                                {"scripts/city/gone.lua", {0, 0, 0, 0}, {}},
                                {"scripts/city/folder.lua", {0, 0, 0, 0}, {}},
                                {"scripts/city/util.lua", {0, 0, 0, 0}, ToBytes("util!")}}))},
           {"Script", "named", Text(ScriptPayload("", {}))}}));
}

}  // namespace
}  // namespace morvane_test
