// `u` on an archive with a resource of every kind, through the real
// binary: a new file in the form `e` writes each kind, a script file
// replaced or removed inside its directory, names matched against the
// names payloads store, and the refusals that leave every file as it was.
// The dump of each result must equal the dump of the archive built with
// exactly those records changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/tool_folder_test.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

// The entries of EveryTypeArchive, by position.
enum : size_t { kTexture, kMipmap, kSound, kAudio, kScript, kMemFile, kTable, kXml };

const Bytes kTextureHead = {0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0};
const Bytes kMipmapHead = {2, 0, 0, 0, 2, 0, 2, 0, 1};

ScriptFile MainScript() {
  return {"scripts/city/main.lua", {1, 2, 3, 4}, ToBytes("print('main')")};
}
ScriptFile UtilScript() { return {"scripts/city/util.lua", {5, 6, 7, 8}, ToBytes("return {}")}; }

Bytes CityScript(const std::vector<ScriptFile>& files) {
  return ScriptPayload("scripts/city", files);
}

void SetMemory(FixtureEntry& entry, const MemoryFigures& figures) {
  std::copy(figures.begin(), figures.end(), entry.memory);
}

void Remove(SdsFixture& archive, size_t index) {
  archive.entries.erase(archive.entries.begin() + static_cast<std::ptrdiff_t>(index));
  archive.names.erase(archive.names.begin() + static_cast<std::ptrdiff_t>(index));
}

class UpdateFormsTest : public ToolFolderTest {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "in.sds", EveryTypeArchive(256, true).Build());
    WriteFile(dir_ / "new.bin", "the new content");
    WriteFile(dir_ / "old-main.lua", "print('main')");
  }

  // Whether `e` of the archive writes a file that holds `content`.
  bool ExtractsFileWith(const std::string& archive, const std::string& content) {
    fs::remove_all(dir_ / "x");
    ToolResult extracted = Run({"e", "-o", "x", archive});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.out;
    for (const auto& file : fs::recursive_directory_iterator(dir_ / "x")) {
      if (file.is_regular_file() && ReadFile(file.path().string()) == content) return true;
    }
    return false;
  }
};

TEST_F(UpdateFormsTest, EveryKindTakesItsFileInTheFormExtractionWritesIt) {
  const Bytes fresh = ToBytes("the new content");
  const Bytes rawSound = SoundPayload("sfx/raw", Filler(3));
  const Bytes rawScript = ScriptPayload("raw", {{"raw/x.lua", {9, 9, 9, 9}, fresh}});
  WriteFile(dir_ / "sound.raw", rawSound);
  WriteFile(dir_ / "script.raw", rawScript);
  struct Case {
    std::vector<std::string> args;
    std::function<void(SdsFixture&)> change;
    bool extractsNew;  // `e` of the result gives new.bin back
  };
  const Case cases[] = {
      // An image behind the header bytes it keeps.
      {{"-w", "#0", "new.bin"},
       [&](SdsFixture& a) { a.entries[kTexture].payload = TexturePayload(kTextureHead, fresh); },
       true},
      {{"-w", "#1", "new.bin"},
       [&](SdsFixture& a) { a.entries[kMipmap].payload = TexturePayload(kMipmapHead, fresh); },
       true},
      // Stored names stay; the kinds that keep one are found by it too.
      {{"-w", "wind", "new.bin"},
       [&](SdsFixture& a) { a.entries[kSound].payload = SoundPayload("sfx/ambient/wind", fresh); },
       true},
      {{"-w", "sfx/ambient/wind", "new.bin"},
       [&](SdsFixture& a) { a.entries[kSound].payload = SoundPayload("sfx/ambient/wind", fresh); },
       true},
      {{"-w", "streams/harbour_01", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kAudio].payload = AudioSectorPayload("streams/harbour_01", fresh);
       },
       true},
      {{"-w", "startup", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kMemFile].payload = MemFilePayload("config/startup.bin", fresh);
       },
       true},
      {{"-w", "config/startup.bin", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kMemFile].payload = MemFilePayload("config/startup.bin", fresh);
       },
       true},
      {{"-w", "tables/one", "new.bin"},
       [&](SdsFixture& a) { a.entries[kTable].payload = fresh; },
       true},
      // One file of a script directory: new contents lose the hash words,
      // the same contents keep them; the other file stays as it was.
      {{"-w", "scripts/city/main.lua", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kScript].payload =
             CityScript({{"scripts/city/main.lua", {0, 0, 0, 0}, fresh}, UtilScript()});
       },
       true},
      {{"-w", "scripts/city/main.lua", "old-main.lua"}, [](SdsFixture&) {}, false},
      {{"-w", "scripts/city/util.lua", "new.bin", "-w", "scripts/city/main.lua", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kScript].payload = CityScript({{"scripts/city/main.lua", {0, 0, 0, 0}, fresh},
                                                  {"scripts/city/util.lua", {0, 0, 0, 0}, fresh}});
       },
       true},
      {{"-d", "scripts/city/main.lua"},
       [](SdsFixture& a) { a.entries[kScript].payload = CityScript({UtilScript()}); },
       false},
      {{"-d", "scripts/city/util.lua", "-d", "scripts/city/main.lua"},
       [](SdsFixture& a) { a.entries[kScript].payload = CityScript({}); },
       false},
      // Removed whole, by descriptor name, stored name or number.
      {{"-d", "harbour"}, [](SdsFixture& a) { Remove(a, kAudio); }, false},
      {{"-d", "sfx/ambient/wind", "-d", "#4", "-d", "#0"},
       [](SdsFixture& a) {
         Remove(a, kScript);
         Remove(a, kSound);
         Remove(a, kTexture);
       },
       false},
      // Added as c builds it.
      {{"-a", "Sound", "sfx/new", "new.bin"},
       [&](SdsFixture& a) {
         a.Entry(2, RegistryVersion("Sound"), SoundPayload("sfx/new", fresh), "sfx/new");
       },
       true},
      // Several edits of several kinds at once.
      {{"-w", "scripts/city/util.lua", "new.bin", "-d", "#1", "-w", "harbour", "new.bin", "-a",
        "MemFile", "more", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kScript].payload =
             CityScript({MainScript(), {"scripts/city/util.lua", {0, 0, 0, 0}, fresh}});
         a.entries[kAudio].payload = AudioSectorPayload("streams/harbour_01", fresh);
         Remove(a, kMipmap);
         a.Entry(5, RegistryVersion("MemFile"), MemFilePayload("more", fresh), "more");
       },
       true},
      // New figures beside new contents of the same resource: a sound bank
      // behind its stored name, a file of a script directory.
      {{"-g", "wind", "9", "8", "7", "6", "-w", "sfx/ambient/wind", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kSound].payload = SoundPayload("sfx/ambient/wind", fresh);
         SetMemory(a.entries[kSound], {9, 8, 7, 6});
       },
       true},
      {{"-w", "scripts/city/main.lua", "new.bin", "-g", "#4", "1", "2", "3", "4"},
       [&](SdsFixture& a) {
         a.entries[kScript].payload =
             CityScript({{"scripts/city/main.lua", {0, 0, 0, 0}, fresh}, UtilScript()});
         SetMemory(a.entries[kScript], {1, 2, 3, 4});
       },
       true},
      // Under -r the file is the whole payload, of every kind.
      {{"-r", "-w", "wind", "sound.raw", "-w", "#4", "script.raw", "-w", "#0", "new.bin"},
       [&](SdsFixture& a) {
         a.entries[kSound].payload = rawSound;
         a.entries[kScript].payload = rawScript;
         a.entries[kTexture].payload = fresh;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    SdsFixture expected = EveryTypeArchive(256, true);
    c.change(expected);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(expected));
    ToolResult listed = Run({"l", "out.sds"});
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    EXPECT_EQ(ExtractsFileWith("out.sds", "the new content"), c.extractsNew);
  }
}

// Each resource alone: removed whole, and replaced under -r by a payload of
// its own kind, which `l` and `e` read as that kind.
TEST_F(UpdateFormsTest, EveryKindIsRemovedWholeAndReplacedRawUnderR) {
  const Bytes fresh = ToBytes("the new content");
  const Bytes raw[] = {
      TexturePayload(kTextureHead, fresh),
      TexturePayload(kMipmapHead, fresh),
      SoundPayload("sfx/raw", fresh),
      AudioSectorPayload("streams/raw", fresh),
      ScriptPayload("raw", {{"raw/x.lua", {9, 9, 9, 9}, fresh}}),
      MemFilePayload("raw/mem.bin", fresh),
      fresh,
      fresh,
  };
  for (size_t index = 0; index < EveryTypeArchive(256, true).entries.size(); ++index) {
    SCOPED_TRACE(index);
    const std::string number = "#" + std::to_string(index);
    SdsFixture removed = EveryTypeArchive(256, true);
    Remove(removed, index);
    ToolResult result = Run({"u", "-d", number, "-o", "out.sds", "in.sds"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(removed));

    SdsFixture replaced = EveryTypeArchive(256, true);
    replaced.entries[index].payload = raw[index];
    WriteFile(dir_ / "raw.bin", raw[index]);
    result = Run({"u", "-r", "-w", number, "raw.bin", "-o", "out.sds", "in.sds"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(DumpOf("out.sds"), DumpOfFixture(replaced));
    ToolResult listed = Run({"l", "out.sds"});
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    EXPECT_TRUE(ExtractsFileWith("out.sds", "the new content"));
  }
}

// Bytes that deflate in some stretches and not in others.
Bytes MixedBytes(size_t size, unsigned seed) {
  Bytes bytes = RandomBytes(size, seed);
  for (size_t i = 0; i < size; ++i) {
    if ((i / 900) % 2 == 0) bytes[i] = static_cast<uint8_t>('a' + i % 5);
  }
  return bytes;
}

// A sound and a script directory, each inside a chunk of its own, between
// generic resources that fill whole chunks: the sound in chunk 2 of 8, the
// script in chunk 4.
SdsFixture Framed() {
  SdsFixture archive;
  archive.Type("Table").Type("Sound").Type("Script");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(40000, 1), "front");
  archive.Entry(1, RegistryVersion("Sound"), SoundPayload("sfx/bell", RandomBytes(300, 2)), "bell");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(40000, 3), "middle");
  archive.Entry(2, RegistryVersion("Script"),
                ScriptPayload("s", {{"s/a.lua", {1, 1, 1, 1}, RandomBytes(200, 4)},
                                    {"s/b.lua", {2, 2, 2, 2}, RandomBytes(200, 5)}}),
                "scripts");
  archive.Entry(0, RegistryVersion("Table"), MixedBytes(40000, 6), "back");
  archive.deflate = true;
  return archive;
}

TEST_F(UpdateFormsTest, OnlyTheChunksThatHoldTheChangedResourceAreWrittenAgain) {
  WriteFile(dir_ / "framed.sds", Framed().Build());
  WriteFile(dir_ / "bell.fsb", RandomBytes(300, 7));
  WriteFile(dir_ / "a.lua", RandomBytes(200, 8));
  std::vector<std::string> before = StoredChunks(ReadFile(dir_ / "framed.sds"));
  ASSERT_EQ(before.size(), 8u);
  const struct {
    std::vector<std::string> edit;
    size_t changed;  // the one chunk that holds it
  } cases[] = {
      {{"-w", "sfx/bell", "bell.fsb"}, 2},
      {{"-z", "6", "-w", "bell", "bell.fsb"}, 2},
      {{"-w", "s/a.lua", "a.lua"}, 4},
      {{"-d", "s/b.lua"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.edit));
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.edit.begin(), c.edit.end());
    args.insert(args.end(), {"-o", "out.sds", "framed.sds"});
    ToolResult result = Run(args);
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::vector<std::string> after = StoredChunks(ReadFile(dir_ / "out.sds"));
    // Every chunk but the changed one comes through as it was stored.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i] == before[i], i != c.changed) << "chunk " << i;
    }
  }
}

TEST_F(UpdateFormsTest, RefusedEditsLeaveTheArchiveAndTheTargetAsTheyWere) {
  // A sound whose descriptor name is its stored name is one resource.
  SdsFixture named;
  named.Type("Sound");
  named.Entry(0, RegistryVersion("Sound"), SoundPayload("bell", Filler(5)), "bell");
  WriteFile(dir_ / "named.sds", named.Build());
  ToolResult once = Run({"u", "-w", "bell", "new.bin", "-o", "bell.sds", "named.sds"});
  EXPECT_EQ(once.out, kBanner);
  EXPECT_EQ(once.exitCode, 0);

  const std::string target = "untouched target";
  const std::string kTwice = "\" is changed by an earlier edit!\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-d", "tex.dds"}, "Name \"tex.dds\" matches 2 resources; choose one with #N!\n"},
      // The script directory and the XML resource have no descriptor name.
      {{"-d", "not available"},
       "Name \"not available\" matches 2 resources; choose one with #N!\n"},
      {{"-d", "scripts/city/none.lua"}, "No resource named \"scripts/city/none.lua\"!\n"},
      {{"-d", "scripts/city"}, "No resource named \"scripts/city\"!\n"},
      {{"-w", "wind", "missing.bin"}, "Unable to open file \"missing.bin\"!\n"},
      {{"-a", "Noise", "n", "new.bin"}, "Unknown resource type Noise!\n"},
      {{"-w", "scripts/city/main.lua", "new.bin", "-d", "scripts/city/main.lua"},
       "Resource \"scripts/city/main.lua" + kTwice},
      {{"-d", "scripts/city/util.lua", "-w", "#4", "new.bin"}, "Resource \"#4" + kTwice},
      {{"-r", "-w", "#4", "new.bin", "-d", "scripts/city/util.lua"},
       "Resource \"scripts/city/util.lua" + kTwice},
      {{"-w", "sfx/ambient/wind", "new.bin", "-d", "wind"}, "Resource \"wind" + kTwice},
      {{"-w", "#4", "new.bin"},
       "Resource \"#4\" is replaced only as its whole payload; give -r!\n"},
      {{"-r", "-w", "scripts/city/main.lua", "new.bin"},
       "Resource \"scripts/city/main.lua\" is a script file, which -r cannot replace; name its "
       "directory!\n"},
      {{"-g", "scripts/city/main.lua", "1", "2", "3", "4"},
       "Resource \"scripts/city/main.lua\" is a script file, which has no memory figures of its "
       "own; name its directory!\n"},
      {{"-w", "wind", "out.sds"},
       "Refusing to update sds file \"out.sds\": it is the input \"out.sds\"!\n"},
      {{"-z", "13", "-d", "wind"}, "Invalid compression level 13! Give a level from 1 to 12.\n"},
  };
  const std::string archive = ReadFile(dir_ / "in.sds");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    WriteFile(dir_ / "out.sds", target);
    std::vector<std::string> args = {"u"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", "out.sds", "in.sds"});
    ToolResult result = Run(args);
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(ReadFile(dir_ / "out.sds"), target);
    EXPECT_EQ(ReadFile(dir_ / "in.sds"), archive);
  }
}

TEST_F(UpdateFormsTest, ADamagedOrMissingArchiveGivesTheLinesOfExtractionAndNothingIsWritten) {
  Bytes bytes = EveryTypeArchive(256, true).Build();
  WriteFile(dir_ / "whole.sds", bytes);
  // A damaged chunk inside the stream, and an archive cut short.
  std::string text = Text(bytes);
  std::string damaged = text;
  size_t chunk = text.find(StoredChunks(text)[1]);
  for (size_t at = chunk + 30; at < chunk + 60; ++at) damaged[at] = '\xAA';
  WriteFile(dir_ / "damaged.sds", damaged);
  WriteFile(dir_ / "short.sds", text.substr(0, 200));
  // A damaged chunk wholly inside a table that the run keeps: the walk
  // passes over it unread, the copy must not carry it over.
  SdsFixture longTable = EveryTypeArchive(16384, true);
  std::string rows;
  for (int row = 0; row < 4000; ++row) rows += "row " + std::to_string(row) + " of the table\n";
  longTable.entries[kTable].payload = ToBytes(rows);
  std::string kept = Text(longTable.Build());
  std::vector<std::string> keptChunks = StoredChunks(kept);
  size_t inTable = kept.find(keptChunks[keptChunks.size() - 3]);
  for (size_t at = inTable + 40; at < inTable + 70; ++at) kept[at] = '\xAA';
  WriteFile(dir_ / "damaged-kept.sds", kept);
  for (const char* name : {"damaged.sds", "short.sds", "missing.sds", "damaged-kept.sds"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "x");
    ToolResult extracted = Run({"e", "-o", "x", name});
    ToolResult updated = Run({"u", "-d", "wind", "-o", "out.sds", name});
    ASSERT_NE(extracted.out, kBanner);
    EXPECT_EQ(updated.out, extracted.out);
    // u stops: an archive written from a damaged one would lose resources.
    EXPECT_EQ(updated.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir_ / "out.sds"));
  }
}

}  // namespace
}  // namespace morvane_test
