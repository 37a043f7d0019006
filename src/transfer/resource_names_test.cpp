/*
 * Checks name lookup against entries built in memory, once over a large table and once over a
 * small one full of special cases. Entry makes a single entry and Entries gathers several into the
 * vector that ResourceNames refers to, which therefore has to stay in place during the lookups. A
 * RecordingReporter catches the messages for comparison.
 */
#include "transfer/resource_names.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// An entry refers to its name; the names live as long as the test.
OldEntry Entry(const std::string& name, const char* storedName = nullptr,
               std::vector<std::string> files = {}) {
  // Adding at the end of a deque leaves its elements where they are, so earlier entries keep valid
  // names; a growing vector would move the strings.
  static std::deque<std::string> names;
  OldEntry entry;
  entry.name = names.emplace_back(name);
  if (storedName != nullptr) {
    entry.layout.hasStoredName = true;
    entry.layout.storedName = storedName;
  }
  for (const std::string& file : files) {
    ScriptRecord record;
    record.head.name = file;
    // Made with the first file only, so an entry without files has no script layout and records()
    // gives its empty list.
    if (entry.layout.script == nullptr) entry.layout.script = std::make_unique<ScriptLayout>();
    entry.layout.script->records.push_back(record);
  }
  return entry;
}

// Entries are moved, not copied, into the table.
template <typename... Made>
std::vector<OldEntry> Entries(Made&&... made) {
  // An initializer list could only copy its elements. The fold pushes from left to right, so the
  // order of the arguments is the #N numbering.
  std::vector<OldEntry> entries;
  (entries.push_back(std::move(made)), ...);
  return entries;
}

// Many resources and a name looked up for each: every one is found where
// it stands, among names that share long beginnings.
TEST(ResourceNamesTest, FindsEachOfManyNames) {
  std::vector<OldEntry> entries;
  // Name order differs from archive order here, as "table_10" sorts before "table_2"; a lookup
  // that returned the row's place instead of its entry would fail.
  for (int i = 0; i < 5000; ++i) entries.push_back(Entry("/sds/city/table_" + std::to_string(i)));
  ResourceNames names(entries);
  RecordingReporter reporter;
  // The first lookup sorts the table and the other 4999 use it as it is.
  for (int i = 4999; i >= 0; --i) {
    EditTarget target;
    ASSERT_TRUE(
        names.Find(("/sds/city/table_" + std::to_string(i)).c_str(), &target, reporter).ok());
    EXPECT_EQ(target.entry, static_cast<size_t>(i));
    EXPECT_TRUE(target.whole());
  }
  EXPECT_EQ(reporter.text(), "");
}

TEST(ResourceNamesTest, MatchesAsTheArchiveNamesThem) {
  std::vector<OldEntry> entries = Entries(Entry("a"),                 // #0
                                          Entry("sound", "sound"),    // #1: both names match, once
                                          Entry("bank", "bank.fsb"),  // #2
                                          Entry("dir", nullptr, {"dir/x.lua", "y"}),  // #3
                                          Entry("twice"),                             // #4
                                          Entry("other", "twice"),                    // #5
                                          Entry("y"),  // #6: also a file of #3
                                          Entry("#9")  // #7: not a number in range
  );
  // `entry` and `file` are compared only when `found` is true.
  struct Case {
    const char* name;
    bool found;
    size_t entry, file;
    const char* message;
  };
  const size_t kWhole = EditTarget::kWholeResource;
  // "#9" is out of range for eight entries and so matches the name of #7. "twice" is the
  // descriptor name of #4 and the stored name of #5, and "y" is the second file of #3 as well as
  // entry #6, so both count 2.
  const Case cases[] = {
      {"a", true, 0, kWhole, ""},
      {"#0", true, 0, kWhole, ""},
      {"#6", true, 6, kWhole, ""},
      {"sound", true, 1, kWhole, ""},
      {"bank.fsb", true, 2, kWhole, ""},
      {"bank", true, 2, kWhole, ""},
      {"dir/x.lua", true, 3, 0, ""},
      {"dir", true, 3, kWhole, ""},
      {"#9", true, 7, kWhole, ""},
      {"missing", false, 0, 0, "No resource named \"missing\"!\n"},
      {"", false, 0, 0, "No resource named \"\"!\n"},
      {"twice", false, 0, 0, "Name \"twice\" matches 2 resources; choose one with #N!\n"},
      {"y", false, 0, 0, "Name \"y\" matches 2 resources; choose one with #N!\n"},
  };
  // One table serves all cases, so a refused lookup must not disturb the ones after it; the
  // reporter is new for each case, so messages do not add up.
  ResourceNames names(entries);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingReporter reporter;
    EditTarget target;
    EXPECT_EQ(names.Find(c.name, &target, reporter).ok(), c.found);
    EXPECT_EQ(reporter.text(), c.message);
    if (c.found) {
      EXPECT_EQ(target.entry, c.entry);
      EXPECT_EQ(target.file, c.file);
    }
  }
}

}  // namespace
}  // namespace morvane
