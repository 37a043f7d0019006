// Damaged archives: a small archive holding every kind of resource, cut at
// every offset and with single bits flipped throughout its header, type
// table, chunk headers and entry headers and at a sample of its data. On
// each, `l`, `l -q`, `e`, `e -s`, `l -j`, `e -k` and `t` must end normally,
// write nothing outside their outputs, and write no byte that the data
// stream did not deliver; a cut archive must never pass for a whole one.
// `t` must also name each damaged chunk, entry header and descriptor entry
// by its resource and data-stream offset.
//
// The thousands of cases run in process, through the same drivers the
// binary calls; a sample of them also runs the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/byte_order.h"
#include "audit/test_archive.h"
#include "extract/extract_archive.h"
#include "list/list_archive.h"
#include "platform/memory_file_system.h"
#include "platform/system_file_system.h"
#include "stream_map/stream_map_reader.h"
#include "support/inflate_check.h"
#include "support/recording_faults.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

// A case that outlasts this is taken as a hang: the process reports it and
// ends, failing the test.
constexpr unsigned kSecondsPerOperation = 20;
// One case in so many also runs the real binary.
constexpr size_t kBinarySample = 61;

struct Damaged {
  std::string label;
  Bytes bytes;
  // Every operation must tell that something is missing: its outcome is
  // not kDone.
  bool mustTell = false;
};

// What the reader delivers for an archive: each entry's payload as far as
// the data stream holds it, in walk order, and the descriptor's length.
struct Delivered {
  bool opened = false;
  std::vector<std::string> payloads;
  uint32_t descriptorLength = 0;
};

Delivered Walk(const std::string& path) {
  Delivered delivered;
  morvane_test::RecordingFaults faults;
  morvane::ArchiveReader archive(&faults);
  if (!archive.Open(morvane::SystemFileSystem(), path.c_str()).ok()) return delivered;
  morvane::StreamReader* stream = archive.stream();
  delivered.opened = true;
  delivered.descriptorLength = archive.descriptor().descriptorLength();
  uint32_t registryIndex = 0;
  uint32_t size = 0;
  while (archive.NextEntry(&registryIndex, &size) == morvane::EntryStep::kFound) {
    std::string payload;
    char piece[4096];
    uint32_t count = 0;
    do {
      uint32_t wanted = std::min<uint32_t>(size - static_cast<uint32_t>(payload.size()), 4096);
      count = stream->Read(piece, wanted);
      payload.append(piece, count);
    } while (count > 0 && payload.size() < size);
    delivered.payloads.push_back(payload);
    if (payload.size() < size) break;  // the stream has ended
  }
  return delivered;
}

// The file names, inside the output folder, that one stream map record
// names: a Script's files, or any other resource's Path.
std::vector<std::string> RecordFiles(const morvane::ResourceDefinition& record) {
  std::vector<std::string> paths;
  if (record.type == morvane::kScriptType) {
    for (const morvane::ScriptEntry& entry : record.scripts) paths.push_back(entry.path);
  } else if (record.path != nullptr) {
    paths.push_back(record.path);
  }
  std::vector<std::string> files;
  for (std::string name : paths) {
    std::replace(name.begin(), name.end(), '\\', '/');
    files.push_back(fs::path(name).lexically_normal().string());
  }
  return files;
}

class DamageCheck {
 public:
  explicit DamageCheck(const std::string& folder)
      : folder_(folder),
        input_(folder + kSeparator + "in.sds"),
        out_(folder + kSeparator + "out"),
        kept_(folder + kSeparator + "kept"),
        dump_(folder + kSeparator + "out.dump") {
    reporters_[kJsonRun].SeparateOutput();
  }

  void Run(const Damaged& damaged, bool withBinary) {
    label_ = damaged.label;
    Clean();
    WriteFile(input_, damaged.bytes);
    RunInProcess();
    if (damaged.mustTell) CheckTold();
    CheckFolder(damaged.bytes);
    CheckExtracted(Walk(input_));
    if (withBinary) RunBinary(damaged.bytes);
  }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void Problem(const std::string& what) { problems_.push_back(label_ + ": " + what); }

  void Clean() {
    std::error_code ignored;
    fs::remove_all(out_, ignored);
    fs::remove_all(kept_, ignored);
    fs::remove(dump_, ignored);
  }

  // The operations as the binary runs them, each with its own reporter:
  // `l`, `l -q`, `e -o out`, `e -s -o out.dump`, `l -j` (its messages
  // apart from its lines), `e -k -o kept`.
  void RunInProcess() {
    for (morvane::RecordingReporter& reporter : reporters_) reporter.Clear();
    morvane::ListOptions list;
    list.input = input_.c_str();
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ListArchive(list, morvane::SystemFileSystem(), reporters_[0]);
    list.quiet = true;
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ListArchive(list, morvane::SystemFileSystem(), reporters_[1]);
    morvane::ExtractOptions extract;
    extract.input = input_.c_str();
    extract.output = out_.c_str();
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ExtractArchive(extract, morvane::SystemFileSystem(), reporters_[2]);
    extract.output = dump_.c_str();
    extract.split = false;
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ExtractArchive(extract, morvane::SystemFileSystem(), reporters_[3]);
    list.quiet = false;
    list.jsonLines = true;
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ListArchive(list, morvane::SystemFileSystem(), reporters_[kJsonRun]);
    // Names kept as paths: a damaged name must lead nowhere else either.
    extract.output = kept_.c_str();
    extract.split = true;
    extract.keepNames = true;
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::ExtractArchive(extract, morvane::SystemFileSystem(), reporters_[kKeptRun]);
    morvane::TestOptions test;
    test.input = input_.c_str();
    ArmDeadline(kSecondsPerOperation, "damage case did not end: ", label_);
    morvane::TestArchive(test, morvane::SystemFileSystem(), reporters_[kTestRun]);
    DisarmDeadline();
  }

  void CheckTold() {
    for (size_t i = 0; i < kRuns.size(); ++i) {
      if (reporters_[i].outcome() == morvane::Outcome::kDone) {
        Problem(kRuns[i][0] + " " + kRuns[i][1] + " told nothing:\n" + reporters_[i].text() +
                reporters_[i].messages());
      }
    }
  }

  // Only the input, unchanged, the output folder and the dump.
  void CheckFolder(const Bytes& input) {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      if (name != "in.sds" && name != "out" && name != "out.dump" && name != "kept") {
        Problem("wrote " + name);
      }
    }
    if (ReadFile(input_) != std::string(input.begin(), input.end())) Problem("input changed");
  }

  // Every extracted file belongs to the record of its resource and holds
  // bytes of that resource's payload as the stream delivered it; the dump
  // holds exactly the delivered entries, its end record and the descriptor.
  void CheckExtracted(const Delivered& delivered) {
    uint64_t dumpSize = 26 + delivered.descriptorLength;
    for (const std::string& payload : delivered.payloads) dumpSize += 30 + payload.size();
    std::error_code error;
    uint64_t written = fs::file_size(dump_, error);
    if (!delivered.opened) {
      // An archive that does not open gives no output at all.
      if (!error) Problem("a dump of an archive that did not open");
      if (fs::exists(out_) || fs::exists(kept_)) {
        Problem("an output folder for an archive that did not open");
      }
      return;
    }
    if (error) {
      Problem("no dump");
    } else if (written != dumpSize) {
      Problem("dump of " + std::to_string(written) + " bytes, not " + std::to_string(dumpSize));
    }

    CheckFiles(out_, delivered);
    CheckFiles(kept_, delivered);
  }

  // Every file extracted into `folder` holds bytes of its own resource's
  // payload as the stream delivered it.
  void CheckFiles(const std::string& folder, const Delivered& delivered) {
    // A file is matched to its resource through the stream map. A stored
    // name the map cannot give back whole (its spaces condensed, bytes that
    // are no UTF-8) leaves its file unmatched; it must then hold bytes of
    // some payload.
    std::vector<std::pair<std::string, size_t>> owners;
    morvane::StreamMapReader map;
    morvane::XmlLoadError mapError;
    if (map.Load(morvane::SystemFileSystem(), (folder + "/Stream.xml").c_str(), &mapError).ok()) {
      morvane::ResourceDefinition record;
      for (size_t index = 0;; ++index) {
        morvane::StreamMapReader::Step step = map.Next(&record);
        if (step == morvane::StreamMapReader::Step::kEnd ||
            step == morvane::StreamMapReader::Step::kFailed) {
          break;
        }
        if (index >= delivered.payloads.size()) {
          Problem("a record for no resource");
          break;
        }
        for (const std::string& name : RecordFiles(record)) owners.emplace_back(name, index);
      }
    }
    for (const std::string& file : ListFiles(folder)) {
      if (file == "Stream.xml") continue;
      std::string content = ReadFile(folder + "/" + file);
      auto owner = std::find_if(owners.begin(), owners.end(),
                                [&file](const auto& entry) { return entry.first == file; });
      bool delivered_bytes = false;
      for (size_t i = 0; i < delivered.payloads.size(); ++i) {
        if (owner == owners.end() || owner->second == i) {
          delivered_bytes = delivered_bytes || Holds(delivered.payloads[i], content);
        }
      }
      if (!delivered_bytes) Problem(file + " holds bytes its payload did not deliver");
    }
  }

  static bool Holds(const std::string& payload, const std::string& content) {
    return content.size() <= payload.size() &&
           std::search(payload.begin(), payload.end(), content.begin(), content.end()) !=
               payload.end();
  }

  // The binary prints what the drivers reported, behind the banner, and
  // exits with their outcome.
  void RunBinary(const Bytes& input) {
    RunLimits limits;
    limits.timeoutSeconds = kSecondsPerOperation;
    Clean();
    for (size_t i = 0; i < kRuns.size(); ++i) {
      ToolResult result = RunTool(kRuns[i], folder_, limits);
      int expected = morvane::ExitStatus(reporters_[i].outcome());
      std::string run = kRuns[i][0] + " " + kRuns[i][1];
      if (result.exitCode != expected) {
        Problem(run + " ended with " + std::to_string(result.exitCode) + ", not " +
                std::to_string(expected));
      }
      if (i == kJsonRun) {
        if (result.out != reporters_[i].text() ||
            result.err != kBanner + Relative(reporters_[i].messages())) {
          Problem(run + " printed otherwise:\n" + result.out + result.err);
        }
      } else if (result.out != kBanner + Relative(reporters_[i].text())) {
        Problem(run + " printed otherwise:\n" + result.out);
      }
    }
    CheckFolder(input);
  }

  // The in-process runs name their files by absolute paths, the binary
  // relative to the folder it runs in.
  std::string Relative(std::string text) const {
    const std::string prefix = folder_ + kSeparator;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
      text.erase(at, prefix.size());
    }
    return text;
  }

  static const std::vector<std::vector<std::string>> kRuns;
  static constexpr size_t kJsonRun = 4;
  static constexpr size_t kKeptRun = 5;
  static constexpr size_t kTestRun = 6;

  std::string folder_;
  std::string input_;
  std::string out_;
  std::string kept_;
  std::string dump_;
  std::string label_;
  std::vector<std::string> problems_;
  morvane::RecordingReporter reporters_[7];
};

const std::vector<std::vector<std::string>> DamageCheck::kRuns = {
    {"l", "in.sds"},
    {"l", "-q", "in.sds"},
    {"e", "-o", "out", "in.sds"},
    {"e", "-s", "-o", "out.dump", "in.sds"},
    {"l", "-j", "in.sds"},
    {"e", "-k", "-o", "kept", "in.sds"},
    {"t", "in.sds"}};

void ExpectUndamaging(const std::vector<Damaged>& cases) {
  TempDir dir;
  DamageCheck check(dir.path());
  for (size_t i = 0; i < cases.size(); ++i) check.Run(cases[i], i % kBinarySample == 0);
  std::string report;
  for (size_t i = 0; i < check.problems().size() && i < 20; ++i) {
    report += check.problems()[i] + "\n";
  }
  EXPECT_TRUE(check.problems().empty())
      << check.problems().size() << " problems in " << cases.size() << " cases:\n"
      << report;
}

uint32_t LoadU32At(const Bytes& bytes, size_t at) { return morvane::LoadU32(&bytes.at(at)); }

// Where the parts of an archive lie in its file.
struct Layout {
  size_t blockTable = 0;
  size_t descriptor = 0;
  std::vector<size_t> chunkHeads;  // each with its compressed record, if any
  std::vector<size_t> headSizes;
  // File offset of each data stream position, for stored chunks only.
  std::vector<size_t> dataOffsets;
};

Layout LayoutOf(const Bytes& file) {
  Layout layout;
  layout.blockTable = LoadU32At(file, 20);
  layout.descriptor = LoadU32At(file, 24);
  size_t at = layout.blockTable + 4 + 5;
  for (;;) {
    uint32_t size = LoadU32At(file, at);
    bool deflated = file[at + 4] != 0;
    size_t head = size == 0 ? 5 : deflated ? 5 + 32 : 5;
    layout.chunkHeads.push_back(at);
    layout.headSizes.push_back(head);
    if (size == 0) break;
    if (deflated) {
      at += head + LoadU32At(file, at + 5 + 16);
    } else {
      for (uint32_t i = 0; i < size; ++i) layout.dataOffsets.push_back(at + 5 + i);
      at += head + size;
    }
  }
  return layout;
}

// One of the two undamaged archives, with its fixture and its layout.
struct Sample {
  std::string name;
  SdsFixture fixture;
  Bytes bytes;
  Layout layout;
};

Sample MakeSample(const std::string& name, const SdsFixture& fixture) {
  SdsFixture compact = fixture;
  compact.descriptor = CompactDescriptor(fixture);
  Bytes bytes = compact.Build();
  return {name, compact, bytes, LayoutOf(bytes)};
}

// Chunks of 64 bytes kept plain, so that every entry header and payload
// byte has a known place in the file.
const Sample& Stored() {
  static const Sample sample = MakeSample("stored archive", EveryTypeArchive(64, false));
  return sample;
}

// Chunks of 256 bytes with their compressed records.
const Sample& Deflated() {
  static const Sample sample = MakeSample("deflated archive", EveryTypeArchive(256, true));
  return sample;
}

Damaged Flip(const Sample& sample, size_t offset, int bit) {
  Damaged damaged = {
      sample.name + ", bit " + std::to_string(bit) + " of byte " + std::to_string(offset),
      sample.bytes};
  damaged.bytes[offset] ^= static_cast<uint8_t>(1 << bit);
  return damaged;
}

void AddEveryBit(const Sample& sample, size_t from, size_t to, std::vector<Damaged>* cases) {
  for (size_t offset = from; offset < to; ++offset) {
    for (int bit = 0; bit < 8; ++bit) cases->push_back(Flip(sample, offset, bit));
  }
}

// Calls `visit` with the data stream position of each entry of the sample.
template <typename Visit>
void ForEachEntry(const Sample& sample, Visit visit) {
  size_t position = 0;
  for (const FixtureEntry& entry : sample.fixture.entries) {
    visit(position, entry);
    position += 30 + entry.payload.size();
  }
}

std::vector<Damaged> EveryCut(const Sample& sample) {
  std::vector<Damaged> cases;
  for (size_t length = 0; length < sample.bytes.size(); ++length) {
    cases.push_back({sample.name + ", cut at " + std::to_string(length),
                     Bytes(sample.bytes.begin(), sample.bytes.begin() + length), true});
  }
  return cases;
}

// Open reads the descriptor before the block table; an archive that fails
// there has not opened, and no dump is written for it.
TEST(DamageTest, AnArchiveThatFailsAtItsBlockTableGivesNoDump) {
  TempDir dir;
  Bytes archive = Stored().bytes;
  archive[Stored().layout.blockTable] ^= 1;  // "UEzl"
  WriteFile(dir / "in.sds", archive);
  ToolResult result = RunTool({"e", "-s", "-o", "out.dump", "in.sds"}, dir.path());
  EXPECT_EQ(result.out,
            "Morvane v1.0.1\n\nUnable open sds \"in.sds\"!\n"
            "Check that file exists and that it is a valid sds!\n");
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"in.sds"});
}

TEST(DamageTest, StoredArchiveCutAtEveryOffset) { ExpectUndamaging(EveryCut(Stored())); }

TEST(DamageTest, DeflatedArchiveCutAtEveryOffset) { ExpectUndamaging(EveryCut(Deflated())); }

TEST(DamageTest, EveryBitOfHeaderAndTypeTable) {
  std::vector<Damaged> cases;
  AddEveryBit(Stored(), 0, Stored().layout.blockTable, &cases);
  ExpectUndamaging(cases);
}

TEST(DamageTest, EveryBitOfTheChunkHeaders) {
  std::vector<Damaged> cases;
  for (const Sample* sample : {&Stored(), &Deflated()}) {
    const Layout& layout = sample->layout;
    AddEveryBit(*sample, layout.blockTable, layout.blockTable + 9, &cases);
    for (size_t i = 0; i < layout.chunkHeads.size(); ++i) {
      AddEveryBit(*sample, layout.chunkHeads[i], layout.chunkHeads[i] + layout.headSizes[i],
                  &cases);
    }
  }
  ExpectUndamaging(cases);
}

TEST(DamageTest, EveryBitOfTheEntryHeaders) {
  std::vector<Damaged> cases;
  ForEachEntry(Stored(), [&cases](size_t position, const FixtureEntry&) {
    for (size_t i = position; i < position + 30; ++i) {
      size_t offset = Stored().layout.dataOffsets[i];
      AddEveryBit(Stored(), offset, offset + 1, &cases);
    }
  });
  ExpectUndamaging(cases);
}

// One bit of every payload byte, the bit moving from byte to byte, and of
// every third descriptor byte.
TEST(DamageTest, SampleOfDataAndDescriptorBits) {
  std::vector<Damaged> cases;
  ForEachEntry(Stored(), [&cases](size_t position, const FixtureEntry& entry) {
    for (size_t i = 0; i < entry.payload.size(); ++i) {
      size_t offset = Stored().layout.dataOffsets[position + 30 + i];
      cases.push_back(Flip(Stored(), offset, static_cast<int>(offset % 8)));
    }
  });
  for (size_t offset = Stored().layout.descriptor; offset < Stored().bytes.size(); offset += 3) {
    cases.push_back(Flip(Stored(), offset, static_cast<int>(offset % 8)));
  }
  ExpectUndamaging(cases);
}

// The sweeps of the deflated archive, chunk by chunk: the tool's inflater
// and zlib alone take and refuse the same chunks, with the same bytes.
TEST(DamageTest, InflaterAgreesWithZlibOnEveryCutAndChunkHeaderBit) {
  const Layout& layout = Deflated().layout;
  std::vector<Damaged> cases = EveryCut(Deflated());
  AddEveryBit(Deflated(), layout.blockTable, layout.blockTable + 9, &cases);
  for (size_t i = 0; i < layout.chunkHeads.size(); ++i) {
    AddEveryBit(Deflated(), layout.chunkHeads[i], layout.chunkHeads[i] + layout.headSizes[i],
                &cases);
  }
  InflateComparison comparison;
  for (const Damaged& damaged : cases) {
    CompareInflaters(damaged.bytes, layout.blockTable, damaged.label, &comparison);
  }
  EXPECT_GT(comparison.chunks, cases.size());
  for (size_t i = 0; i < comparison.differences.size() && i < 20; ++i) {
    ADD_FAILURE() << comparison.differences[i];
  }
}

// What `t` prints and ends with for the bytes of an archive.
struct TestRun {
  std::vector<std::string> lines;  // behind the banner
  int exitCode = -1;
};

TestRun RunTest(const Bytes& archive, const std::vector<std::string>& options = {}) {
  morvane::MemoryFileSystem files;
  files.WriteFile("in.sds", Text(archive));
  std::vector<std::string> args = {"t"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.sds");
  InProcessResult result = RunInProcess(args, files);
  TestRun run;
  run.exitCode = result.exitCode;
  std::string out = result.out.substr(std::min(result.out.size(), std::string(kBanner).size()));
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    run.lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return run;
}

std::string Hex8(uint64_t offset) {
  char text[24];
  snprintf(text, sizeof(text), "0x%08llX", static_cast<unsigned long long>(offset));
  return text;
}

// "#N Type "name"" of entry `k` of a sample; without its type where the
// walk could not read its entry header (the compact descriptor names no
// types).
std::string Who(const Sample& sample, size_t k, bool typed) {
  const FixtureEntry& entry = sample.fixture.entries[k];
  std::string who = "#" + std::to_string(k) + " ";
  if (typed) who += sample.fixture.types[entry.typeId].name + " ";
  return who + "\"" + sample.fixture.names[k] + "\"";
}

size_t ChunkCount(const Sample& sample) { return sample.layout.chunkHeads.size() - 1; }

std::string LastLine(size_t resources, size_t chunks, size_t faults) {
  return std::to_string(resources) + " resources, " + std::to_string(chunks) + " chunks, " +
         std::to_string(faults) + " faults";
}

TEST(DamageTest, TestPassesBothWholeSamples) {
  for (const Sample* sample : {&Stored(), &Deflated()}) {
    std::string last = LastLine(sample->fixture.entries.size(), ChunkCount(*sample), 0);
    TestRun run = RunTest(sample->bytes);
    EXPECT_EQ(run.exitCode, 0) << sample->name;
    EXPECT_EQ(run.lines, std::vector<std::string>{last}) << sample->name;
    EXPECT_EQ(RunTest(sample->bytes, {"-q"}).lines, std::vector<std::string>{last});
  }
}

// Every bit of every entry header breaks its checksum: the fault names the
// entry at its offset, and the walk finds every entry behind it.
TEST(DamageTest, TestNamesEveryDamagedEntryHeader) {
  const Sample& sample = Stored();
  size_t count = sample.fixture.entries.size();
  size_t k = 0;
  ForEachEntry(sample, [&](size_t position, const FixtureEntry&) {
    std::string fault = "Fault: " + Who(sample, k, false) + " at " + Hex8(position) +
                        ": entry header checksum mismatch";
    std::vector<std::string> expected = {fault, LastLine(count - 1, ChunkCount(sample), 1)};
    for (size_t i = position; i < position + 30; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        Damaged damaged = Flip(sample, sample.layout.dataOffsets[i], bit);
        TestRun run = RunTest(damaged.bytes);
        ASSERT_EQ(run.lines, expected) << damaged.label;
        ASSERT_EQ(run.exitCode, 1) << damaged.label;
      }
    }
    ++k;
  });
}

// A chunk whose zlib check fails (its last byte, of the Adler-32): named by
// the resource its first byte belongs to and its data-stream offset, and
// the walk goes on at the next entry header behind it.
TEST(DamageTest, TestNamesEveryDamagedChunk) {
  const Sample& sample = Deflated();
  const uint32_t block = sample.fixture.blockSize;
  std::vector<std::pair<size_t, size_t>> spans;  // each entry's [start, end)
  ForEachEntry(sample, [&spans](size_t position, const FixtureEntry& entry) {
    spans.emplace_back(position, position + 30 + entry.payload.size());
  });
  for (size_t chunk = 0; chunk < ChunkCount(sample); ++chunk) {
    size_t start = chunk * block;
    size_t end = std::min(spans.back().second, start + block);
    size_t k = 0;
    while (spans[k].second <= start) ++k;
    // The entry header was read before the chunk, or the chunk holds it.
    bool typed = spans[k].first + 30 <= start;
    size_t found = 0;
    for (const auto& span : spans) {
      if (span.first + 30 <= start || span.first >= end) ++found;
    }
    size_t head = sample.layout.chunkHeads[chunk];
    size_t last = head + 37 + LoadU32At(sample.bytes, head + 5 + 16) - 1;
    Damaged damaged = Flip(sample, last, 0);
    TestRun run = RunTest(damaged.bytes);
    std::vector<std::string> expected = {"Fault: " + Who(sample, k, typed) + " at " + Hex8(start) +
                                             ": chunk " + std::to_string(chunk) +
                                             ": chunk data does not inflate",
                                         LastLine(found, ChunkCount(sample), 1)};
    EXPECT_EQ(run.lines, expected) << damaged.label;
    EXPECT_EQ(run.exitCode, 1) << damaged.label;
  }
}

// Behind two damaged entry headers the entries between them cannot be
// numbered (how many the damage hid is unknown); those behind the second
// are numbered from the end, which the header's count gives.
TEST(DamageTest, TestNumbersEntriesFromTheEndBehindASecondDamage) {
  const Sample& sample = Stored();
  std::vector<size_t> offsets;
  ForEachEntry(sample,
               [&offsets](size_t position, const FixtureEntry&) { offsets.push_back(position); });
  Bytes bytes = sample.bytes;
  bytes[sample.layout.dataOffsets[offsets[1] + 26]] ^= 1;
  bytes[sample.layout.dataOffsets[offsets[5] + 26]] ^= 1;
  TestRun run = RunTest(bytes);
  std::vector<std::string> expected = {
      "Fault: #1 \"tex.dds\" at " + Hex8(offsets[1]) + ": entry header checksum mismatch",
      "Fault: #? at " + Hex8(offsets[5]) + ": entry header checksum mismatch",
      LastLine(6, ChunkCount(sample), 2)};
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.exitCode, 1);
}

// The header's count and the data stream disagree.
TEST(DamageTest, TestTellsACountTheStreamDoesNotHold) {
  const Sample& sample = Stored();
  size_t end = 0;
  ForEachEntry(sample, [&end](size_t position, const FixtureEntry& entry) {
    end = position + 30 + entry.payload.size();
  });
  const size_t last = end - 30 - sample.fixture.entries.back().payload.size();
  const struct {
    int64_t count;
    std::vector<std::string> lines;
  } cases[] = {
      {7,
       {"Fault: the data stream at " + Hex8(last) + ": bytes behind the last of 7 resources",
        "Fault: the descriptor holds more entries than the 7 resources",
        LastLine(7, ChunkCount(sample), 2)}},
      {9,
       {"Fault: #8 (no name) at " + Hex8(end) + ": data stream ends after 8 of 9 resources",
        "Fault: the descriptor has entries for 8 of 9 resources",
        LastLine(8, ChunkCount(sample), 2)}},
  };
  for (const auto& c : cases) {
    SdsFixture fixture = sample.fixture;
    fixture.resourceCount = c.count;
    TestRun run = RunTest(fixture.Build());
    EXPECT_EQ(run.lines, c.lines) << c.count;
    EXPECT_EQ(run.exitCode, 1);
  }
}

TEST(DamageTest, TestNamesTheDescriptorFaults) {
  const Sample& sample = Stored();
  size_t count = sample.fixture.entries.size();
  std::vector<size_t> offsets;
  ForEachEntry(sample,
               [&offsets](size_t position, const FixtureEntry&) { offsets.push_back(position); });
  std::string last = LastLine(count, ChunkCount(sample), 1);
  struct Case {
    std::string descriptor;
    std::string fault;
  };
  std::string entries;
  for (size_t i = 0; i + 1 < count; ++i) {
    entries += "<ResourceInfo><SourceDataDescription>" + sample.fixture.names[i] +
               "</SourceDataDescription></ResourceInfo>";
  }
  const Case cases[] = {
      {"<xml>" + entries + "</xml>",
       "Fault: #7 XML (no name) at " + Hex8(offsets[7]) + ": no descriptor entry"},
      {"<xml>" + entries +
           "<ResourceInfo><TypeName>Table</TypeName><SourceDataDescription>x"
           "</SourceDataDescription></ResourceInfo></xml>",
       "Fault: #7 XML \"x\" at " + Hex8(offsets[7]) + ": descriptor entry gives type \"Table\""},
      {CompactDescriptor(sample.fixture).substr(0, 200),
       "Fault: #3 AudioSectors (no name) at " + Hex8(offsets[3]) + ": no descriptor entry"},
      {CompactDescriptor(sample.fixture) + "<",
       "Fault: the descriptor ends early or cannot be read"},
      {"<xml>" + entries + "<ResourceInfo/><ResourceInfo/></xml>",
       "Fault: the descriptor holds more entries than the 8 resources"},
  };
  for (const Case& test : cases) {
    SdsFixture fixture = sample.fixture;
    fixture.descriptor = test.descriptor;
    TestRun run = RunTest(fixture.Build());
    EXPECT_EQ(run.lines, (std::vector<std::string>{test.fault, last})) << test.descriptor;
    EXPECT_EQ(run.exitCode, 1);
  }
}

TEST(DamageTest, TestNamesAPayloadHeadThatDisagreesWithItsSize) {
  SdsFixture fixture = Stored().fixture;
  // The sound bank claims one byte more than the payload holds.
  Bytes& payload = fixture.entries[2].payload;
  size_t sizeField = 1 + payload[0];
  payload[sizeField] += 1;
  size_t offset = 0;
  for (size_t i = 0; i < 2; ++i) offset += 30 + fixture.entries[i].payload.size();
  TestRun run = RunTest(fixture.Build());
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "Fault: #2 Sound \"wind\" at " + Hex8(offset) +
                              ": payload head does not match the payload size");
  EXPECT_EQ(run.exitCode, 1);
}

TEST(DamageTest, TestOfNoArchiveStopsTheRun) {
  TestRun missing = RunTest({});
  EXPECT_EQ(missing.exitCode, 2);
  Bytes header = Stored().bytes;
  header[20] ^= 1;  // the header's checksum no longer holds
  TestRun damaged = RunTest(header);
  EXPECT_EQ(damaged.lines[0], "Unable open sds \"in.sds\"!");
  EXPECT_EQ(damaged.exitCode, 2);
}

}  // namespace
}  // namespace morvane_test
