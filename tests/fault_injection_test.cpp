// Every output of the tool against every call that can fail while it is
// written: the creation of its file, a write, a flush, a sync, the rename
// that puts it in place, and a full device. Each call of a run is failed
// in turn, the first, the second, ... until a run no longer reaches the
// call: then it must succeed. Every failed run ends with the output's own
// message and status, leaves the earlier file as it was and no temporary
// file. Every input of every operation likewise against each of its reads
// failing, and against a device that cannot read past a byte: a run ends
// with what it would write without the fault, or stops with a message and
// leaves the earlier output as it was. The runs go in process on a file
// system in memory, so that the faults are the same on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

using morvane::FaultInjectingFileSystem;
using morvane::FaultyCall;
using morvane::MemoryFileSystem;

const char kEarlier[] = "the file that was there before";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Output {
  std::vector<std::string> args;
  std::string target;   // the file the run writes, as the messages name it
  std::string folder;   // the folder it lies in
  std::string created;  // how a failed creation ends the output
  std::string written;  // how every later failure ends it
  int status;           // of a failed run
  bool replaces;        // false: written in place, the earlier file is lost
};

std::vector<Output> Outputs() {
  const std::string map = Native("old/Stream.xml");
  const std::string file = Native("out/Table_0.bin");
  return {
      {{"c", "-o", "old.sds", "files/Stream.xml"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"c", "-s", "-o", "old.sds", "a.dump"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"c", "-u", "a.sds", "-o", "old.sds", "files/Stream.xml"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"c", "-s", "-u", "a.sds", "-o", "old.sds", "a.dump"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"u", "-d", "small", "-o", "old.sds", "a.sds"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"u", "-w", "big", "a.dump", "-a", "XML", "more", "a.dump", "-o", "old.sds", "a.sds"},
       "old.sds",
       "",
       "Unable to create sds file \"old.sds\"!\n",
       "Unable to write sds file \"old.sds\"!\n",
       2,
       true},
      {{"e", "-s", "-o", "old.dump", "a.sds"},
       "old.dump",
       "",
       "Unable to open output file \"old.dump\"!\n",
       "Unable to write output file \"old.dump\"!\n",
       2,
       true},
      {{"e", "-o", "old", "a.sds"},
       map,
       "old",
       "Unable to create stream map file \"" + map + "\"!",
       "Unable to write stream map file \"" + map + "\"!",
       2,
       true},
      {{"e", "-n", "-o", "out", "a.sds"},
       file,
       "out",
       "Unable to open \"" + file + "\"!\n",
       "Unable to write \"" + file + "\"!\n",
       1,
       false},
  };
}

// The inputs every run starts from: an archive with one large and one
// small resource, its extraction into "files" and its dump.
void Seed(MemoryFileSystem* files) {
  SdsFixture archive;
  archive.Type("Table").Type("XML");
  archive.Entry(0, RegistryVersion("Table"), RandomBytes(60000, 5), "big");
  archive.Entry(1, RegistryVersion("XML"), ToBytes("<small/>"), "small");
  files->WriteFile("a.sds", Text(archive.Build()));
  ASSERT_EQ(RunInProcess({"e", "-o", "files", "a.sds"}, *files).out, kBanner);
  ASSERT_EQ(RunInProcess({"e", "-s", "-o", "a.dump", "a.sds"}, *files).out, kBanner);
}

// What the run writes when nothing fails.
std::string Expected(const Output& output) {
  MemoryFileSystem files;
  Seed(&files);
  EXPECT_EQ(RunInProcess(output.args, files).exitCode, 0);
  morvane::Result<std::string> bytes = files.ReadFile(output.target);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? bytes.value() : std::string();
}

// Sets up the faults of one run, for the file name of the output.
using Stage = std::function<void(FaultInjectingFileSystem* files, const std::string& name)>;

// Runs `output` with the faults `stage` sets up; false when none fired,
// after checking that the run then did its work. `created`: the fault may
// fail the creation of the output.
bool RunFailing(const Output& output, const std::string& expected, const Stage& stage,
                bool created) {
  MemoryFileSystem memory;
  Seed(&memory);
  memory.WriteFile(output.target, kEarlier);
  std::vector<std::string> before = memory.Names(output.folder);
  FaultInjectingFileSystem files(memory);
  stage(&files, output.target.substr(output.folder.empty() ? 0 : output.folder.size() + 1));
  InProcessResult result = RunInProcess(output.args, files);
  morvane::Result<std::string> read = memory.ReadFile(output.target);
  EXPECT_TRUE(read.ok());
  const std::string written = read.ok() ? read.value() : std::string();
  if (!files.fired()) {
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(written == expected);
    return false;
  }
  EXPECT_EQ(result.exitCode, output.status) << result.out;
  // A creation learns of a failure while it copies a resource or only when
  // it finishes the archive; either way its last line names the archive.
  // Every other output names the file where it failed.
  bool told = output.replaces ? EndsWith(result.out, output.written)
                              : result.out.find(output.written) != std::string::npos;
  if (created) {
    told = told || (output.replaces ? EndsWith(result.out, output.created)
                                    : result.out.find(output.created) != std::string::npos);
  }
  EXPECT_TRUE(told) << result.out;
  // Written in place, the earlier file is lost; no output leaves a
  // temporary file, and the extracted files beside the map stay.
  if (output.replaces) {
    EXPECT_EQ(written, kEarlier);
  }
  std::vector<std::string> after = memory.Names(output.folder);
  for (const std::string& name : before) {
    EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name;
  }
  for (const std::string& name : after) EXPECT_EQ(name.find(".morvane-"), std::string::npos);
  return true;
}

TEST(FaultInjectionTest, EveryFailingCallOfEveryOutput) {
  const struct {
    FaultyCall call;
    const char* name;
  } calls[] = {
      {FaultyCall::kCreate, "create"}, {FaultyCall::kWrite, "write"},
      {FaultyCall::kFlush, "flush"},   {FaultyCall::kSync, "sync"},
      {FaultyCall::kRename, "rename"},
  };
  for (const Output& output : Outputs()) {
    const std::string expected = Expected(output);
    for (const auto& call : calls) {
      SCOPED_TRACE(::testing::PrintToString(output.args) + " failing " + call.name);
      // A write that fails while an archive is started fails its creation.
      bool created = call.call == FaultyCall::kCreate ||
                     (call.call == FaultyCall::kWrite && output.args[0] != "e");
      int n = 1;
      for (;; ++n) {
        ASSERT_LT(n, 2000) << "the run never ends";
        Stage stage = [&](FaultInjectingFileSystem* files, const std::string& name) {
          files->Fail(call.call, n, name);
        };
        if (!RunFailing(output, expected, stage, created)) break;
      }
      // Every output is created and written; one that replaces a file also
      // syncs and renames it. (Flushes are the writers' own affair.)
      bool reached = call.call == FaultyCall::kCreate || call.call == FaultyCall::kWrite ||
                     (output.replaces && call.call != FaultyCall::kFlush);
      if (reached) {
        EXPECT_GT(n, 1) << "no run reached the call";
      }
    }
  }
}

TEST(FaultInjectionTest, AFullDeviceAtAnyPointOfEveryOutput) {
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(::testing::PrintToString(output.args));
    const std::string expected = Expected(output);
    for (uint64_t room = 0;; room += 7919) {
      Stage stage = [room](FaultInjectingFileSystem* files, const std::string&) {
        files->FillAfter(room);
      };
      if (!RunFailing(output, expected, stage, output.args[0] != "e")) break;
    }
  }
}

// An operation and one input it reads.
struct ReadInput {
  std::vector<std::string> args;
  std::string read;    // a part of the input's path
  std::string target;  // the output that replaces an earlier file; empty for none
};

std::vector<ReadInput> ReadInputs() {
  return {
      {{"l", "a.sds"}, "a.sds", ""},
      {{"l", "-q", "a.sds"}, "a.sds", ""},
      {{"t", "a.sds"}, "a.sds", ""},
      {{"d", "a.sds", "a.sds"}, "a.sds", ""},
      {{"e", "-o", "old", "a.sds"}, "a.sds", Native("old/Stream.xml")},
      {{"e", "-s", "-o", "old.dump", "a.sds"}, "a.sds", "old.dump"},
      {{"c", "-o", "old.sds", "files/Stream.xml"}, "Stream.xml", "old.sds"},
      {{"c", "-o", "old.sds", "files/Stream.xml"}, "Table_0", "old.sds"},
      {{"c", "-s", "-o", "old.sds", "a.dump"}, "a.dump", "old.sds"},
      {{"u", "-d", "small", "-o", "old.sds", "a.sds"}, "a.sds", "old.sds"},
      {{"u", "-w", "big", "a.dump", "-o", "old.sds", "a.sds"}, "a.dump", "old.sds"},
      {{"c", "-u", "a.sds", "-o", "old.sds", "files/Stream.xml"}, "a.sds", "old.sds"},
      {{"c", "-s", "-u", "a.sds", "-o", "old.sds", "a.dump"}, "a.sds", "old.sds"},
  };
}

struct ReadOutcome {
  InProcessResult result;
  std::string target;  // its bytes afterwards
  std::vector<std::string> names;
  bool fired = false;
};

ReadOutcome RunReading(const ReadInput& input,
                       const std::function<void(FaultInjectingFileSystem*)>& stage) {
  MemoryFileSystem memory;
  Seed(&memory);
  if (!input.target.empty()) memory.WriteFile(input.target, kEarlier);
  FaultInjectingFileSystem files(memory);
  stage(&files);
  ReadOutcome outcome;
  outcome.result = RunInProcess(input.args, files);
  outcome.fired = files.fired();
  if (!input.target.empty()) {
    morvane::Result<std::string> target = memory.ReadFile(input.target);
    EXPECT_TRUE(target.ok());
    if (target.ok()) outcome.target = target.value();
  }
  outcome.names = memory.Names("");
  return outcome;
}

// A run whose read failed does all its work as though nothing had failed
// (a read it could do without), or stops (status 2; 1 for an extraction
// that leaves a resource out) with a message, the earlier output kept
// unless it was written, and no temporary file.
void ExpectReadFaultTold(const ReadInput& input, const ReadOutcome& clean,
                         const ReadOutcome& faulty) {
  for (const std::string& name : faulty.names) {
    EXPECT_EQ(name.find(".morvane-"), std::string::npos);
  }
  if (faulty.result.exitCode == 0) {
    EXPECT_EQ(faulty.result.out, clean.result.out);
    EXPECT_TRUE(faulty.target == clean.target) << "a result with status 0 that differs";
    return;
  }
  EXPECT_NE(faulty.result.out, clean.result.out);
  bool extraction = input.args[0] == "e" && input.args[1] != "-s";
  if (extraction && faulty.result.exitCode == 1) return;
  EXPECT_EQ(faulty.result.exitCode, 2) << faulty.result.out;
  if (!input.target.empty()) {
    EXPECT_EQ(faulty.target, kEarlier) << faulty.result.out;
  }
}

TEST(FaultInjectionTest, EveryFailingReadOfEveryInput) {
  for (const ReadInput& input : ReadInputs()) {
    SCOPED_TRACE(::testing::PrintToString(input.args) + " reading " + input.read);
    const ReadOutcome clean = RunReading(input, [](FaultInjectingFileSystem*) {});
    ASSERT_EQ(clean.result.exitCode, 0) << clean.result.out;
    int n = 1;
    for (;; ++n) {
      ASSERT_LT(n, 2000) << "the run never ends";
      ReadOutcome faulty = RunReading(input, [&](FaultInjectingFileSystem* files) {
        files->Fail(FaultyCall::kRead, n, input.read);
      });
      if (!faulty.fired) {
        EXPECT_EQ(faulty.result.out, clean.result.out);
        break;
      }
      SCOPED_TRACE("read " + std::to_string(n));
      ExpectReadFaultTold(input, clean, faulty);
    }
    EXPECT_GT(n, 1) << "no run read the input";
  }
}

TEST(FaultInjectionTest, AReadThatFailsPastAnyByteOfEveryInput) {
  for (const ReadInput& input : ReadInputs()) {
    SCOPED_TRACE(::testing::PrintToString(input.args) + " reading " + input.read);
    const ReadOutcome clean = RunReading(input, [](FaultInjectingFileSystem*) {});
    for (uint64_t readable = 0;; readable += 1499) {
      ReadOutcome faulty = RunReading(input, [&](FaultInjectingFileSystem* files) {
        files->FailReadsAfter(input.read, readable);
      });
      if (!faulty.fired) break;
      SCOPED_TRACE("readable " + std::to_string(readable));
      ExpectReadFaultTold(input, clean, faulty);
    }
  }
}

// ---------------------------------------------------------------------------
// The file blamed for a failing write. A write of a new archive that fails,
// however far the run has come (in the entry header, the head, the copy of
// a source file, the chunk of -u, the descriptor), is told by the archive's
// own message alone: nothing about the source file being copied then,
// which is fine.
// ---------------------------------------------------------------------------

// The output of one run of `output` with the faults of `stage`; empty when
// none fired.
std::string OutputOfFailingRun(const Output& output, const Stage& stage) {
  MemoryFileSystem memory;
  Seed(&memory);
  memory.WriteFile(output.target, kEarlier);
  FaultInjectingFileSystem files(memory);
  stage(&files, output.target);
  InProcessResult result = RunInProcess(output.args, files);
  if (!files.fired()) return std::string();
  EXPECT_EQ(result.exitCode, output.status) << result.out;
  return result.out;
}

TEST(FaultInjectionTest, AFailingWriteOfAnArchiveBlamesTheArchiveAlone) {
  for (const Output& output : Outputs()) {
    if (output.args[0] == "e") continue;  // extractions name each file they write
    SCOPED_TRACE(::testing::PrintToString(output.args));
    const std::string told[] = {kBanner + output.created, kBanner + output.written};
    auto blamesTheArchive = [&told](const std::string& out) {
      return out == told[0] || out == told[1];
    };
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 2000) << "the run never ends";
      std::string out =
          OutputOfFailingRun(output, [n](FaultInjectingFileSystem* files, const std::string& name) {
            files->Fail(FaultyCall::kWrite, n, name);
          });
      if (out.empty()) break;
      EXPECT_TRUE(blamesTheArchive(out)) << "write " << n << ":\n" << out;
    }
    for (uint64_t room = 0;; room += 997) {
      std::string out = OutputOfFailingRun(
          output,
          [room](FaultInjectingFileSystem* files, const std::string&) { files->FillAfter(room); });
      if (out.empty()) break;
      EXPECT_TRUE(blamesTheArchive(out)) << "full after " << room << ":\n" << out;
    }
  }
}

}  // namespace
}  // namespace morvane_test
