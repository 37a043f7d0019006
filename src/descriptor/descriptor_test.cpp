/*
 * Checks ResourceDescriptor in both directions, with TinyXML as the reference. For writing,
 * resources pass through CreateDescriptor, AddResourceInfo and WriteDescriptor into a file, whose
 * bytes are compared with a literal text and with a TinyXML document printed from the same
 * resources. For reading, a text is put into a file, sometimes behind prefix bytes, and
 * NextResourceName is called a fixed number of times; the names are compared with listed ones or
 * with those of one parse of the entire text. A last group asks Damaged() before and after names
 * are taken. Each test works in its own TempDir, where a later case overwrites the file of an
 * earlier one.
 */
#include "descriptor/descriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "xml/xml_parse.h"

namespace morvane {
namespace {

using morvane_test::TempDir;

// Compared byte for byte with written text, so the blank before "?>" and the line end count too.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

struct Resource {
  const char* type;
  const char* name;
  // In the order the entry prints them: SlotRam, SlotVram, OtherRam, OtherVram. The values are
  // unsigned: 4294967295 must not come out as -1.
  uint32_t memory[4];
};

// The descriptor text for `resources`, as WriteDescriptor prints it.
std::string WrittenText(const TempDir& dir, const std::vector<Resource>& resources) {
  std::string path = dir / "descriptor.xml";
  ResourceDescriptor descriptor;
  EXPECT_TRUE(descriptor.CreateDescriptor());
  for (const Resource& r : resources) {
    EXPECT_TRUE(descriptor.AddResourceInfo(r.type, r.name, r.memory));
  }
  File file;
  EXPECT_TRUE(file.Open(SystemFileSystem(), path.c_str(), "wb"));
  EXPECT_TRUE(descriptor.WriteDescriptor(&file));
  // Closed before the file is read back, so that nothing written is still held in a buffer.
  EXPECT_TRUE(file.Close());
  return morvane_test::ReadFile(path);
}

// The names NextResourceName yields, `calls` times, for a file that holds
// `prefix` and then the descriptor `text`.
std::vector<std::string> NamesRead(const TempDir& dir, const std::string& text, int calls,
                                   const std::string& prefix = "") {
  std::string path = dir / "read.xml";
  morvane_test::WriteFile(path, prefix + text);
  File file;
  EXPECT_TRUE(file.Open(SystemFileSystem(), path.c_str(), "rb"));
  ResourceDescriptor descriptor;
  // The prefix's length is the offset at which the descriptor starts: behind "prefix bytes" that
  // is 12. `calls` is passed as the resource count too, so the reader is told of as many resources
  // as names are asked for.
  EXPECT_TRUE(descriptor.ReadDescriptor(&file, static_cast<uint32_t>(prefix.size()),
                                        static_cast<uint32_t>(calls), false));
  EXPECT_EQ(descriptor.descriptorText(), text);
  EXPECT_EQ(descriptor.descriptorLength(), text.size());
  std::vector<std::string> names;
  for (int i = 0; i < calls; ++i) {
    // Copied into a string at once, because taking the next name may end the life of the returned
    // text.
    names.push_back(descriptor.NextResourceName());
    // currentName() has to repeat the name just taken without moving on; if it took one itself,
    // later entries would be missing from `names`.
    EXPECT_EQ(names.back(), descriptor.currentName());
  }
  // The parts are parsed in place; the bytes stay those read.
  EXPECT_EQ(descriptor.descriptorText(), text);
  return names;
}

TEST(ResourceDescriptorTest, WrittenText) {
  TempDir dir;
  // With no resources the root is written as one empty tag, not as a start and an end tag.
  EXPECT_EQ(WrittenText(dir, {}), std::string(kDeclaration) + "<xml />\n");
  std::string text = WrittenText(dir, {{"Texture", "A&B <C>", {0, 4294967295u, 7, 10}},
                                       {"Script", "not available", {1, 2, 3, 4}}});
  EXPECT_EQ(text, std::string(kDeclaration) +
                      "<xml>\n"
                      "    <ResourceInfo>\n"
                      "        <CustomDebugInfo />\n"
                      "        <TypeName>Texture</TypeName>\n"
                      "        <SourceDataDescription>A&amp;B &lt;C&gt;</SourceDataDescription>\n"
                      "        <SlotRamRequired __type=\"int\">0</SlotRamRequired>\n"
                      "        <SlotVramRequired __type=\"int\">4294967295</SlotVramRequired>\n"
                      "        <OtherRamRequired __type=\"int\">7</OtherRamRequired>\n"
                      "        <OtherVramRequired __type=\"int\">10</OtherVramRequired>\n"
                      "    </ResourceInfo>\n"
                      "    <ResourceInfo>\n"
                      "        <CustomDebugInfo />\n"
                      "        <TypeName>Script</TypeName>\n"
                      "        <SourceDataDescription>not available</SourceDataDescription>\n"
                      "        <SlotRamRequired __type=\"int\">1</SlotRamRequired>\n"
                      "        <SlotVramRequired __type=\"int\">2</SlotVramRequired>\n"
                      "        <OtherRamRequired __type=\"int\">3</OtherRamRequired>\n"
                      "        <OtherVramRequired __type=\"int\">4</OtherVramRequired>\n"
                      "    </ResourceInfo>\n"
                      "</xml>\n");
  // The two "not available" have different sources: the second name is the literal name of the
  // Script entry, the third is what a call beyond the last entry yields.
  EXPECT_EQ(NamesRead(dir, text, 3),
            (std::vector<std::string>{"A&B <C>", "not available", "not available"}));
}

// The text the XML printer gives for a whole document of these resources.
std::string PrintedDocument(const TempDir& dir, const std::vector<Resource>& resources) {
  TiXmlDocument document;
  // LinkEndChild hands the node over to its parent, so the document frees the whole tree when it
  // goes out of scope and nothing here is deleted by hand.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
  TiXmlElement* root = new TiXmlElement("xml");
  document.LinkEndChild(root);
  const char* figures[4] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                            "OtherVramRequired"};
  for (const Resource& r : resources) {
    TiXmlElement* entry = new TiXmlElement("ResourceInfo");
    root->LinkEndChild(entry);
    entry->LinkEndChild(new TiXmlElement("CustomDebugInfo"));
    // The first pair is spelled out to give the list its element type; the second is converted to
    // it. TypeName has to come first, as the output is compared byte for byte.
    for (auto [name, text] : {std::pair{"TypeName", r.type}, {"SourceDataDescription", r.name}}) {
      TiXmlElement* element = new TiXmlElement(name);
      // A text node is linked even for an empty name. The element then has a child and prints as a
      // start and an end tag rather than as one empty tag.
      element->LinkEndChild(new TiXmlText(text));
      entry->LinkEndChild(element);
    }
    for (int i = 0; i < 4; ++i) {
      TiXmlElement* element = new TiXmlElement(figures[i]);
      element->SetAttribute("__type", "int");
      element->LinkEndChild(new TiXmlText(std::to_string(r.memory[i]).c_str()));
      entry->LinkEndChild(element);
    }
  }
  std::string path = dir / "printed.xml";
  FILE* file = fopen(path.c_str(), "wb");
  document.SaveFile(file);
  // SaveFile leaves a FILE it was given open; closing it here flushes the text before it is read
  // back.
  fclose(file);
  return morvane_test::ReadFile(path);
}

// The descriptor is kept as text while it is created; it must be the very
// text that printing the whole document would give.
TEST(ResourceDescriptorTest, CreatedTextIsThePrintedDocument) {
  TempDir dir;
  // Inputs on which a hand-made printer could differ from the library: no resources at all, an
  // empty name, both kinds of quotes, a tab and a line end, a name that already looks like a
  // character reference, a two-byte UTF-8 character, runs of blanks, and the largest 32-bit
  // figure.
  const std::vector<std::vector<Resource>> cases = {
      {},
      {{"Texture", "tex.dds", {0, 0, 0, 0}}},
      {{"XML", "", {1, 2, 3, 4294967295u}},
       {"Script", "a & b <c> \"d\" 'e'", {0, 0, 0, 0}},
       {"Sound", "tab\there\nline &#x41; \xC3\xA9", {7, 0, 0, 0}},
       {"Table", "  spaced   out  ", {0, 0, 0, 0}}},
  };
  for (const auto& resources : cases) {
    EXPECT_EQ(WrittenText(dir, resources), PrintedDocument(dir, resources));
  }
}

// TypeName stands in front of `inner`, so a name has to be found by its tag and not as the entry's
// first child. Entry("") gives an entry without a name.
std::string Entry(const std::string& inner) {
  return "<ResourceInfo><TypeName>XML</TypeName>" + inner + "</ResourceInfo>";
}

// `text` goes in unescaped, so a case can pass entities or markup and see what the reader makes of
// them.
std::string Name(const std::string& text) {
  return Entry("<SourceDataDescription>" + text + "</SourceDataDescription>");
}

std::string Root(const std::string& entries) {
  return std::string(kDeclaration) + "<xml>" + entries + "</xml>\n";
}

TEST(ResourceDescriptorTest, NamesInEntryOrder) {
  const std::string na = kNotAvailable;
  // The length of `names` also sets how many names are asked for. Trailing `na` values therefore
  // test calls beyond the last entry, while an `na` in the middle shows that an entry without a
  // usable name still uses up one call.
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
      {"blanks are condensed", Root(Name("  two   blanks  ")), {"two blanks"}},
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
TEST(ResourceDescriptorTest, NamesOfManyEntries) {
  const std::string na = kNotAvailable;
  std::string entries;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("n" + std::to_string(i));
    entries += Name(names.back());
    // True for 0, 97, 194 and so on up to 970, which is 11 times. The root thus has 1000 + 22 =
    // 1022 children, and `names` has one item for each of them.
    if (i % 97 == 0) {
      entries += "<!-- between -->text between";  // two siblings without a name
      names.push_back(na);
      names.push_back(na);
    }
  }
  // One call more than there are children. It must find nothing, even where a second root with the
  // name "other" follows.
  std::vector<std::string> more = names;
  more.push_back(na);
  // The cut of 8 bytes takes the 7 of the root's end tag with its line end, and the ">" that
  // closes the last entry. Name "n999" is still expected, since it stands complete before the cut.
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

// The names a parse of the whole text gives: the cursor starts on the
// first ResourceInfo and moves one sibling on per name, `count` times.
std::vector<std::string> NamesOfWholeText(std::string text, int count) {
  // `text` is a copy, so the zero bytes added for the parser do not reach the caller, which passes
  // the same string to NamesRead as well.
  text.append(kXmlParseSlack, '\0');
  TiXmlDocument document;
  // The result is not checked: for a damaged text the parse is meant to stop early, and the nodes
  // built up to that point are what the names are taken from.
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = document.FirstChildElement("xml");
  const TiXmlNode* entry = root != nullptr ? root->FirstChildElement("ResourceInfo") : nullptr;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // `entry` may be a comment or a text node, which has no child elements; the name is then
    // kNotAvailable, yet the step has been used.
    const TiXmlElement* source =
        entry != nullptr ? entry->FirstChildElement("SourceDataDescription") : nullptr;
    const char* name = source != nullptr ? ElementText(source) : nullptr;
    names.push_back(name != nullptr ? name : kNotAvailable);
    // Once the siblings run out, `entry` stays null and the remaining names up to `count` are
    // kNotAvailable, so the result has `count` items in any case.
    if (entry != nullptr) entry = entry->NextSibling();
  }
  return names;
}

// A text damaged in its middle stops the parser there; every name before
// the damage is the one a parse of the whole text gives, wherever the
// damage lies against the parts the text is parsed in (64 children, then
// 1024), and however far the text goes on behind it.
TEST(ResourceDescriptorTest, NamesBeforeDamageAreKept) {
  const int kEntries = 1200;
  // `good` is text found in a sound entry, `bad` is what replaces it. The first two spoil the
  // name's own element; the other three strike behind it, when the name has already been read. The
  // comment is never closed, so it swallows the rest of the text.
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
        // The line end behind an entry must not count as a sibling, or the names would slip: entry
        // i is expected at index i - 1.
        std::string entry =
            "<ResourceInfo><CustomDebugInfo /><TypeName>Table</TypeName>"
            "<SourceDataDescription>table_" +
            std::to_string(i) +
            "</SourceDataDescription>"
            "<SlotRamRequired __type=\"int\">0</SlotRamRequired>"
            "<SlotVramRequired __type=\"int\">0</SlotVramRequired>"
            "</ResourceInfo>\n";
        if (i == damaged) {
          // Replaces the first match. `good` has to occur in the entry, as replace throws when
          // find gives npos.
          entry.replace(entry.find(damage.good), strlen(damage.good), damage.bad);
        }
        entries += entry;
      }
      std::string text = Root(entries);
      std::vector<std::string> whole = NamesOfWholeText(text, kEntries);
      if (damaged > 1) {
        // Makes sure that the reference itself got as far as the damage; two lists without names
        // would otherwise agree. For damage in entry 64, whole[62] must be "table_63". Entry 1 has
        // none before it.
        ASSERT_EQ(whole[damaged - 2], "table_" + std::to_string(damaged - 1));
      }
      std::vector<std::string> names = NamesRead(dir, text, kEntries);
      // For damage in entry 64 this covers indexes 0 to 62. Index 63, the damaged entry, is
      // compared below with whatever the reference made of it, and names behind it are not
      // compared.
      for (int i = 0; i + 1 < damaged; ++i) {
        ASSERT_EQ(names[i], whole[i]) << damage.what << " damaged in entry " << damaged;
      }
      EXPECT_EQ(names[damaged - 1], whole[damaged - 1])
          << damage.what << " damaged in entry " << damaged;
    }
  }
}

// Each part is parsed behind a copy of the text's head (all before the
// root's children): the names there are read as the whole text reads them,
// whatever the head holds.
TEST(ResourceDescriptorTest, PartsBehindTheFirstReadTheirNamesAsTheWholeText) {
  std::string entries;
  for (int i = 0; i < 1500; ++i) {
    // The name mixes what could be read differently in a later part: a two-byte character that
    // depends on the encoding in force, an entity, and blanks at both ends.
    entries += Name("  n\xC3\xA9 &amp; " + std::to_string(i) + "  ");
    // Five times, for 0, 300, 600, 900 and 1200, three siblings without a name are added: a
    // comment, a text and an element.
    if (i % 300 == 0) entries += "<!-- between --> text between <Other a=\"1\"/>";
  }
  // What stands before the root varies in length and in the encoding it declares. In the last head
  // an <xml/> lies inside another element; it is not a child of the document and must not be taken
  // for the root.
  const struct {
    const char* what;
    std::string head;
  } heads[] = {
      {"a declaration", kDeclaration},
      {"no declaration", ""},
      {"a byte order mark", "\xEF\xBB\xBF" + std::string(kDeclaration)},
      {"a legacy encoding", "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>"},
      {"comments and an element before the root", "<!-- a --><other><xml/></other><!-- b -->"},
  };
  // The second form has attributes in both kinds of quotes and a blank before ">", so the end of
  // the start tag is not at a fixed distance from its beginning.
  const char* roots[] = {"<xml>", "<xml a=\"1\" b='2' >"};
  TempDir dir;
  for (const auto& head : heads) {
    for (const char* root : roots) {
      std::string text = head.head + root + entries + "</xml>\n";
      // The root has 1500 + 15 = 1515 children, so the last 85 calls run past the end and must
      // give kNotAvailable on both sides.
      int count = 1600;
      EXPECT_EQ(NamesRead(dir, text, count), NamesOfWholeText(text, count))
          << head.what << ", " << root;
    }
  }
}

TEST(ResourceDescriptorTest, DescriptorOffsetMustLieInsideTheFile) {
  TempDir dir;
  std::string path = dir / "short.xml";
  morvane_test::WriteFile(path, std::string("0123456789"));
  File file;
  ASSERT_TRUE(file.Open(SystemFileSystem(), path.c_str(), "rb"));
  ResourceDescriptor descriptor;
  // The file has 10 bytes. Offset 10 is its very end and gives an empty text that names nothing;
  // offset 11, tried below, lies beyond it and fails.
  EXPECT_TRUE(descriptor.ReadDescriptor(&file, 10, 1, false));
  EXPECT_EQ(descriptor.descriptorLength(), 0u);
  EXPECT_STREQ(descriptor.NextResourceName(), kNotAvailable);
  EXPECT_FALSE(descriptor.ReadDescriptor(&file, 11, 1, false));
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
  // Serves both as the number of names taken and as the resource count given to ReadDescriptor.
  // With 0 no name is asked for, so both answers rest on the text's end alone.
  int names;
  bool damagedBefore;  // the text alone, never parsed
  bool damagedAfter;
};

TEST(ResourceDescriptorTest, ADescriptorThatEndsEarlyOrRunsOutOfNamesIsDamaged) {
  const std::string entry =
      "<ResourceInfo><SourceDataDescription>a</SourceDataDescription></ResourceInfo>";
  const std::string whole = std::string(kDeclaration) + "<xml>" + entry + entry + "</xml>";
  // Cutting 2 bytes leaves "</xm" at the end. Cutting 20 of the last 21 ("</ResourceInfo></xml>")
  // leaves just the "<" of the entry's end tag. The case "another root" ends in a sound "<xml/>",
  // so it passes until the first name is asked for and that root turns out to hold no entry.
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
    File file;
    ASSERT_TRUE(file.Open(SystemFileSystem(), path.c_str(), "rb"));
    ResourceDescriptor descriptor;
    ASSERT_TRUE(descriptor.ReadDescriptor(&file, 0, static_cast<uint32_t>(c.names), false));
    // Has to come before the loop, since taking names can change the answer, as in the case with 3
    // names asked of 2 entries.
    EXPECT_EQ(descriptor.Damaged(), c.damagedBefore);
    // The names are dropped; the calls are made for their effect on Damaged().
    for (int i = 0; i < c.names; ++i) descriptor.NextResourceName();
    EXPECT_EQ(descriptor.Damaged(), c.damagedAfter);
  }
  // A descriptor being created, or none at all, is not damaged.
  ResourceDescriptor descriptor;
  EXPECT_FALSE(descriptor.Damaged());
  ASSERT_TRUE(descriptor.CreateDescriptor());
  EXPECT_FALSE(descriptor.Damaged());
}

}  // namespace
}  // namespace morvane
