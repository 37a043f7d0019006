/*
 * Runs extractions on an in-memory file system and compares their files and messages with those of
 * a direct ExtractArchive call on the same archive. Where ThreadRefusal is in force, the
 * extraction ends inside Start and can be checked at once. HeldFolder does the opposite: it blocks
 * the worker at a known point, so that the state of a running extraction is tested without relying
 * on timing.
 */
#include "view/page_extraction.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "extract/extract_archive.h"
#include "platform/memory_file_system.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "report/json_text.h"
#include "report/reporter.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::RegistryVersion;
using morvane_test::SdsFixture;
using morvane_test::Text;
using morvane_test::ToBytes;

// Three tables, "a/one", "a/two" and "b/three"; `extra` more resources in
// the header's count than the data stream holds.
void WriteArchive(MemoryFileSystem* files, int extra = 0) {
  SdsFixture fixture;
  fixture.Type("Table");
  fixture.Entry(0, RegistryVersion("Table"), ToBytes("first"), "a/one");
  fixture.Entry(0, RegistryVersion("Table"), ToBytes("second"), "a/two");
  fixture.Entry(0, RegistryVersion("Table"), ToBytes("third"), "b/three");
  // With `extra` 2 the header tells of 5 resources while 3 are stored, which gives the run
  // something to complain about.
  if (extra > 0) fixture.resourceCount = 3 + extra;
  files->WriteFile("a.sds", Text(fixture.Build()));
}

// The number of the extraction started, or 0 with the refusal's message.
uint32_t Started(PageExtraction& extraction, const ExtractionRequest& request,
                 std::string* refusal) {
  // 0 can stand for a refusal because the numbers of extractions start from 1. `refusal` is left
  // as it was when the start succeeds.
  Result<uint32_t> started = extraction.Start(request);
  if (started.ok()) return started.value();
  *refusal = started.status().message();
  return 0;
}

std::string Read(const MemoryFileSystem& files, const std::string& path) {
  Result<std::string> bytes = files.ReadFile(NativePath(path));
  // A missing file gives a text instead of failing, so tests can also expect a file not to be
  // there.
  return bytes.ok() ? bytes.value() : "<missing>";
}

// What `e` writes into `folder` with `patterns`, and its messages.
std::string ExtractAsE(MemoryFileSystem* files, const char* folder,
                       const std::vector<const char*>& patterns) {
  // Calls ExtractArchive without a PageExtraction, so its result is the measure for what the
  // page's run must give.
  ExtractOptions options;
  options.input = "a.sds";
  options.output = folder;
  for (const char* pattern : patterns) options.selection.names.Add(pattern);
  RecordingReporter reporter;
  ExtractArchive(options, *files, reporter);
  return reporter.text();
}

ExtractionRequest Request(const std::string& folder) {
  ExtractionRequest request;
  request.folder = folder;
  return request;
}

TEST(PageExtractionTest, WritesWhatEWritesForTheSameSelection) {
  MemoryFileSystem files;
  WriteArchive(&files);
  ThreadRefusal noThreads;  // each extraction ends before Start returns
  PageExtraction extraction(files, "a.sds");
  std::string refusal;
  ExtractionRequest patterned = Request("page");
  patterned.patterns = {"A/*"};
  ASSERT_EQ(Started(extraction, patterned, &refusal), 1u) << refusal;
  ExtractAsE(&files, "e", {"A/*"});
  for (const char* file : {"Table_0.bin", "Table_1.bin", "Stream.xml"}) {
    EXPECT_EQ(Read(files, std::string("page/") + file), Read(files, std::string("e/") + file))
        << file;
  }
  // Two missing files would compare equal above, so one file is also checked against its known
  // content.
  EXPECT_EQ(Read(files, "page/Table_1.bin"), "second");

  // Numbers select as a pattern that only they match would.
  ExtractionRequest numbered = Request("numbered");
  // Numbers count from 0 in archive order, so 2 is "b/three". The files written are numbered anew,
  // which makes it Table_0.bin.
  numbered.numbers = {2};
  ASSERT_EQ(Started(extraction, numbered, &refusal), 2u) << refusal;
  ExtractAsE(&files, "e2", {"b/three"});
  EXPECT_EQ(Read(files, "numbered/Table_0.bin"), "third");
  EXPECT_EQ(Read(files, "numbered/Stream.xml"), Read(files, "e2/Stream.xml"));
  EXPECT_EQ(Read(files, "numbered/Table_1.bin"), "<missing>");
  // Numbers and patterns together select what both select.
  ExtractionRequest both = Request("both");
  both.patterns = {"a/*"};
  // The pattern takes resources 0 and 1, the numbers 1 and 2; only 1 is in both, so "second" is
  // the one table written.
  both.numbers = {1, 2};
  ASSERT_EQ(Started(extraction, both, &refusal), 3u) << refusal;
  EXPECT_EQ(Read(files, "both/Table_0.bin"), "second");
  EXPECT_EQ(Read(files, "both/Table_1.bin"), "<missing>");
}

TEST(PageExtractionTest, KeepsTheMessagesAndTheStatusOfE) {
  MemoryFileSystem files;
  // Two resources too many in the header make the run end with messages and status 1; a whole
  // archive would leave nothing to compare.
  WriteArchive(&files, 2);
  ThreadRefusal noThreads;
  PageExtraction extraction(files, "a.sds");
  std::string refusal;
  ASSERT_EQ(Started(extraction, Request("page"), &refusal), 1u) << refusal;
  const std::string printed = ExtractAsE(&files, "e", {});
  // An empty text would let the comparison of messages below pass without showing anything.
  ASSERT_FALSE(printed.empty());
  Result<std::string> answered = extraction.StateJson(1, 0);
  ASSERT_TRUE(answered.ok());
  std::string state = answered.value();
  std::string messages;
  // The expected messages go through the same JSON escaping as the answer, so quotes and line ends
  // in them compare equal.
  AppendJsonString(messages, printed);
  // "next" counts the bytes of the raw text, not of its escaped form, hence printed.size().
  EXPECT_NE(state.find(",\"done\":true,\"status\":1,\"messages\":" + messages +
                       ",\"next\":" + std::to_string(printed.size()) + "}"),
            std::string::npos)
      << state;
  // The walk stops after the 3 stored resources, while the total keeps the header's 5.
  EXPECT_NE(state.find("\"walked\":3,\"total\":5"), std::string::npos) << state;
  // Asked from where the last answer ended: no message twice.
  answered = extraction.StateJson(1, printed.size());
  ASSERT_TRUE(answered.ok());
  state = answered.value();
  EXPECT_NE(state.find("\"messages\":\"\""), std::string::npos) << state;
  // Only number 1 was given out, so 2 is unknown.
  EXPECT_TRUE(extraction.StateJson(2, 0).status().IsNotFound());
}

// A file system whose folder "slow" is made only once the test says so.
class HeldFolder final : public MemoryFileSystem {
 public:
  Status CreateFolder(const std::string& path) override {
    // Compares the end of the path, as the extraction passes the full path of the folder. Other
    // folders are made without waiting.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, "slow") == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate makes the order harmless: if Release came first, the wait returns at once.
      released_.wait(lock, [this] { return free_; });
    }
    return MemoryFileSystem::CreateFolder(path);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    free_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool free_ = false;
};

TEST(PageExtractionTest, RefusesAFolderThatHoldsAnythingAndASecondWhileOneRuns) {
  // Declared before the extraction, so it is destroyed after it; the destructor of PageExtraction
  // still waits for a worker that uses these files.
  HeldFolder files;
  WriteArchive(&files);
  files.WriteFile(NativePath("full/x.bin"), "x");
  files.MakeFolders(NativePath("empty"));
  PageExtraction extraction(files, "a.sds");
  std::string refusal;
  struct Case {
    const char* folder;
    const char* ending;
  };
  for (const Case& c :
       {Case{"full", "\": the folder is not empty!"}, Case{"a.sds", "\": it is no folder!"}}) {
    EXPECT_EQ(Started(extraction, Request(c.folder), &refusal), 0u) << c.folder;
    const std::string ending = c.ending;
    ASSERT_GE(refusal.size(), ending.size());
    // Only the ending and the first 26 characters are compared, since the full path between them
    // depends on the file system's current folder.
    EXPECT_EQ(refusal.substr(refusal.size() - ending.size()), ending) << refusal;
    EXPECT_EQ(refusal.compare(0, 26, "Refusing to extract into \""), 0) << refusal;
  }
  EXPECT_EQ(Read(files, "full/x.bin"), "x");

  // The number is still 1, as the two refusals above used none. The worker cannot finish before
  // Release.
  const uint32_t slow = Started(extraction, Request("slow"), &refusal);
  ASSERT_EQ(slow, 1u) << refusal;
  // This folder would be accepted by itself, so the refusal can only come from the extraction
  // under way.
  EXPECT_EQ(Started(extraction, Request("empty"), &refusal), 0u);
  EXPECT_EQ(refusal, "An extraction is running already: wait for it to end.");
  Result<std::string> answered = extraction.StateJson(slow, 0);
  ASSERT_TRUE(answered.ok());
  std::string state = answered.value();
  EXPECT_NE(state.find("\"done\":false,\"status\":null"), std::string::npos) << state;
  files.Release();
  // Joins the worker, so the state read next is certain to be the final one.
  extraction.Wait();
  answered = extraction.StateJson(slow, 0);
  ASSERT_TRUE(answered.ok());
  state = answered.value();
  EXPECT_NE(state.find("\"done\":true,\"status\":0"), std::string::npos) << state;
  // An empty folder is taken once the one before has ended.
  EXPECT_EQ(Started(extraction, Request("empty"), &refusal), 2u) << refusal;
  extraction.Wait();
  // With no patterns and no numbers all three tables are written, "b/three" as the last.
  EXPECT_EQ(Read(files, "empty/Table_2.bin"), "third");
}

}  // namespace
}  // namespace morvane
