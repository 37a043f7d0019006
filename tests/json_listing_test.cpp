// `l -j` and `-p`: the JSON Lines of the listing parsed and compared field by
// field with what the fixtures hold, the selection by name of the listing
// and of extraction, and the messages kept off standard output.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "format/resource_types.h"
#include "platform/memory_file_system.h"
#include "support/json_value.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

using morvane::MemoryFileSystem;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Put(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t FourCc(const char* text) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(text[i]);
  return value;
}

Bytes Cut(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

// A DDS image: the header with the fields the tests vary, then 16 bytes.
struct Dds {
  uint32_t width = 8;
  uint32_t height = 4;
  uint32_t mipCount = 0;  // 0: no mip count flagged
  const char* fourCc = "DXT1";
  uint32_t dxgiFormat = 0;  // a DX10 extension when not 0
  uint32_t rgbBits = 0;     // an image given by masks when not 0
  uint32_t masks[4] = {0, 0, 0, 0};
  bool cube = false;
};

Bytes DdsImage(const Dds& d) {
  Bytes bytes((d.dxgiFormat != 0 ? 148 : 128) + 16, 0);
  Put(bytes, 0, FourCc("DDS "));
  Put(bytes, 4, 124);
  Put(bytes, 8, 0x1007 | (d.mipCount != 0 ? 0x20000 : 0));
  Put(bytes, 12, d.height);
  Put(bytes, 16, d.width);
  Put(bytes, 28, d.mipCount);
  Put(bytes, 76, 32);
  if (d.rgbBits != 0) {
    Put(bytes, 80, 0x41);  // RGB, with alpha
    Put(bytes, 88, d.rgbBits);
    for (int i = 0; i < 4; ++i) Put(bytes, 92 + 4 * i, d.masks[i]);
  } else {
    Put(bytes, 80, 0x4);
    Put(bytes, 84, FourCc(d.dxgiFormat != 0 ? "DX10" : d.fourCc));
  }
  Put(bytes, 108, 0x1000);
  Put(bytes, 112, d.cube ? 0xFE00 : 0);
  if (d.dxgiFormat != 0) {
    Put(bytes, 128, d.dxgiFormat);
    Put(bytes, 132, 3);
    Put(bytes, 140, 1);
  }
  return bytes;
}

// What one line must say of a resource.
struct Expected {
  std::string type;
  const char* name;  // nullptr: none
  bool hasStored = false;
  std::string stored;     // the string as JSON decodes it
  std::string storedHex;  // "": no stored_hex
  // Kind facts, as the line writes them: "" for none, else the members
  // behind "crc32" as JSON text.
  std::string kindText;
};

struct Listed {
  std::vector<JsonValue> lines;
  std::string out;
  std::string err;
  int exitCode = -1;
};

// `morvane l -j <options> a.sds` in process; every line must parse.
Listed ListJson(const Bytes& archive, const std::vector<std::string>& options = {}) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(archive));
  std::vector<std::string> args = {"l", "-j"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("a.sds");
  InProcessResult result = RunInProcess(args, files);
  Listed listed;
  listed.out = result.out;
  listed.err = result.err;
  listed.exitCode = result.exitCode;
  for (const std::string& line : Lines(result.out)) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(ParseJson(line, &value, &error)) << error << " in " << line;
    listed.lines.push_back(value);
  }
  EXPECT_TRUE(result.out.empty() || result.out.back() == '\n');
  return listed;
}

// The members behind "crc32" of a line, as its text has them.
std::string KindText(const std::string& line) {
  size_t crc = line.find("\"crc32\":\"");
  std::string rest = line.substr(crc + 18);  // past "crc32":"xxxxxxxx"
  return rest.size() <= 1 ? "" : rest.substr(1, rest.size() - 2);
}

// Every field of each line against the fixture it was listed from.
// `messages`: what the listing tells on standard error behind the banner,
// as the plain listing does (status 1 then).
void ExpectLines(const SdsFixture& fixture, const std::vector<Expected>& expected,
                 const std::string& messages = "") {
  Listed listed = ListJson(fixture.Build());
  EXPECT_EQ(listed.exitCode, messages.empty() ? 0 : 1) << listed.err;
  EXPECT_EQ(listed.err, kBanner + messages);
  ASSERT_EQ(listed.lines.size(), expected.size()) << listed.out;
  std::vector<std::string> texts = Lines(listed.out);
  uint64_t offset = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const JsonValue& line = listed.lines[i];
    const FixtureEntry& entry = fixture.entries[i];
    const Expected& e = expected[i];
    EXPECT_EQ(line["index"].number, i);
    EXPECT_EQ(line["type"].text, e.type);
    if (e.name == nullptr) {
      EXPECT_EQ(line["name"].kind, JsonValue::Kind::kNull);
    } else {
      EXPECT_EQ(line["name"].text, e.name);
    }
    EXPECT_EQ(line.Has("stored"), e.hasStored);
    EXPECT_EQ(line["stored"].text, e.stored);
    EXPECT_EQ(line.Has("stored_hex"), !e.storedHex.empty());
    EXPECT_EQ(line["stored_hex"].text, e.storedHex);
    EXPECT_EQ(line["offset"].number, offset);
    EXPECT_EQ(line["size"].number, entry.payload.size());
    const JsonValue& figures = line["figures"];
    EXPECT_EQ(figures.keys, (std::vector<std::string>{"SlotRamRequired", "SlotVramRequired",
                                                      "OtherRamRequired", "OtherVramRequired"}));
    for (int f = 0; f < 4; ++f) EXPECT_EQ(figures[figures.keys[f]].number, entry.memory[f]);
    char crc[9];
    snprintf(crc, sizeof(crc), "%08" PRIx32,
             static_cast<uint32_t>(
                 crc32(0, entry.payload.data(), static_cast<uInt>(entry.payload.size()))));
    EXPECT_EQ(line["crc32"].text, crc);
    EXPECT_EQ(KindText(texts[i]), e.kindText);
    offset += entry.payload.size() + 30;
  }
}

// The every-kind fixture, its names made hard: blanks, backslashes, quotes
// and control characters, a stored name that is not UTF-8, a real DDS
// header on the texture and none on the mipmap.
TEST(JsonListingTest, EveryKindIsListedFieldByField) {
  SdsFixture archive = EveryTypeArchive();
  archive.entries[0].payload =
      TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0},
                     DdsImage({16, 8, 5, "DXT5", 0, 0, {0, 0, 0, 0}, false}));
  archive.names[0] = "textures\\city \"old\" wall.dds";
  archive.entries[2].payload = SoundPayload("sfx\\a \"b\"\t\x01\x1f end", Filler(14, 0x11));
  archive.entries[5].payload = MemFilePayload("config/\xff\xc3(.bin", Filler(9, 0x33));
  archive.entries[4].payload = ScriptPayload(
      "scripts/city", {{"scripts/city/m\xe9.lua", {1, 2, 0xA, 0xFFFFFFFF}, ToBytes("main")},
                       {"scripts/city/util.lua", {0, 0, 0, 0}, ToBytes("return {}")}});
  archive.entries[6].memory[1] = 0xFFFFFFFF;
  archive.entries[3].memory[3] = 12;
  ExpectLines(
      archive,
      {
          {"Texture", "textures\\city \"old\" wall.dds", false, "", "",
           R"("width":16,"height":8,"mipmaps":5,"cube":false,"format":"DXT5")"},
          {"Mipmap", "tex.dds", false, "", "", R"("dds":false)"},
          {"Sound", "wind", true, "sfx\\a \"b\"\t\x01\x1f end", "", R"("data_size":14)"},
          {"AudioSectors", "harbour", true, "streams/harbour_01", "", R"("data_size":12)"},
          {"Script", nullptr, false, "", "",
           R"("files":[{"name":"scripts/city/m)"
           "\xEF\xBF\xBD"
           R"(.lua","name_hex":"736372697074732f636974792f6de92e6c7561","size":4,"hash":"00000001000000020000000AFFFFFFFF"},)"
           R"({"name":"scripts/city/util.lua","size":9,"hash":"00000000000000000000000000000000"}])"},
          {"MemFile", "startup", true, "config/\xEF\xBF\xBD\xEF\xBF\xBD(.bin",
           "636f6e6669672fffc3282e62696e", ""},
          {"Table", "tables/one", false, "", "", ""},
          {"XML", nullptr, false, "", "", ""},
      });
}

// The pixel format and sizes of a few headers, and payloads with no valid
// DDS header (another magic, a header cut short, no room for the head).
TEST(JsonListingTest, TexturesTellTheirDdsHeaders) {
  const struct {
    Bytes image;
    std::string facts;
  } cases[] = {
      {DdsImage({8, 4, 0, "DXT1", 0, 0, {0, 0, 0, 0}, false}),
       R"("width":8,"height":4,"mipmaps":1,"cube":false,"format":"DXT1")"},
      {DdsImage({4, 4, 3, "ATI2", 0, 0, {0, 0, 0, 0}, true}),
       R"("width":4,"height":4,"mipmaps":3,"cube":true,"format":"ATI2")"},
      {DdsImage({32, 16, 6, "", 98, 0, {0, 0, 0, 0}, false}),
       R"("width":32,"height":16,"mipmaps":6,"cube":false,"format":"BC7_UNORM")"},
      {DdsImage({2, 2, 0, "", 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false}),
       R"("width":2,"height":2,"mipmaps":1,"cube":false,"format":"A8R8G8B8")"},
      {DdsImage({2, 2, 0, "", 0, 16, {0xF00, 0xF0, 0xF, 0x1000}, false}),
       R"("width":2,"height":2,"mipmaps":1,"cube":false,"format":"RGB16:00000f00,000000f0,0000000f,00001000")"},
      {ToBytes("DDX not a header"), R"("dds":false)"},
      {Cut(DdsImage({}), 100), R"("dds":false)"},
  };
  SdsFixture archive;
  archive.Type("Texture").Type("Mipmap");
  std::vector<Expected> expected;
  for (const auto& c : cases) {
    archive.Entry(0, RegistryVersion("Texture"), TexturePayload(Bytes(10, 0), c.image), "t.dds");
    expected.push_back({"Texture", "t.dds", false, "", "", c.facts});
  }
  archive.Entry(1, RegistryVersion("Mipmap"), Bytes(5, 0), "short.dds");
  expected.push_back({"Mipmap", "short.dds", false, "", "", R"("dds":false)"});
  ExpectLines(archive, expected,
              "Warning: Fields of resource \"short.dds\" do not match its payload size!\n");
}

// -q gives one line per type of the table that the filter accepts; -r
// interprets no payload, so the lines keep only what the entry and the
// descriptor say.
TEST(JsonListingTest, QuietFiltersAndRawProcessing) {
  Bytes archive = EveryTypeArchive().Build();
  Listed quiet = ListJson(archive, {"-q", "-fe", "Sound"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out,
            "{\"type\":\"Texture\",\"count\":1,\"size\":27}\n"
            "{\"type\":\"Mipmap\",\"count\":1,\"size\":16}\n"
            "{\"type\":\"AudioSectors\",\"count\":1,\"size\":32}\n"
            "{\"type\":\"Script\",\"count\":1,\"size\":126}\n"
            "{\"type\":\"MemFile\",\"count\":1,\"size\":39}\n"
            "{\"type\":\"Table\",\"count\":1,\"size\":11}\n"
            "{\"type\":\"XML\",\"count\":1,\"size\":10}\n");
  Listed filtered = ListJson(archive, {"-fi", "Table", "-fi", "Sound"});
  ASSERT_EQ(filtered.lines.size(), 2u);
  EXPECT_EQ(filtered.lines[0]["index"].number, 2u);
  EXPECT_EQ(filtered.lines[1]["index"].number, 6u);
  Listed raw = ListJson(archive, {"-r"});
  ASSERT_EQ(raw.lines.size(), 8u);
  const std::vector<std::string> entryKeys = {"index", "type",    "name", "offset",
                                              "size",  "figures", "crc32"};
  for (const JsonValue& line : raw.lines) EXPECT_EQ(line.keys, entryKeys);
  EXPECT_EQ(raw.lines[2]["name"].text, "wind");
}

// A damaged chunk ends the listing with the lines `l` prints, on standard
// error alone, as a stop; standard output keeps the whole resources before.
TEST(JsonListingTest, DamageIsToldOnStandardErrorAndStops) {
  SdsFixture archive = EveryTypeArchive();
  Bytes stream = archive.DataStreamBytes();
  for (size_t at = 0; at < stream.size(); at += 64) {
    Bytes piece(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 64));
    archive.chunks.push_back(DeflatedChunk(piece));
  }
  archive.chunks[3].back() ^= 0x55;  // the zlib stream's own check
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(archive.Build()));
  InProcessResult plain = RunInProcess({"l", "a.sds"}, files);
  Listed listed = ListJson(archive.Build());
  EXPECT_EQ(listed.exitCode, 2);
  EXPECT_EQ(plain.exitCode, 1);
  ASSERT_EQ(listed.err.compare(0, sizeof(kBanner) - 1, kBanner), 0);
  std::string messages = listed.err.substr(sizeof(kBanner) - 1);
  EXPECT_FALSE(messages.empty());
  for (const std::string& message : Lines(messages)) {
    EXPECT_NE(plain.out.find(message + "\n"), std::string::npos) << message;
  }
  // Chunk 3 holds bytes 192 to 255: the resources before it are whole.
  ASSERT_EQ(listed.lines.size(), 3u) << listed.out;
  EXPECT_EQ(listed.lines[2]["type"].text, "Sound");
}

// The binary: standard output holds the lines alone, "\n" ended on every
// system; the banner goes to standard error.
TEST(JsonListingTest, StandardOutputHoldsTheLinesAlone) {
  TempDir dir;
  WriteFile(dir / "a.sds", EveryTypeArchive().Build());
  ToolResult result = RunTool({"l", "-j", "a.sds"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, kBanner);
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 8u);
  for (const std::string& line : lines) {
    JsonValue value;
    EXPECT_TRUE(ParseJson(line, &value, nullptr)) << line;
  }
  ToolResult refused = RunTool({"c", "-j", "-o", "b.sds", "Stream.xml"}, dir.path());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, std::string(kBanner) + "Unknown option j!");
}

// The indices each set of patterns selects from the every-kind fixture,
// whose names are: #0 tex.dds, #1 tex.dds, #2 wind (stored sfx/ambient/wind),
// #3 harbour (streams/harbour_01), #4 a script in scripts/city with
// scripts/city/main.lua and util.lua, #5 startup (config/startup.bin),
// #6 tables/one, #7 none. The listing, plain and in JSON, and the
// extraction agree.
TEST(JsonListingTest, PatternsSelectByDescriptorStoredAndScriptFileNames) {
  const struct {
    std::vector<std::string> options;
    std::vector<uint64_t> indices;
  } cases[] = {
      {{"-p", "*.dds"}, {0, 1}},
      {{"-p", "TEX.DDS"}, {0, 1}},
      {{"-p", "*"}, {0, 1, 2, 3, 5}},
      {{"-p", "**"}, {0, 1, 2, 3, 4, 5, 6}},
      {{"-p", "sfx/*"}, {}},
      {{"-p", "sfx/**"}, {2}},
      {{"-p", "\\SFX\\ambient\\w?nd"}, {2}},
      {{"-p", "**/harbour_0?"}, {3}},
      {{"-p", "**util.lua"}, {4}},
      {{"-p", "scripts/city"}, {4}},
      {{"-p", "scripts\\*\\main.lua", "-p", "tables/*"}, {4, 6}},
      {{"-p", "**", "-fi", "Sound", "-fi", "MemFile"}, {2, 5}},
      {{"-p", "*.dds", "-fe", "Texture"}, {1}},
      {{"-p", "config/startup.bin", "-r"}, {}},
      {{"-p", "startup", "-r"}, {5}},
      {{"-p", "nothing"}, {}},
  };
  SdsFixture fixture = EveryTypeArchive();
  Bytes archive = fixture.Build();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    Listed listed = ListJson(archive, c.options);
    EXPECT_EQ(listed.exitCode, 0);
    std::vector<uint64_t> indices;
    for (const JsonValue& line : listed.lines) indices.push_back(line["index"].number);
    EXPECT_EQ(indices, c.indices);
    // The plain listing shows the same resources, at their offsets.
    MemoryFileSystem files;
    files.WriteFile("a.sds", Text(archive));
    std::vector<std::string> args = {"l"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("a.sds");
    InProcessResult plain = RunInProcess(args, files);
    std::string offsets;
    for (const JsonValue& line : listed.lines) {
      char text[32];
      snprintf(text, sizeof(text), "Offset: %08X\n", static_cast<unsigned>(line["offset"].number));
      offsets += text;
    }
    std::string shown;
    for (size_t at = plain.out.find("Offset: "); at != std::string::npos;
         at = plain.out.find("Offset: ", at + 1)) {
      shown += plain.out.substr(at, 17);
    }
    EXPECT_EQ(shown, offsets);
  }
}

// What `e -p` extracts, `c` packs: its dump holds exactly the selected
// records of the whole archive's dump, folder and -s alike (the map keeps
// the type table, so type ids and entry checksums stay).
TEST(JsonListingTest, AnExtractedSelectionPacksIntoTheSelectedRecords) {
  SdsFixture fixture = EveryTypeArchive();
  Bytes full = DumpOf(fixture);
  const std::vector<std::string> patterns = {"-p", "**/main.lua", "-p", "wind", "-p", "t*/*"};
  const std::vector<size_t> selected = {2, 4, 6};
  // The records of the whole dump: each entry behind its header.
  std::string expected;
  size_t at = 0;
  for (size_t i = 0; i < fixture.entries.size(); ++i) {
    size_t length = fixture.entries[i].payload.size() + 30;
    for (size_t s : selected) {
      if (s == i) expected += Text(Bytes(full.begin() + at, full.begin() + at + length));
    }
    at += length;
  }
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(fixture.Build()));
  std::vector<std::string> extract = {"e"};
  extract.insert(extract.end(), patterns.begin(), patterns.end());
  for (std::string out : {"sel", "sel.dump"}) {
    std::vector<std::string> args = extract;
    if (out == "sel.dump") args.push_back("-s");
    args.insert(args.end(), {"-o", out, "a.sds"});
    ASSERT_EQ(RunInProcess(args, files).exitCode, 0);
  }
  ASSERT_EQ(RunInProcess({"c", "-o", "b.sds", "sel/Stream.xml"}, files).exitCode, 0);
  ASSERT_EQ(RunInProcess({"e", "-s", "-o", "b.dump", "b.sds"}, files).exitCode, 0);
  for (const char* dump : {"b.dump", "sel.dump"}) {
    SCOPED_TRACE(dump);
    morvane::Result<std::string> read = files.ReadFile(dump);
    ASSERT_TRUE(read.ok());
    const std::string& bytes = read.value();
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    // The end record follows the selected records.
    EXPECT_EQ(bytes.substr(expected.size(), 4), "\xFF\xFF\xFF\xFF");
  }
}

}  // namespace
}  // namespace morvane_test
