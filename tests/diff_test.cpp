// `d`: two archives built byte by byte, differing in each way the
// comparison tells (bytes, size, memory figures, names, added, removed and
// moved resources, duplicates, the type table, descriptor entries of no
// resource), compared line for line, as text and as JSON objects; and the
// statuses and refusals of the operation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

// One resource of a fixture: its type, descriptor name, payload and
// memory figures.
struct Res {
  std::string type;
  std::string name;
  Bytes payload;
  // In the order SlotRamRequired, SlotVramRequired, OtherRamRequired, OtherVramRequired, as the
  // expected lines below show: {0, 5, 0, 9} is told as SlotVramRequired 5 and OtherVramRequired 9.
  MemoryFigures figures = {0, 0, 0, 0};
};

// The archive of `resources` over the type table `types`.
Bytes Archive(const std::vector<std::string>& types, const std::vector<Res>& resources,
              const std::string& extraEntries = "") {
  SdsFixture fixture;
  for (const std::string& type : types) fixture.Type(type);
  for (const Res& res : resources) {
    // A resource's type id is the row of its type in `types`, so an XML resource gets 0 over
    // kTypes but 1 over {"Sound", "XML", "Table"}. Its type must be in `types`: the search has no
    // other end.
    uint32_t typeId = 0;
    while (types[typeId] != res.type) ++typeId;
    fixture.Entry(typeId, RegistryVersion(res.type), res.payload, res.name);
    for (int i = 0; i < 4; ++i) fixture.entries.back().memory[i] = res.figures[i];
  }
  // This has to follow the loop above, because the descriptor text is made from the entries added
  // so far. The extra entries go before the last closing tag, behind those of the resources.
  if (!extraEntries.empty()) {
    std::string text = fixture.DescriptorText();
    text.insert(text.rfind("</xml>"), extraEntries);
    fixture.descriptor = text;
  }
  return fixture.Build();
}

const std::vector<std::string> kTypes = {"XML", "Table", "Sound"};

// The expected lines count on these positions and sizes: "t.tbl" is #1 with 4 bytes, and the two
// "dup.xml" are #3 and #4 with 2 bytes each. The sound has the descriptor name "wind" but stores
// "sfx/wind", so a test can tell which of the two names is used.
std::vector<Res> Base() {
  return {{"XML", "a.xml", ToBytes("one")},
          {"Table", "t.tbl", ToBytes("rows")},
          {"Sound", "wind", SoundPayload("sfx/wind", Filler(6))},
          {"XML", "dup.xml", ToBytes("d1")},
          {"XML", "dup.xml", ToBytes("d2")}};
}

struct DiffRun {
  std::string out;  // behind the banner
  // No status the tests expect, so a result that was never filled in matches none of 0, 1 and 2.
  int exitCode = -1;
};

// Each call has a file system of its own that holds just the two archives, so no run sees what
// another left.
DiffRun RunDiff(const Bytes& a, const Bytes& b, const std::vector<std::string>& options = {}) {
  morvane::MemoryFileSystem files;
  files.WriteFile("a.sds", Text(a));
  files.WriteFile("b.sds", Text(b));
  std::vector<std::string> args = {"d"};
  // Options have to stand between the operation and the inputs: behind the first input they would
  // be read as inputs themselves, as StatusesAndRefusals shows.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("a.sds");
  args.push_back("b.sds");
  InProcessResult result = RunInProcess(args, files);
  std::string banner = kBanner;
  // Only the first option is looked at, so a JSON run has to pass "-j" in front. Its output is
  // kept whole: a banner before the objects would then fail the comparison.
  bool json = !options.empty() && options[0] == "-j";
  if (!json && result.out.compare(0, banner.size(), banner) == 0) {
    result.out.erase(0, banner.size());
  }
  return {result.out, result.exitCode};
}

std::string Crc(const Bytes& bytes) {
  // Eight hexadecimal digits, padded with zeros, and the closing null.
  char text[9];
  snprintf(text, sizeof(text), "%08x", ReferenceCrc32(bytes));
  return text;
}

TEST(DiffTest, EachDifferenceHasItsLine) {
  const Bytes base = Archive(kTypes, Base());
  struct Case {
    const char* label;
    std::vector<Res> b;
    std::vector<std::string> types;
    std::string extra;
    std::string out;
  };
  // Each case changes a fresh copy of Base() in one respect, and its expected text is the whole
  // output, so a difference told in excess fails as well as one left out.
  std::vector<Case> cases;
  {
    std::vector<Res> b = Base();
    // "two" is as long as "one", so only the CRC-32 tells them apart and the line has no size
    // part.
    b[0].payload = ToBytes("two");
    cases.push_back({"same size", b, kTypes, "",
                     "Changed: #0 XML \"a.xml\": bytes (CRC-32 " + Crc(ToBytes("one")) + " -> " +
                         Crc(ToBytes("two")) +
                         ")\n0 added, 0 removed, 1 changed, 0 other differences\n"});
  }
  {
    std::vector<Res> b = Base();
    b[1].payload = ToBytes("more rows");
    // Only the two figures that differ from the base's zeros are told; the two RAM figures stay
    // out of the line.
    b[1].figures = {0, 5, 0, 9};
    cases.push_back({"size and figures", b, kTypes, "",
                     "Changed: #1 Table \"t.tbl\": bytes (CRC-32 " + Crc(ToBytes("rows")) + " -> " +
                         Crc(ToBytes("more rows")) +
                         "), size 4 -> 9, SlotVramRequired 0 -> 5, OtherVramRequired 0 -> 9\n"
                         "0 added, 0 removed, 1 changed, 0 other differences\n"});
  }
  {
    // A sound pairs by its stored name; its descriptor name is renamed.
    std::vector<Res> b = Base();
    // The payload, and with it the stored name, stays the same, so the line has neither a bytes
    // part nor a size part.
    b[2].name = "breeze";
    cases.push_back({"renamed", b, kTypes, "",
                     "Changed: #2 Sound \"sfx/wind\": renamed \"wind\" -> \"breeze\"\n"
                     "0 added, 0 removed, 1 changed, 0 other differences\n"});
  }
  {
    // Everything behind an added resource moves one place on: no difference.
    std::vector<Res> b = Base();
    b.insert(b.begin(), Res{"Table", "new.tbl", ToBytes("new")});
    cases.push_back({"added", b, kTypes, "",
                     "Added: #0 Table \"new.tbl\", 3 bytes\n"
                     "1 added, 0 removed, 0 changed, 0 other differences\n"});
  }
  {
    std::vector<Res> b = Base();
    // The number in a "Removed" line is the place in the first archive, as the second has none for
    // it.
    b.erase(b.begin() + 1);
    cases.push_back({"removed", b, kTypes, "",
                     "Removed: #1 Table \"t.tbl\", 4 bytes\n"
                     "0 added, 1 removed, 0 changed, 0 other differences\n"});
  }
  {
    // Duplicates pair in their order: the first with the first.
    std::vector<Res> b = Base();
    // Base()[3] holds "d1", so "d2" is now the first "dup.xml" of the second archive. It pairs
    // with "d1" at #3, which gives a change of bytes, and the first archive's #4 is left without a
    // partner.
    b.erase(b.begin() + 3);
    cases.push_back({"duplicate removed", b, kTypes, "",
                     "Changed: #3 XML \"dup.xml\": bytes (CRC-32 " + Crc(ToBytes("d1")) + " -> " +
                         Crc(ToBytes("d2")) +
                         ")\nRemoved: #4 XML \"dup.xml\", 2 bytes\n"
                         "0 added, 1 removed, 1 changed, 0 other differences\n"});
  }
  {
    std::vector<Res> b = Base();
    // Both resources change places, but one line is enough to explain the new order: a.xml is told
    // as moved and t.tbl is not.
    std::swap(b[0], b[1]);
    cases.push_back({"moved", b, kTypes, "",
                     "Changed: #0 -> #1 XML \"a.xml\": moved\n"
                     "0 added, 0 removed, 1 changed, 0 other differences\n"});
  }
  cases.push_back({"type added",
                   Base(),
                   {"XML", "Table", "Sound", "MemFile"},
                   "",
                   "Type added: MemFile\n0 added, 0 removed, 0 changed, 1 other differences\n"});
  // Every resource has another type id here, yet none is told as changed: types are compared by
  // name, and the order of the table is a difference of its own.
  cases.push_back({"type order",
                   Base(),
                   {"Sound", "XML", "Table"},
                   "",
                   "Type table order: XML, Table, Sound -> Sound, XML, Table\n"
                   "0 added, 0 removed, 0 changed, 1 other differences\n"});
  // The number in the line counts from 1 among the entries of no resource, not among all entries
  // of the descriptor.
  cases.push_back({"descriptor entry of no resource", Base(), kTypes,
                   "<ResourceInfo><TypeName>XML</TypeName></ResourceInfo>",
                   "Descriptor entry 1 of no resource added\n"
                   "0 added, 0 removed, 0 changed, 1 other differences\n"});
  for (const Case& test : cases) {
    DiffRun run = RunDiff(base, Archive(test.types, test.b, test.extra));
    EXPECT_EQ(run.out, test.out) << test.label;
    EXPECT_EQ(run.exitCode, 1) << test.label;
  }
  // Two archives built separately from the same resources: the summary is printed even when there
  // is nothing to tell, and the status is 0 instead of 1.
  DiffRun same = RunDiff(base, Archive(kTypes, Base()));
  EXPECT_EQ(same.out, "0 added, 0 removed, 0 changed, 0 other differences\n");
  EXPECT_EQ(same.exitCode, 0);
}

TEST(DiffTest, JsonGivesOneObjectPerDifferenceAndNothingElse) {
  std::vector<Res> b = Base();
  // A quote and a tab, which JSON text can hold only escaped.
  b[2].name = "a \"quoted\"\tname";
  b.push_back({"Table", "new.tbl", ToBytes("new")});
  DiffRun run =
      RunDiff(Archive(kTypes, Base()), Archive({"XML", "Table", "Sound", "MemFile"}, b), {"-j"});
  const std::string zero =
      "\"figures\":{\"SlotRamRequired\":0,\"SlotVramRequired\":0,\"OtherRamRequired\":0,"
      "\"OtherVramRequired\":0}";
  Bytes sound = SoundPayload("sfx/wind", Filler(6));
  // Behind 30 + 3 and 30 + 4 bytes of the two entries before it.
  const std::string soundSide = ",\"offset\":67,\"size\":" + std::to_string(sound.size()) + "," +
                                zero + ",\"crc32\":\"" + Crc(sound) + "\"}";
  // The type table comes first, then the resources. The sound has offset 67 on both sides although
  // the second archive's table is longer, so offsets do not count the table. The added resource
  // lies behind the sound's 30 bytes and payload and the two "dup.xml" entries of 30 + 2 bytes
  // each. It has a "b" side only, and no summary line follows.
  EXPECT_EQ(run.out,
            "{\"difference\":\"type added\",\"type\":\"MemFile\"}\n"
            "{\"difference\":\"changed\",\"type\":\"Sound\",\"name\":\"sfx/wind\",\"changes\":["
            "\"renamed\"],\"a\":{\"index\":2,\"descriptor_name\":\"wind\"" +
                soundSide + ",\"b\":{\"index\":2,\"descriptor_name\":\"a \\\"quoted\\\"\\tname\"" +
                soundSide +
                "}\n{\"difference\":\"added\",\"type\":\"Table\",\"name\":\"new.tbl\",\"b\":{"
                "\"index\":5,\"descriptor_name\":\"new.tbl\",\"offset\":" +
                std::to_string(67 + 30 + sound.size() + 32 + 32) + ",\"size\":3," + zero +
                ",\"crc32\":\"" + Crc(ToBytes("new")) + "\"}}\n");
  EXPECT_EQ(run.exitCode, 1);
}

// -p limits both sides: what no pattern selects is neither paired nor
// told, the type table aside.
TEST(DiffTest, PatternsLimitBothSides) {
  std::vector<Res> b = Base();
  b[0].payload = ToBytes("two");                                        // a.xml changed
  b[1].payload = ToBytes("other rows");                                 // t.tbl changed
  b.push_back(Res{"MemFile", "m", MemFilePayload("m", ToBytes("x"))});  // added, other type
  std::vector<std::string> types = kTypes;
  // The second archive has a type more than the first, yet both runs below expect 0 other
  // differences: with -p the type table is not compared.
  types.push_back("MemFile");
  const Bytes a = Archive(kTypes, Base());
  const Bytes other = Archive(types, b);
  DiffRun xml = RunDiff(a, other, {"-p", "*.xml"});
  EXPECT_EQ(xml.out, "Changed: #0 XML \"a.xml\": bytes (CRC-32 " + Crc(ToBytes("one")) + " -> " +
                         Crc(ToBytes("two")) +
                         ")\n0 added, 0 removed, 1 changed, 0 other differences\n");
  EXPECT_EQ(xml.exitCode, 1);
  // A stored name selects a sound, which did not change.
  DiffRun wind = RunDiff(a, other, {"-p", "sfx/*"});
  EXPECT_EQ(wind.out, "0 added, 0 removed, 0 changed, 0 other differences\n");
  // The status follows the selected resources alone: 0, although the archives differ elsewhere.
  EXPECT_EQ(wind.exitCode, 0);
}

TEST(DiffTest, StatusesAndRefusals) {
  const std::string archive = Text(Archive(kTypes, Base()));
  morvane::MemoryFileSystem files;
  files.WriteFile("a.sds", archive);
  files.WriteFile("b.sds", archive);
  // The data stream's second chunk claims bytes it does not inflate to.
  SdsFixture broken;
  // The entry has to be added before the chunk is made, since the chunk is built from the data
  // stream as it stands at that moment.
  broken.Type("XML");
  broken.Entry(0, RegistryVersion("XML"), ToBytes("payload"), "x.xml");
  broken.chunks = {DeflatedChunkClaiming(broken.DataStreamBytes(), 5)};
  files.WriteFile("broken.sds", Text(broken.Build()));
  const std::string unopened =
      "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n";
  // Status 2 stands for a comparison that could not be made, apart from 0 for no difference and 1
  // for some. With "-j" behind a.sds, "-j" counts as the second input, which is why b.sds is the
  // unexpected one.
  const struct {
    std::vector<std::string> args;
    std::string out;
    int exitCode;
  } cases[] = {
      {{"d", "a.sds", "b.sds"}, "0 added, 0 removed, 0 changed, 0 other differences\n", 0},
      {{"d", "a.sds", "missing.sds"}, unopened, 2},
      {{"d", "missing.sds", "b.sds"}, unopened, 2},
      {{"d", "a.sds", "broken.sds"},
       "Warning: Stream not fully processed!\nThe sds file \"broken.sds\" is damaged: test it "
       "with t!\n",
       2},
      {{"d", "a.sds"}, "Two sds files needed: d [options] <a.sds> <b.sds>!\n", 2},
      {{"d", "a.sds", "b.sds", "c.sds"}, "Unexpected argument \"c.sds\" after the input!\n", 2},
      // Options come before both inputs: behind the first, one is an input.
      {{"d", "a.sds", "-j", "b.sds"}, "Unexpected argument \"b.sds\" after the input!\n", 2},
      {{"d", "-w", "x", "y", "a.sds", "b.sds"}, "Unknown option w!", 2},
      {{"t", "-j", "a.sds"}, "Unknown option j!", 2},
  };
  for (const auto& c : cases) {
    InProcessResult result = RunInProcess(c.args, files);
    // The banner is compared here, in front of refusals too, whereas RunDiff takes it off.
    EXPECT_EQ(result.out, kBanner + c.out) << c.args.size();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.out;
  }
}

}  // namespace
}  // namespace morvane_test
