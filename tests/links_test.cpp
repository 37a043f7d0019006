// Extraction never writes through a link below its output folder: a link
// where a folder of a name goes refuses that name, a link where a file goes
// is replaced by the new file, and an existing file is replaced, never
// written into. The output folder itself may be a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

const Bytes kHead = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

std::string Image(const std::string& name) { return "image of " + name; }

// Textures are written under their stored names.
Bytes TextureArchive(const std::vector<std::string>& names) {
  SdsFixture archive;
  archive.Type("Texture");
  for (const std::string& name : names) {
    archive.Entry(0, RegistryVersion("Texture"), TexturePayload(kHead, ToBytes(Image(name))), name);
  }
  return archive.Build();
}

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "elsewhere");
    WriteFile(dir_ / "victim.txt", "victim");
    WriteFile(dir_ / "hard.txt", "hard");
  }

  // A symbolic link at `name` (inside the temporary folder) with `text`;
  // false where the system cannot make one.
  bool Link(const std::string& text, const std::string& name, bool folder = false) {
    return MakeSymbolicLink(text, dir_ / name, folder);
  }

  TempDir dir_;
};

#define MORVANE_LINK_OR_SKIP(...) \
  if (!Link(__VA_ARGS__))         \
  GTEST_SKIP() << "this system makes no symbolic links for the test (Wine makes none)"

TEST_F(LinksTest, NoFileOutsideTheFolderIsWrittenThroughALink) {
  MORVANE_LINK_OR_SKIP("../victim.txt", "out/a.dds");
  MORVANE_LINK_OR_SKIP("../elsewhere", "out/sub", true);
  fs::create_directories(dir_ / "out/deep");
  MORVANE_LINK_OR_SKIP("../../elsewhere", "out/deep/sub", true);
  MORVANE_LINK_OR_SKIP("../new_outside.dds", "out/new.dds");
  MORVANE_LINK_OR_SKIP("../map_outside.xml", "out/Stream.xml");
  WriteFile(dir_ / "in.sds",
            TextureArchive({"a.dds", "sub/x.dds", "new.dds", "deep\\sub\\y.dds", "deep/z.dds"}));

  const ToolResult result = RunTool({"e", "-o", "out", "in.sds"}, dir_.path());
  EXPECT_EQ(result.out, std::string(kBanner) + "Refusing to write through link \"sub/x.dds\"!\n" +
                            "Refusing to write through link \"deep\\sub\\y.dds\"!\n");
  EXPECT_EQ(result.exitCode, 1);

  // Nothing outside the folder changed or came into being.
  EXPECT_EQ(ReadFile(dir_ / "victim.txt"), "victim");
  EXPECT_EQ(ListEntries(dir_ / "elsewhere"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(dir_ / "new_outside.dds"));
  EXPECT_FALSE(fs::exists(dir_ / "map_outside.xml"));
  // The links where files go are files now, and so is the stream map.
  for (const std::string name : {"a.dds", "new.dds", "deep/z.dds"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::is_symlink(dir_ / ("out/" + name)));
    EXPECT_EQ(ReadFile(dir_ / ("out/" + name)), Image(name));
  }
  EXPECT_FALSE(fs::is_symlink(dir_ / "out/Stream.xml"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "out/sub"));
  // The refused names leave no record.
  const std::string map = ReadFile(dir_ / "out/Stream.xml");
  EXPECT_NE(map.find("<Path>a.dds</Path>"), std::string::npos) << map;
  EXPECT_NE(map.find("<Path>deep/z.dds</Path>"), std::string::npos) << map;
  EXPECT_EQ(map.find("x.dds"), std::string::npos) << map;
  EXPECT_EQ(map.find("y.dds"), std::string::npos) << map;
}

// A file of an earlier run is replaced, not written into: another hard
// link to it keeps the earlier bytes.
TEST_F(LinksTest, AnEarlierFileIsReplacedAndItsOtherLinksKeepTheirBytes) {
  WriteFile(dir_ / "out/plain.dds", "the file of an earlier run");
  fs::create_hard_link(dir_ / "hard.txt", dir_ / "out/h.dds");
  WriteFile(dir_ / "in.sds", TextureArchive({"h.dds", "plain.dds"}));
  const ToolResult result = RunTool({"e", "-o", "out", "in.sds"}, dir_.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(dir_ / "hard.txt"), "hard");
  EXPECT_EQ(ReadFile(dir_ / "out/h.dds"), Image("h.dds"));
  EXPECT_EQ(ReadFile(dir_ / "out/plain.dds"), Image("plain.dds"));
}

TEST_F(LinksTest, AStreamMapNameThroughALinkStopsBeforeAnythingIsWritten) {
  MORVANE_LINK_OR_SKIP("../elsewhere", "out/maps", true);
  WriteFile(dir_ / "in.sds", TextureArchive({"a.dds"}));
  for (const std::string name : {"maps/Map.xml", "maps\\more\\Map.xml"}) {
    SCOPED_TRACE(name);
    const ToolResult result = RunTool({"e", "-m", name, "-o", "out", "in.sds"}, dir_.path());
    EXPECT_EQ(result.out,
              std::string(kBanner) + "Refusing to write through link \"" + name + "\"!\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);
    EXPECT_EQ(ListEntries(dir_ / "elsewhere"), std::vector<std::string>{});
  }
}

// The folder named by -o is the user's choice, a link or not.
TEST_F(LinksTest, TheOutputFolderMayBeALink) {
  fs::create_directories(dir_ / "real");
  MORVANE_LINK_OR_SKIP("real", "linked", true);
  WriteFile(dir_ / "in.sds", TextureArchive({"a.dds", "sub/b.dds"}));
  const ToolResult result = RunTool({"e", "-o", "linked", "in.sds"}, dir_.path());
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ListFiles(dir_ / "real"),
            (std::vector<std::string>{"Stream.xml", "a.dds", "sub/b.dds"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "linked"));
}

}  // namespace
}  // namespace morvane_test
