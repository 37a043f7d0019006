#include "format/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// The page of `v` matches the same patterns in JavaScript: its browser test
// reads this table from here (one case a line, as written) and runs the
// cases whose texts are valid UTF-8 there too.
TEST(NamePatternTest, MatchesWholeNamesByTheRulesOfEachSign) {
  const MatchCase cases[] = {
      // The whole name, not a part of it.
      {"textures/a.dds", "textures/a.dds", true},
      {"textures/a.dds", "textures/a.dds2", false},
      {"a.dds", "textures/a.dds", false},
      {"textures", "textures/a.dds", false},
      // `*` stays inside one part and may match nothing.
      {"textures\\city\\*", "textures/city/a.dds", true},
      {"textures\\city\\*", "textures/city/sub/a.dds", false},
      {"textures/city/*", "textures/city/", true},
      {"*.dds", "a.dds", true},
      {"*.dds", ".dds", true},
      {"*.dds", "sub/a.dds", false},
      {"t_*_*.tbl", "t_08_x.tbl", true},
      {"t_*_*.tbl", "t_08.tbl", false},
      {"*", "", true},
      {"*", "a/b", false},
      // `**` runs across parts; a run of more stars is one `**`.
      {"textures/**", "textures/city/sub/a.dds", true},
      {"textures/**", "textures/", true},
      {"textures/**", "textures", false},
      {"**.dds", "textures/city/a.dds", true},
      {"**.dds", "textures/city/a.lua", false},
      {"textures/**/a.dds", "textures/city/sub/a.dds", true},
      {"textures/**/a.dds", "textures/a.dds", false},  // the two separators stay
      {"**/main.lua", "scripts/city/main.lua", true},
      {"***", "a/b/c", true},
      {"a**b*c", "a/x/byc", true},
      {"a**b*c", "a/x/b/yc", false},
      {"a**b*c", "a/x/b/y/c", false},
      // `?` is one character, never a separator.
      {"t_0?.tbl", "t_08.tbl", true},
      {"t_0?.tbl", "t_0.tbl", false},
      {"t_0?.tbl", "t_081.tbl", false},
      {"a?b", "a/b", false},
      {"a?b", "a\\b", false},
      {"?", "", false},
      // Both separators are one; a leading one on either side is ignored.
      {"textures/city/a.dds", "textures\\city\\a.dds", true},
      {"\\textures\\a.dds", "textures/a.dds", true},
      {"textures/a.dds", "/textures/a.dds", true},
      {"/textures/a.dds", "\\textures/a.dds", true},
      {"//textures/a.dds", "textures/a.dds", false},  // only one is ignored
      {"a//b", "a/b", false},
      // ASCII letters in either case; other bytes only as they are.
      {"TEXTURES/City/*.DDS", "textures/city/A.dds", true},
      {"\xC3\xA9t\xC3\xA9.lua", "\xC3\xA9t\xC3\xA9.lua", true},
      {"\xC3\x89T\xC3\x89.lua", "\xC3\xA9t\xC3\xA9.lua", false},  // no folding beyond ASCII
      {"[ab].lua", "a.lua", false},                               // no classes, no escapes
      {"[ab].lua", "[ab].lua", true},
      {"a\\*b", "a/xb", true},  // a backslash is a separator, not an escape
      // UTF-8: `?` takes one whole character, bytes compare as bytes.
      {"?t?.lua", "\xC3\xA9t\xE2\x82\xAC.lua", true},
      {"??t.lua", "\xC3\xA9t.lua", false},
      {"?", "\xF0\x9F\x98\x80", true},
      {"?", "\xC3", true},            // a stray byte is a character of its own
      {"??", "\xC0\xAF", true},       // an overlong form is two stray bytes
      {"?", "\xED\xA0\x80", false},   // so is a surrogate: three of them
      {"*\xA9*", "\xC3\xA9", false},  // no match in the middle of a character
      {"\xC3*", "\xC3\xA9", false},
      {"\xC3*", "\xC3x", true},
      // The empty pattern matches only the empty name.
      {"", "", true},
      {"", "a", false},
      {"", "/", true},
      {"/", "", true},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\", name \"" + c.name + "\"");
    EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches);
  }
}

// A matcher that backtracked would try every way of placing the runs and
// never finish.
TEST(NamePatternTest, HostilePatternsDoNotBacktrack) {
  const std::string name(20000, 'a');
  EXPECT_FALSE(NamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*b").Matches(name));
  EXPECT_TRUE(NamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*a").Matches(name));
  EXPECT_FALSE(NamePattern("**a**a**a**a**a**a**a**a**b").Matches(name));
  EXPECT_FALSE(NamePattern(std::string(500, '?') + "b").Matches(name));
}

TEST(NamePatternsTest, SelectWhatAnyPatternMatches) {
  NamePatterns patterns;
  EXPECT_TRUE(patterns.Empty());
  EXPECT_FALSE(patterns.MatchesAny(""));
  EXPECT_FALSE(patterns.MatchesAny("a.dds"));

  patterns.Add("textures/*.dds");
  patterns.Add("scripts/**");
  EXPECT_FALSE(patterns.Empty());
  EXPECT_TRUE(patterns.MatchesAny("textures\\a.dds"));
  EXPECT_TRUE(patterns.MatchesAny("/scripts/city/main.lua"));
  EXPECT_FALSE(patterns.MatchesAny("textures/city/a.dds"));
  EXPECT_FALSE(patterns.MatchesAny("tables/t_08.tbl"));
}

}  // namespace
}  // namespace morvane
