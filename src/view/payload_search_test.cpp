/*
 * Checks the line matching on plain strings, then whole searches over small archives built in
 * memory. An archive's bytes are written to a MemoryFileSystem, walked by an ArchiveIndex and
 * searched through it; the index is declared before each search, which keeps a reference to it.
 * Finished runs a search in the order it needs (Start, Wait, From) and sorts the matches, because
 * threads may add them in differing order.
 */
#include "view/payload_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/threads.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::Text;
using morvane_test::ToBytes;

TEST(PayloadSearchTest, FindLinesGivesEachLineOnceInAnyAsciiCase) {
  // The two-byte character fills bytes 199 and 200 counted from 0, so a cut at 200 bytes would
  // split it and the shown text must stop after 199. The needle starts at byte 201: a line is
  // found by its whole text, even where the part shown no longer holds the match.
  const std::string long_line = std::string(kMaxMatchLine - 1, 'a') + "\xC3\xA9" + "needle";
  const struct {
    std::string text;
    const char* wanted;
    std::vector<uint32_t> lines;
    std::vector<std::string> shown;
  } cases[] = {
      {"one\nNeedle two NEEDLE\r\nthree\nneedle",
       "needle",
       {2, 4},
       {"Needle two NEEDLE", "needle"}},
      {"needl", "needle", {}, {}},
      {"\n\nxNEEDLEx", "needle", {3}, {"xNEEDLEx"}},
      // Only ASCII letters fold: an accented capital stays itself.
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t", {}, {}},
      // Cut before the character that would cross the limit, never inside it.
      {long_line, "needle", {1}, {std::string(kMaxMatchLine - 1, 'a')}},
  };
  for (const auto& c : cases) {
    std::vector<SearchMatch> found;
    // 7 and 1 are arbitrary marks that must come back in each match. The limit of 100 is above
    // what these cases find, so the answer is true throughout, also when nothing matches.
    EXPECT_TRUE(FindLines(c.text, c.wanted, 7, 1, 100, &found));
    // Stops the test on a wrong count, as the loop below indexes the expected lists by what was
    // found.
    ASSERT_EQ(found.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.lines[i]);
      EXPECT_EQ(found[i].text, c.shown[i]);
      EXPECT_EQ(found[i].number, 7u);
      EXPECT_EQ(found[i].part, 1u);
    }
  }
  std::vector<SearchMatch> found;
  // Three lines match and two fit: the third makes the answer false, and the two already added
  // stay.
  EXPECT_FALSE(FindLines("a\na\na", "a", 0, 0, 2, &found));
  EXPECT_EQ(found.size(), 2u);
}

// Four resources that all hold the wanted word, two of them in payloads that are not previewed as
// text. The first argument of Entry is the place of its type in the list above it, so the two
// orders must agree.
morvane_test::SdsFixture SearchArchive() {
  morvane_test::SdsFixture archive;
  for (const char* type : {"Texture", "Script", "Table", "XML"}) archive.Type(type);
  archive.Entry(0, morvane_test::RegistryVersion("Texture"),
                morvane_test::TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0},
                                             ToBytes("GATE in an image")),
                "tex.dds");
  // Two files in one payload: gate.lua is the second, so its matches carry part 1, counted from 0.
  archive.Entry(
      1, morvane_test::RegistryVersion("Script"),
      morvane_test::ScriptPayload(
          "scripts/city",
          {{"scripts/city/main.lua", {1, 2, 3, 4}, ToBytes("print(1)")},
           {"scripts/city/gate.lua", {5, 6, 7, 8}, ToBytes("-- the gate\nopen_gate()\n")}}));
  // The byte 0xFF occurs in no valid UTF-8, so this payload is no text although the rest of it is
  // ASCII.
  archive.Entry(2, morvane_test::RegistryVersion("Table"), ToBytes("\xFF gate, not text"), "bin");
  archive.Entry(3, morvane_test::RegistryVersion("XML"), ToBytes("<Gate/>"));
  // Blocks this small make the script's payload, longer than 64 bytes, run over more than one of
  // them.
  archive.blockSize = 64;
  archive.deflate = true;
  return archive;
}

// The matches of a finished search, in the order of resource, part, line.
std::vector<std::string> Finished(PayloadSearch& search) {
  search.Start();
  // Wait comes before From, so that the progress read is the final one.
  search.Wait();
  PayloadSearch::Progress progress = search.From(0);
  EXPECT_TRUE(progress.done);
  EXPECT_EQ(progress.searched, progress.total);
  std::vector<std::string> lines;
  for (const SearchMatch& m : progress.matches) {
    lines.push_back(std::to_string(m.number) + ":" + std::to_string(m.part) + ":" +
                    std::to_string(m.line) + ":" + m.text);
  }
  // This sorts as text, which equals the order by number only while each number has one digit:
  // "10:" would come before "2:".
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(PayloadSearchTest, SearchesTheTextsOfThePreviewOnEveryThreadOrTheCallersAlone) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(SearchArchive().Build()));
  ArchiveIndex index;
  ASSERT_TRUE(index.Read(files, "a.sds").ok());
  // Not the texture's image, nor the table that is no UTF-8.
  const std::vector<std::string> wanted = {"1:1:1:-- the gate", "1:1:2:open_gate()",
                                           "3:0:1:<Gate/>"};
  // Asked in capitals here and in lower case below, with the same matches wanted: the search
  // lowers the text itself.
  PayloadSearch threaded(index, "GATE", 4);
  EXPECT_EQ(Finished(threaded), wanted);
  // With 0 no thread starts and Start does the search itself; with 1 a single thread has to cover
  // what three were asked for.
  for (unsigned allowed : {0u, 1u}) {
    ThreadRefusal refusal(allowed);
    PayloadSearch refused(index, "gate", 3);
    EXPECT_EQ(Finished(refused), wanted) << allowed;
  }
}

TEST(PayloadSearchTest, KeepsABoundedNumberOfMatchesAndSaysSo) {
  morvane_test::SdsFixture archive;
  archive.Type("Table");
  std::string many;
  // 10005 matching lines, five more than a search keeps.
  for (size_t i = 0; i < kMaxSearchMatches + 5; ++i) many += "x\n";
  archive.Entry(0, morvane_test::RegistryVersion("Table"), ToBytes(many), "many");
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(archive.Build()));
  ArchiveIndex index;
  ASSERT_TRUE(index.Read(files, "a.sds").ok());
  PayloadSearch search(index, "x", 2);
  search.Start();
  search.Wait();
  PayloadSearch::Progress progress = search.From(kMaxSearchMatches - 1);
  EXPECT_TRUE(progress.done);
  EXPECT_TRUE(progress.truncated);
  // Reaching the bound is told by truncated alone; cancelled is kept for a call of Cancel.
  EXPECT_FALSE(progress.cancelled);
  ASSERT_EQ(progress.matches.size(), 1u);
  EXPECT_EQ(progress.matches[0].line, kMaxSearchMatches);
}

TEST(PayloadSearchTest, CancelledBeforeItStartsSearchesNothing) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(SearchArchive().Build()));
  ArchiveIndex index;
  ASSERT_TRUE(index.Read(files, "a.sds").ok());
  PayloadSearch search(index, "gate", 2);
  search.Cancel();
  search.Start();
  search.Wait();
  PayloadSearch::Progress progress = search.From(0);
  // Done means that the threads have ended, not that everything was searched, so it holds together
  // with cancelled.
  EXPECT_TRUE(progress.done);
  EXPECT_TRUE(progress.cancelled);
  EXPECT_TRUE(progress.matches.empty());
  EXPECT_EQ(progress.searched, 0u);
}

}  // namespace
}  // namespace morvane
