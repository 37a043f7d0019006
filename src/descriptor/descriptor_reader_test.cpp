#include "descriptor/descriptor_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

#ifdef MORVANE_TINYXML_ORACLE
#include <tinyxml.h>
#endif

namespace morvane {
namespace {

using morvane_test::TempDir;

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

// The names NextResourceName yields, `calls` times, for a file that holds
// `prefix` and then the descriptor `text`.
std::vector<std::string> NamesRead(const TempDir& dir, const std::string& text, int calls,
                                   const std::string& prefix = "") {
  std::string path = dir / "read.xml";
  morvane_test::WriteFile(path, prefix + text);
  FileReader file = std::move(FileReader::Open(SystemFileSystem(), path.c_str())).value();
  EXPECT_TRUE(file.is_open());
  DescriptorReader descriptor;
  EXPECT_TRUE(
      descriptor
          .Read(&file, static_cast<uint32_t>(prefix.size()), static_cast<uint32_t>(calls), false)
          .ok());
  EXPECT_EQ(descriptor.descriptorText(), text);
  EXPECT_EQ(descriptor.descriptorLength(), text.size());
  std::vector<std::string> names;
  for (int i = 0; i < calls; ++i) {
    names.push_back(descriptor.NextResourceName());
    EXPECT_EQ(names.back(), descriptor.currentName());
  }
  // The bytes stay those read.
  EXPECT_EQ(descriptor.descriptorText(), text);
  return names;
}

std::string Entry(const std::string& inner) {
  return "<ResourceInfo><TypeName>XML</TypeName>" + inner + "</ResourceInfo>";
}

std::string Name(const std::string& text) {
  return Entry("<SourceDataDescription>" + text + "</SourceDataDescription>");
}

std::string Root(const std::string& entries) {
  return std::string(kDeclaration) + "<xml>" + entries + "</xml>\n";
}

// Names longer than a part of the text, read where they stand or decoded,
// each whole while the next is not yet taken.
TEST(DescriptorReaderTest, LongNamesAreReadWhole) {
  TempDir dir;
  const std::string a(300 * 1024, 'a');
  const std::string b(200 * 1024, 'b');
  EXPECT_EQ(
      NamesRead(dir, Root(Name(a) + "\n" + Name(b + "&amp;") + Name(a + " " + b) + Name("x")), 5),
      (std::vector<std::string>{a, b + "&", a + " " + b, "x", kNotAvailable}));
}

// A name that is its text's own bytes is told where it stands in the
// text, in any part of it; a decoded one is not.
TEST(DescriptorReaderTest, ANameAsItStandsIsFoundInTheText) {
  const std::string a(200 * 1024, 'a');
  const std::string text = Root(Name("first") + Name(a) + Name("x&amp;y") + Name("last"));
  DescriptorReader descriptor;
  descriptor.ReadText(text, 4);
  for (const char* expected : {"first", a.c_str(), "x&y", "last"}) {
    SCOPED_TRACE(std::string(expected).substr(0, 8));
    std::string name = descriptor.NextResourceName();
    EXPECT_EQ(name, expected);
    std::optional<DescriptorReader::TextSpan> span = descriptor.currentNameInText();
    if (name == "x&y") {
      EXPECT_FALSE(span);
    } else {
      ASSERT_TRUE(span);
      EXPECT_EQ(descriptor.descriptorText().substr(span->start, span->size), name);
    }
  }
}

TEST(DescriptorReaderTest, NamesInEntryOrder) {
  const std::string na = kNotAvailable;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"three entries", Root(Name("c") + Name("a") + Name("b")), {"c", "a", "b", na}},
      {"no descriptor text", "", {na, na}},
      {"text that does not parse", "<xml><ResourceInfo>", {na, na}},
      {"no xml root", std::string(kDeclaration) + "<root>" + Name("a") + "</root>", {na, na}},
      {"fewer entries than resources", Root(Name("only")), {"only", na, na}},
      {"no SourceDataDescription", Root(Entry("") + Name("b")), {na, "b", na}},
      {"empty names",
       Root(Entry("<SourceDataDescription />") +
            Entry("<SourceDataDescription></SourceDataDescription>")),
       {na, na}},
      {"entities", Root(Name("a&amp;b&lt;c&gt;d")), {"a&b<c>d"}},
      // Names are read as they stand: blanks, tabs and line ends stay.
      {"blanks are kept", Root(Name("  two   blanks  ")), {"  two   blanks  "}},
      {"blanks only", Root(Name("   ") + Name("\t") + Name("&#x20;")), {"   ", "\t", " "}},
      {"tabs and line ends", Root(Name("\ta\r\n b\n")), {"\ta\r\n b\n"}},
      {"a leading byte-order mark", Root(Name("\xEF\xBB\xBFname")), {"\xEF\xBB\xBFname"}},
      {"references", Root(Name("&#65;&#x42;&#xe9;&#x1F600;")), {"AB\xC3\xA9\xF0\x9F\x98\x80"}},
      // A name cut at a zero byte would name another resource: it is none.
      {"a reference to zero", Root(Name("a&#0;b") + Name("c&#x;")), {na, na}},
      {"an unknown entity loses its '&'", Root(Name("a&b;c")), {"ab;c"}},
      {"a broken reference ends the text", Root(Name("a&#x4g;b") + Name("c")), {"a", na}},
      {"CDATA", Root(Name("<![CDATA[ <a> &amp; ]]>")), {" <a> &amp; "}},
      {"a comment before the text", Root(Name("<!-- c -->a")), {na}},
      {"white space before a CDATA", Root(Name("  <![CDATA[a]]>")), {"a"}},
      {"ISO-8859-1 becomes UTF-8",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xml>" + Name("\xE9&#xe9;") + "</xml>",
       {"\xC3\xA9\xC3\xA9"}},
      {"bytes that are not UTF-8 pass", Root(Name("\xFF\xC3")), {"\xFF\xC3"}},
      {"comment before the root", "<!-- made by hand -->\n" + Root(Name("a")), {"a", na}},
      {"elements before the first entry", Root("<Other />" + Name("a")), {"a", na}},
      // The cursor moves one sibling node on, whatever its kind.
      {"comment between entries", Root(Name("a") + "<!-- x -->" + Name("b")), {"a", na, "b"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(NamesRead(dir, c.text, static_cast<int>(c.names.size()), "prefix bytes"), c.names)
        << c.what;
  }
}

// The text is parsed in parts that grow as names are taken; the names are
// those of a parse of the whole text, across the parts' borders too.
TEST(DescriptorReaderTest, NamesOfManyEntries) {
  const std::string na = kNotAvailable;
  std::string entries;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("n" + std::to_string(i));
    entries += Name(names.back());
    if (i % 97 == 0) {
      entries += "<!-- between -->text between";  // two siblings without a name
      names.push_back(na);
      names.push_back(na);
    }
  }
  std::vector<std::string> more = names;
  more.push_back(na);
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"a whole root", Root(entries), more},
      {"a root cut short", Root(entries).substr(0, Root(entries).size() - 8), more},
      {"an error behind the entries", "<xml>" + entries + "<broken", more},
      {"a second root behind", Root(entries) + Root(Name("other")), more},
  };
  TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(NamesRead(dir, c.text, static_cast<int>(c.names.size())), c.names) << c.what;
  }
}

#ifdef MORVANE_TINYXML_ORACLE
// The names a parse of the whole text by the classic library gives, white
// space kept: the cursor starts on the first ResourceInfo and moves one
// sibling on per name, `count` times.
std::vector<std::string> NamesOfWholeText(std::string text, int count) {
  text.append(8, '\0');
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = document.FirstChildElement("xml");
  const TiXmlNode* entry = root != nullptr ? root->FirstChildElement("ResourceInfo") : nullptr;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const TiXmlElement* source =
        entry != nullptr ? entry->FirstChildElement("SourceDataDescription") : nullptr;
    const TiXmlNode* text = source != nullptr ? source->FirstChild() : nullptr;
    const char* name = text != nullptr && text->ToText() != nullptr ? text->Value() : nullptr;
    names.push_back(name != nullptr ? name : kNotAvailable);
    if (entry != nullptr) entry = entry->NextSibling();
  }
  TiXmlBase::SetCondenseWhiteSpace(true);
  return names;
}

// A text damaged in its middle stops the parser there; every name before
// the damage is the one a parse of the whole text gives, wherever the
// damage lies against the parts the text is parsed in (64 children, then
// 1024), and however far the text goes on behind it.
TEST(DescriptorReaderTest, NamesBeforeDamageAreKept) {
  const int kEntries = 1200;
  const struct {
    const char* what;
    const char* good;
    const char* bad;
  } damages[] = {
      {"end tag", "</SourceDataDescription>", "</SourceDataDescriptio>"},
      {"entity", "</SourceDataDescription>", "&#x4g;</SourceDataDescription>"},
      {"attribute", "<SlotRamRequired __type=\"int\">", "<SlotRamRequired __type=\"int>"},
      {"start tag", "<SlotRamRequired __type=\"int\">", "<SlotRamRequired __type=\"int\"/ >"},
      {"comment", "<SlotRamRequired __type=\"int\">", "<!-- <SlotRamRequired __type=\"int\">"},
  };
  TempDir dir;
  for (int damaged : {1, 10, 63, 64, 65, 101, 1023, 1024, 1025, 1100}) {
    for (const auto& damage : damages) {
      std::string entries;
      for (int i = 1; i <= kEntries; ++i) {
        std::string entry =
            "<ResourceInfo><CustomDebugInfo /><TypeName>Table</TypeName>"
            "<SourceDataDescription>table_" +
            std::to_string(i) +
            "</SourceDataDescription>"
            "<SlotRamRequired __type=\"int\">0</SlotRamRequired>"
            "<SlotVramRequired __type=\"int\">0</SlotVramRequired>"
            "</ResourceInfo>\n";
        if (i == damaged) {
          entry.replace(entry.find(damage.good), strlen(damage.good), damage.bad);
        }
        entries += entry;
      }
      std::string text = Root(entries);
      std::vector<std::string> whole = NamesOfWholeText(text, kEntries);
      if (damaged > 1) {
        ASSERT_EQ(whole[damaged - 2], "table_" + std::to_string(damaged - 1));
      }
      std::vector<std::string> names = NamesRead(dir, text, kEntries);
      for (int i = 0; i + 1 < damaged; ++i) {
        ASSERT_EQ(names[i], whole[i]) << damage.what << " damaged in entry " << damaged;
      }
      EXPECT_EQ(names[damaged - 1], whole[damaged - 1])
          << damage.what << " damaged in entry " << damaged;
    }
  }
}

// Each part behind the first is parsed behind the root's start tag: the
// names there are read as the whole text reads them, whatever stands
// before the root.
TEST(DescriptorReaderTest, PartsBehindTheFirstReadTheirNamesAsTheWholeText) {
  std::string entries;
  for (int i = 0; i < 1500; ++i) {
    entries += Name("  n\xC3\xA9 &amp; " + std::to_string(i) + "  ");
    if (i % 300 == 0) entries += "<!-- between --> text between <Other a=\"1\"/>";
  }
  const struct {
    const char* what;
    std::string head;
  } heads[] = {
      {"a declaration", kDeclaration},
      {"no declaration", ""},
      {"a byte order mark", "\xEF\xBB\xBF" + std::string(kDeclaration)},
      {"a legacy encoding", "<?xml version=\"1.0\" encoding=\"windows-1250\" ?>"},
      {"comments and an element before the root", "<!-- a --><other><xml/></other><!-- b -->"},
  };
  const char* roots[] = {"<xml>", "<xml a=\"1\" b='2' >"};
  TempDir dir;
  for (const auto& head : heads) {
    for (const char* root : roots) {
      std::string text = head.head + root + entries + "</xml>\n";
      int count = 1600;
      EXPECT_EQ(NamesRead(dir, text, count), NamesOfWholeText(text, count))
          << head.what << ", " << root;
    }
  }
}

#endif  // MORVANE_TINYXML_ORACLE

TEST(DescriptorReaderTest, DescriptorOffsetMustLieInsideTheFile) {
  TempDir dir;
  std::string path = dir / "short.xml";
  morvane_test::WriteFile(path, std::string("0123456789"));
  FileReader file = std::move(FileReader::Open(SystemFileSystem(), path.c_str())).value();
  ASSERT_TRUE(file.is_open());
  DescriptorReader descriptor;
  EXPECT_TRUE(descriptor.Read(&file, 10, 1, false).ok());
  EXPECT_EQ(descriptor.descriptorLength(), 0u);
  EXPECT_STREQ(descriptor.NextResourceName(), kNotAvailable);
  EXPECT_FALSE(descriptor.Read(&file, 11, 1, false).ok());
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// Whether a descriptor read from a file is taken as damaged, before and
// after `names` names are taken from it.
struct DamageCase {
  const char* what;
  std::string text;
  int names;
  bool damagedBefore;  // the text alone, never parsed
  bool damagedAfter;
};

TEST(DescriptorReaderTest, ADescriptorThatEndsEarlyOrRunsOutOfNamesIsDamaged) {
  const std::string entry =
      "<ResourceInfo><SourceDataDescription>a</SourceDataDescription></ResourceInfo>";
  const std::string whole = std::string(kDeclaration) + "<xml>" + entry + entry + "</xml>";
  const DamageCase cases[] = {
      {"whole", whole, 2, false, false},
      {"whole, line end and zero bytes behind", whole + "\r\n" + std::string(3, '\0'), 2, false,
       false},
      {"empty root", std::string(kDeclaration) + "<xml />\n", 0, false, false},
      {"empty root without a blank", "<xml/>", 0, false, false},
      {"cut inside the end tag", whole.substr(0, whole.size() - 2), 2, true, true},
      {"cut inside an entry", whole.substr(0, whole.size() - 20), 1, true, true},
      {"empty", "", 0, true, true},
      // The end looks whole, but the walk asks for more names than it holds.
      {"fewer entries than resources", whole, 3, false, true},
      {"another root", "<other>" + entry + "</other><xml/>", 1, false, true},
  };
  TempDir dir;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir / "damaged.xml";
    morvane_test::WriteFile(path, c.text);
    FileReader file = std::move(FileReader::Open(SystemFileSystem(), path.c_str())).value();
    ASSERT_TRUE(file.is_open());
    DescriptorReader descriptor;
    ASSERT_TRUE(descriptor.Read(&file, 0, static_cast<uint32_t>(c.names), false).ok());
    EXPECT_EQ(descriptor.Damaged(), c.damagedBefore);
    for (int i = 0; i < c.names; ++i) descriptor.NextResourceName();
    EXPECT_EQ(descriptor.Damaged(), c.damagedAfter);
  }
  // A descriptor never read is not damaged.
  DescriptorReader descriptor;
  EXPECT_FALSE(descriptor.Damaged());
}

}  // namespace
}  // namespace morvane
