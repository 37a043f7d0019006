/*
 * Checks the name helpers against tables of spellings, and OutputNames through sequences of
 * reservations and queries. The tables mix slashes, backslashes, empty and "." components, because
 * stored names may use either separator. Where the result depends on the platform, the expectation
 * is converted or chosen by _WIN32.
 */
#include "resources/output_names.h"

#include <gtest/gtest.h>

#include "support/system.h"

namespace morvane {
namespace {

// A trailing slash leaves an empty last component, and backslashes do not split.
TEST(OutputNamesTest, LastPathComponentSplitsAtTheLastSlashOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"sfx/ambient/wind", "wind"}, {"wind", "wind"}, {"dir/", ""},
      {"a\\b\\c", "a\\b\\c"},       {"/x\\y/z", "z"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LastPathComponent(c.first), c.second) << c.first;
}

// An absolute name would be written inside the output folder, but the
// stream map would send a creation to the absolute place.
TEST(OutputNamesTest, UnsafeNamesHaveADotDotComponentOrAreAbsolute) {
  // Only a component that is exactly ".." counts, wherever it stands; "x..", "..x" and "..." are
  // ordinary names.
  const std::pair<const char*, bool> cases[] = {
      {"..", true},       {"../x", true},       {"a/../../x", true},   {"a\\..\\x", true},
      {"..\\x", true},    {"a/..", true},       {"x..", false},        {"..x", false},
      {"a/.../b", false}, {"./a", false},       {"/etc/passwd", true}, {"\\etc\\passwd", true},
      {"/", true},        {"sub/a.dds", false}, {"a\\b\\c", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUnsafeFileName(c.first), c.second) << c.first;
}

// In "./a//b/./m.xml" only a and b are folders, hence two steps back. "sub/" also climbs once,
// since the empty part after its slash is taken for the file.
TEST(OutputNamesTest, PathBackClimbsOnceForEveryFolderOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Stream.xml", ""},           {"sub/map.xml", "../"}, {"a\\b\\map.xml", "../../"},
      {"./a//b/./m.xml", "../../"}, {"sub/", "../"},        {"", ""},
  };
  for (const auto& c : cases) {
    // The function answers with the system's separator, so the expected text is converted first.
    EXPECT_EQ(PathBackFromFolderOf(c.first), morvane_test::Native(c.second)) << c.first;
  }
}

// The number goes before the last dot, unless that dot begins the component or belongs to a
// folder.
TEST(OutputNamesTest, NumberedNameKeepsTheExtensionOfTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"tex.dds", "tex_3.dds"},       {"a.b.c", "a.b_3.c"},
      {"noext", "noext_3"},           {".fsb", ".fsb_3"},
      {"dir.d/file", "dir.d/file_3"}, {"dir\\x.y", "dir\\x_3.y"},
      {"d/.hidden", "d/.hidden_3"},   {"", "_3"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedFileName(c.first, 3), c.second) << c.first;
}

TEST(OutputNamesTest, FirstFreeTakesTheSmallestUnusedNumber) {
  OutputNames names;
  names.Reserve("Stream.xml");
  // The result is not reserved, so "Stream.xml" is still the only used name for the next query.
  EXPECT_EQ(names.FirstFree("Stream.xml"), "Stream_1.xml");
#ifdef _WIN32
  EXPECT_EQ(names.FirstFree("stream.xml"), "stream_1.xml");  // case does not count there
#else
  EXPECT_EQ(names.FirstFree("stream.xml"), "stream.xml");  // case counts
#endif

  // With a_2.bin taken, 1 is still the smallest free number; once a_1.bin is reserved too, the
  // search passes 1 and 2 and gives 3.
  names.Reserve("a.bin");
  names.Reserve("a_2.bin");
  EXPECT_EQ(names.FirstFree("a.bin"), "a_1.bin");
  names.Reserve("a_1.bin");
  EXPECT_EQ(names.FirstFree("a.bin"), "a_3.bin");
  // Spellings that the file system takes for one file are one name.
  EXPECT_EQ(names.FirstFree("./a.bin"), "./a_3.bin");
  // The three spellings share one key, yet the number is added to the spelling that was asked for.
  names.Reserve("d/x");
  EXPECT_EQ(names.FirstFree("d\\x"), "d\\x_1");
  EXPECT_EQ(names.FirstFree("d//./x"), "d//./x_1");
}

TEST(OutputNamesTest, ANameLeadsThroughAUsedNameWhenOneOfItsFoldersIsUsed) {
  OutputNames names;
  names.Reserve("Stream.xml");
  names.Reserve("sub/map.xml");
  names.Reserve("tex\\a.dds");
  // Only whole components match, so "Stream.xml.d" does not lead through "Stream.xml". A used name
  // does not lead through itself, and "sub" is merely a folder of a used name, not a used name.
  const std::pair<const char*, bool> cases[] = {
      {"Stream.xml/a.dds", true},    {"Stream.xml\\x\\y", true}, {"./Stream.xml//a", true},
      {"sub/map.xml/x", true},       {"sub\\map.xml\\x", true},  {"tex/a.dds/b/c", true},
      {"Stream.xml", false},         {"sub/map.xml", false},     {"sub/other.xml", false},
      {"Stream.xml.d/a.dds", false}, {"tex/b.dds", false},       {"sub", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names.LeadsThroughUsedName(c.first), c.second) << c.first;
#ifdef _WIN32
  EXPECT_TRUE(names.LeadsThroughUsedName("STREAM.XML/a.dds"));  // case does not count there
#else
  EXPECT_FALSE(names.LeadsThroughUsedName("STREAM.XML/a.dds"));
#endif
}

}  // namespace
}  // namespace morvane
