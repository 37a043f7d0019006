// Resource names that white space, entities or a byte-order mark could
// change on the way: each kind of resource, named so in an archive built
// byte by byte, is listed, extracted and created back, and must keep its
// name and its payload exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

struct NameCase {
  const char* label;
  std::string name;
};

const NameCase kNames[] = {
    {"a leading blank", " lead"},
    {"a trailing blank", "trail "},
    {"a doubled blank", "dou  bled"},
    {"blanks only", "   "},
    {"one blank", " "},
    {"a tab", "tab\there"},
    {"a tab only", "\t"},
    {"entities", "a&b<c>\"d'e&amp;"},
    {"a reference written in the name", "&#x41;"},
    {"a leading byte-order mark",
     "\xEF\xBB\xBF"
     "bom"},
};

// One resource of `type` named `name`, its payload carrying the name where
// the kind keeps it.
SdsFixture OneResource(const std::string& type, const std::string& name) {
  SdsFixture archive;
  archive.Type(type);
  Bytes payload;
  if (type == "MemFile") {
    payload = MemFilePayload(name, ToBytes("memory file bytes"));
  } else if (type == "Sound") {
    payload = SoundPayload(name, ToBytes("sound bank bytes"));
  } else if (type == "AudioSectors") {
    payload = AudioSectorPayload(name, ToBytes("audio sector bytes"));
  } else if (type == "Script") {
    // Creation writes no hash of its own: zeros come back as zeros.
    ScriptFile file{name + ".lua", {0, 0, 0, 0}, ToBytes("print('hi')")};
    payload = ScriptPayload(name, {file});
  } else {
    payload = ToBytes("<generic bytes/>");
  }
  archive.Entry(0, RegistryVersion(type), payload, name);
  return archive;
}

class ExactNamesTest : public ::testing::Test {
 protected:
  ToolResult Run(const std::vector<std::string>& args) {
    ToolResult result = RunTool(args, dir_.path());
    EXPECT_EQ(result.err, "");
    return result;
  }

  TempDir dir_;
};

TEST_F(ExactNamesTest, NamesAndPayloadsComeBackExactly) {
  const char* kinds[] = {"XML", "Table", "MemFile", "Sound", "AudioSectors", "Script"};
  for (const char* kind : kinds) {
    for (const NameCase& c : kNames) {
      SCOPED_TRACE(std::string(kind) + ", " + c.label);
      std::filesystem::remove_all(dir_ / "out");
      std::filesystem::remove_all(dir_ / "again");
      std::filesystem::remove(dir_ / "back.sds");
      WriteFile(dir_ / "in.sds", OneResource(kind, c.name).Build());
      ToolResult listed = Run({"l", "in.sds"});
      EXPECT_EQ(listed.exitCode, 0) << listed.out;
      EXPECT_NE(listed.out.find(c.name), std::string::npos) << listed.out;
      ToolResult extracted = Run({"e", "-o", "out", "in.sds"});
      EXPECT_EQ(extracted.exitCode, 0) << extracted.out;
      ToolResult created = Run({"c", "-o", "back.sds", "out/Stream.xml"});
      if (created.exitCode != 0) {
        // What XML cannot carry is refused with a message, never cut short.
        EXPECT_NE(created.out, kBanner) << created.out;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "back.sds"));
        continue;
      }
      EXPECT_EQ(Run({"l", "back.sds"}).out, listed.out);
      EXPECT_EQ(Run({"e", "-o", "again", "back.sds"}).exitCode, 0);
      EXPECT_EQ(FilesIn(dir_ / "again"), FilesIn(dir_ / "out"));
    }
  }
}

// A name that holds a reference to the zero character cannot be used whole:
// it is no name, never the part before the zero.
TEST_F(ExactNamesTest, ANameWithAReferenceToZeroIsNone) {
  SdsFixture archive = OneResource("XML", "kept");
  archive.descriptor =
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<xml>\n"
      "<ResourceInfo><TypeName>XML</TypeName>"
      "<SourceDataDescription>cut&#0;short</SourceDataDescription></ResourceInfo>\n</xml>\n";
  WriteFile(dir_ / "in.sds", archive.Build());
  ToolResult listed = Run({"l", "in.sds"});
  EXPECT_EQ(listed.out.find("cut"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("File "), std::string::npos) << listed.out;  // as for no name
  EXPECT_EQ(Run({"e", "-o", "out", "in.sds"}).exitCode, 0);
  std::string map = ReadFile(dir_ / "out/Stream.xml");
  EXPECT_EQ(map.find("cut"), std::string::npos) << map;
}

// A stream map written by hand keeps reading as it always has: white space
// condensed, a blank written as a reference kept, ISO-8859-1 made UTF-8.
TEST_F(ExactNamesTest, AHandWrittenMapIsReadCondensed) {
  WriteFile(dir_ / "a.bin", std::string("payload"));
  const struct {
    const char* label;
    std::string declaration;
    std::string name;  // as written in the map
    std::string read;  // as the archive names it
  } cases[] = {
      {"condensed", "", "  two   blanks \n ", "two blanks"},
      {"references kept", "", "&#x20;lead&#x20;&#x20;two", " lead  two"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "caf\xE9", "caf\xC3\xA9"},
      {"no declaration: bytes pass", "", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir_ / "new.sds");
    WriteFile(dir_ / "Stream.xml", c.declaration + "<StreamMap><Resource><Type>XML</Type><Name>" +
                                       c.name + "</Name><Path>a.bin</Path></Resource></StreamMap>");
    EXPECT_EQ(Run({"c", "-o", "new.sds", "Stream.xml"}).exitCode, 0);
    ToolResult listed = Run({"l", "new.sds"});
    EXPECT_NE(listed.out.find("File " + c.read + ", Size 7\n"), std::string::npos) << listed.out;
  }
}

}  // namespace
}  // namespace morvane_test
