// Outputs are never touched by a run that cannot read its input: the
// archive, the stream map or the dump is opened and checked before any
// folder, map, dump or archive is created.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

namespace fs = std::filesystem;

// Every entry below `directory` by its relative name: a folder as "/", a
// file as its content.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    std::string name = fs::relative(entry.path(), directory).string();
    entries[name] = entry.is_directory() ? "/" : ReadFile(entry.path().string());
  }
  return entries;
}

std::string SmallArchive() {
  SdsFixture archive;
  archive.Type("Table");
  archive.Entry(0, RegistryVersion("Table"), ToBytes("table"), "t");
  return Text(archive.Build());
}

TEST(InputFirstTest, AnInputThatCannotBeReadLeavesEveryOutputAsItWas) {
  TempDir dir;
  WriteFile(dir / "a.sds", SmallArchive());
  ASSERT_EQ(RunTool({"e", "-o", "keep", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"e", "-s", "-o", "old.dump", "a.sds"}, dir.path()).out, kBanner);
  ASSERT_EQ(RunTool({"c", "-o", "old.sds", "keep/Stream.xml"}, dir.path()).out, kBanner);
  WriteFile(dir / "broken.sds", SmallArchive().substr(0, 60));
  WriteFile(dir / "broken.xml", "<StreamMap><Resource>\n</Oops>");
  fs::create_directory(dir / "folder.dump");
  const std::string kUnable = "\"!\nCheck that file exists and that it is a valid sds!\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"e", "-o", "keep", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-o", "keep", "broken.sds"}, "Unable open sds \"broken.sds" + kUnable},
      {{"e", "-o", "keep"}, "No sds file specified!"},
      {{"e", "-m", "other.xml", "-o", "keep", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-o", "fresh/folder", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-n", "-o", "fresh", "cty.sds"}, "Unable open sds \"cty.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump", "nosuch.sds"}, "Unable open sds \"nosuch.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump", "broken.sds"}, "Unable open sds \"broken.sds" + kUnable},
      {{"e", "-s", "-o", "old.dump"}, "No sds file specified!"},
      {{"c", "-o", "old.sds", "missing.xml"},
       "Error loading stream map!\nFailed to open file\nLine 0"},
      {{"c", "-o", "old.sds", "broken.xml"},
       "Error loading stream map!\nError reading end tag.\nLine 2"},
      {{"c", "-s", "-o", "old.sds", "missing.dump"}, "Unable to open sds dump \"missing.dump\"!"},
      {{"c", "-s", "-o", "old.sds", "folder.dump"}, "Unable to open sds dump \"folder.dump\"!"},
      {{"c", "-s", "-o", "old.sds", "broken.sds"},
       "Invalid resource type 5456979 in sds dump \"broken.sds\"!\n"},
  };
  std::map<std::string, std::string> before = Snapshot(dir.path());
  ASSERT_EQ(before.count("keep/Stream.xml"), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(RunTool(c.args, dir.path()).out, kBanner + c.out);
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace morvane_test
