#include "resource_io/output_names.h"

#include <gtest/gtest.h>

#include "support/system.h"

namespace morvane {
namespace {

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
  const std::pair<const char*, bool> cases[] = {
      {"..", true},       {"../x", true},       {"a/../../x", true},   {"a\\..\\x", true},
      {"..\\x", true},    {"a/..", true},       {"x..", false},        {"..x", false},
      {"a/.../b", false}, {"./a", false},       {"/etc/passwd", true}, {"\\etc\\passwd", true},
      {"/", true},        {"sub/a.dds", false}, {"a\\b\\c", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUnsafeFileName(c.first), c.second) << c.first;
}

TEST(OutputNamesTest, ANameGivenForAFileMustBeOneAFileCanHave) {
  const std::pair<std::string, bool> cases[] = {
      {"Stream.xml", false},
      {"maps/./m.xml", false},
      {std::string(255, 'm'), false},
      {"", true},
      {".", true},
      {"sub/", true},
      {"sub\\", true},
      {"sub/.", true},
      {std::string(256, 'm'), true},
      {std::string(256, 'd') + "/m.xml", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CannotNameAFile(c.first), c.second) << c.first;
}

TEST(OutputNamesTest, PathBackClimbsOnceForEveryFolderOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Stream.xml", ""},           {"sub/map.xml", "../"}, {"a\\b\\map.xml", "../../"},
      {"./a//b/./m.xml", "../../"}, {"sub/", "../"},        {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathBackFromFolderOf(c.first), morvane_test::Native(c.second)) << c.first;
  }
}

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
  EXPECT_EQ(names.FirstFree("Stream.xml"), "Stream_1.xml");
#ifdef _WIN32
  EXPECT_EQ(names.FirstFree("stream.xml"), "stream_1.xml");  // case does not count there
#else
  EXPECT_EQ(names.FirstFree("stream.xml"), "stream.xml");  // case counts
#endif

  names.Reserve("a.bin");
  names.Reserve("a_2.bin");
  EXPECT_EQ(names.FirstFree("a.bin"), "a_1.bin");
  names.Reserve("a_1.bin");
  EXPECT_EQ(names.FirstFree("a.bin"), "a_3.bin");
  // Spellings that the file system takes for one file are one name.
  EXPECT_EQ(names.FirstFree("./a.bin"), "./a_3.bin");
  names.Reserve("d/x");
  EXPECT_EQ(names.FirstFree("d\\x"), "d\\x_1");
  EXPECT_EQ(names.FirstFree("d//./x"), "d//./x_1");
}

// A name that cannot be saved as it is takes a free one: the folder part
// that is a file (of this run or from before) is numbered, a last part that
// is a folder of this run is numbered, a last part that names no file
// becomes "_<n>".
TEST(OutputNamesTest, ANameThatCannotBeSavedAsItIsTakesAFreeOne) {
  OutputNames names;
  for (const char* used :
       {"Stream.xml", "sub/map.xml", "tex\\a.dds", "a", "c/d", "a_1/x", "_1", "dir/_1"}) {
    names.Reserve(used);
  }
  // "old" stands in the output folder from before the run; "c" is a
  // folder this run made there.
  StandsAsFile before = [](const std::string& name) { return name == "old" || name == "c"; };
  const std::pair<const char*, const char*> cases[] = {
      {"Stream.xml/a.dds", "Stream_1.xml/a.dds"},
      {"Stream.xml\\x\\y", "Stream_1.xml\\x\\y"},
      {"./Stream.xml//a", "./Stream_1.xml//a"},
      {"sub/map.xml/x", "sub/map_1.xml/x"},
      {"tex/a.dds/b/c", "tex/a_1.dds/b/c"},
      {"a/b", "a_1/b"},  // a_1 is a folder of this run: the file goes in beside x
      {"a/x", "a_1/x_1"},
      {"old/f.bin", "old_1/f.bin"},
      {"c", "c_1"},  // a folder of this run, also where something stood before
      {"c/e", "c/e"},
      {"sub", "sub_1"},
      {"", "_2"},
      {".", "_2"},
      {"dir/", "dir/_2"},
      {"sub\\", "sub\\_1"},
      {"sub/.", "sub/_1"},
      {"Stream.xml/", "Stream_1.xml/_1"},
      {"free/name", "free/name"},
      {"Stream.xml.d/a.dds", "Stream.xml.d/a.dds"},
  };
  for (const auto& c : cases) EXPECT_EQ(names.FirstFree(c.first, before), c.second) << c.first;
  // Without a view of the folder only the names of the run count.
  EXPECT_EQ(names.FirstFree("old/f.bin"), "old/f.bin");
#ifdef _WIN32
  EXPECT_EQ(names.FirstFree("STREAM.XML/a.dds"), "STREAM_1.XML/a.dds");  // case does not count
#else
  EXPECT_EQ(names.FirstFree("STREAM.XML/a.dds"), "STREAM.XML/a.dds");
#endif
}

// A part longer than the file system takes is cut before its extension at
// a character boundary, and one that is taken then, or that its number
// would take past the limit, is numbered and cut again to fit. The limit
// counts bytes on Linux and UTF-16 units on Windows.
TEST(OutputNamesTest, APartTooLongForTheFileSystemIsCutToFit) {
  auto repeat = [](const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) result += text;
    return result;
  };
  const std::string e = "\xC3\xA9";             // é: 2 bytes, 1 UTF-16 unit
  const std::string face = "\xF0\x9F\x98\x80";  // 4 bytes, 2 UTF-16 units
  OutputNames names;
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {std::string(300, 'a') + ".bin", std::string(251, 'a') + ".bin"},
      // Cut to the same name as the one before: numbered, cut further.
      {std::string(300, 'a') + "b.bin", std::string(249, 'a') + "_1.bin"},
      {std::string(300, 'a') + "c.bin", std::string(249, 'a') + "_2.bin"},
      // Fits, but its number would not.
      {std::string(254, 'n'), std::string(254, 'n')},
      {std::string(254, 'n'), std::string(253, 'n') + "_1"},
      // An extension that leaves no room is cut with the rest.
      {"a." + std::string(300, 'x'), "a." + std::string(253, 'x')},
      {"d/" + std::string(256, 'f'), "d/" + std::string(255, 'f')},
      {std::string(256, 'd') + "/f", std::string(255, 'd') + "/f"},
      {std::string(256, 'd') + "/g", std::string(255, 'd') + "/g"},
#ifdef _WIN32
      {repeat(e, 200) + ".bin", repeat(e, 200) + ".bin"},
      {repeat(face, 130) + ".x", repeat(face, 126) + ".x"},
#else
      {repeat(e, 200) + ".bin", repeat(e, 125) + ".bin"},
      {repeat(face, 130) + ".x", repeat(face, 63) + ".x"},
#endif
  };
  for (const auto& c : cases) {
    std::string chosen = names.FirstFree(c.name);
    EXPECT_EQ(chosen, c.expected) << c.name;
    names.Reserve(chosen);
  }
}

}  // namespace
}  // namespace morvane
