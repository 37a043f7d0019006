/*
 * Follows the staging folder from the first upload to its removal, on file systems in memory.
 * Where a failure is needed, the staging area works through a FaultInjectingFileSystem while the
 * checks look at the memory below it. The last test lays out folders as earlier runs would leave
 * them and compares all that remains beside the archive.
 */
#include "view/staging_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/platform.h"

namespace morvane {
namespace {

// A path in the archive's folder.
std::string In(const std::string& name) { return std::string("mods") + kPathSeparator + name; }

// Writes `bytes` as one upload; the path of the staged file.
std::string Stage(StagingArea& staging, const std::string& bytes) {
  Result<std::unique_ptr<StagedUpload>> upload = staging.BeginUpload();
  EXPECT_TRUE(upload.ok()) << upload.status().message();
  // The ASSERT macros return without a value and cannot be used in a function that returns a
  // string, so the failure is noted above and an empty path goes back.
  if (!upload.ok()) return {};
  EXPECT_TRUE(upload.value()->Write(bytes.data(), bytes.size()).ok());
  EXPECT_TRUE(upload.value()->Finish().ok());
  // The upload ends with this function, but its file stays because Finish succeeded.
  return upload.value()->path();
}

TEST(StagingAreaTest, MakesAPrivateFolderBesideTheArchiveAtTheFirstUploadAndRemovesItWhole) {
  MemoryFileSystem files;
  files.WriteFile(In("city.sds"), "archive");
  {
    // The inner block ends the staging area before the last check, so that its destructor is
    // tested as well.
    StagingArea staging(files, In("city.sds"), 4242);
    EXPECT_EQ(staging.folder(), In("city.sds.morvane-staging-4242"));
    EXPECT_FALSE(files.IsFolder(staging.folder())) << "nothing is made before a change";
    const std::string first = Stage(staging, "new texture");
    // An upload of no bytes still makes a file, under a number of its own.
    const std::string second = Stage(staging, "");
    EXPECT_TRUE(files.IsPrivateFolder(staging.folder()));
    EXPECT_NE(first, second);
    Result<std::string> bytes = files.ReadFile(first);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), "new texture");
    staging.Forget(first);
    // Two were staged and one forgotten, so the empty one is left.
    EXPECT_EQ(files.Names(staging.folder()).size(), 1u);

    // Saved or discarded: the folder goes; the next change makes it again.
    staging.Clear();
    EXPECT_FALSE(files.IsFolder(staging.folder()));
    Stage(staging, "again");
    EXPECT_TRUE(files.IsFolder(staging.folder()));
  }
  // The run ends: nothing of it is left.
  EXPECT_EQ(files.Names(In("")), std::vector<std::string>{"city.sds"});
}

TEST(StagingAreaTest, AnUploadThatDoesNotArriveWholeLeavesNothing) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem files(memory);
  memory.WriteFile(In("city.sds"), "archive");
  StagingArea staging(files, In("city.sds"), 7);
  {
    // The client went before the end.
    Result<std::unique_ptr<StagedUpload>> upload = staging.BeginUpload();
    ASSERT_TRUE(upload.ok());
    // There is no Finish here: leaving the block destroys the upload, which closes its file and
    // removes the four bytes written.
    ASSERT_TRUE(upload.value()->Write("half", 4).ok());
  }
  // The folder itself stays after a broken upload; it has only to be empty.
  EXPECT_TRUE(memory.Names(staging.folder()).empty());
  {
    // The disk filled up.
    files.FillAfter(10);
    Result<std::unique_ptr<StagedUpload>> upload = staging.BeginUpload();
    ASSERT_TRUE(upload.ok());
    const std::string big(1 << 20, 'x');
    Status written = upload.value()->Write(big.data(), big.size());
    // A buffered file may report the full disk only when it is flushed or closed, so the error may
    // come from Write or from Finish.
    if (written.ok()) written = upload.value()->Finish();
    EXPECT_FALSE(written.ok());
  }
  EXPECT_TRUE(memory.Names(staging.folder()).empty());
}

TEST(StagingAreaTest, AFolderThatCannotBeMadeRefusesEveryUploadWithTheReason) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem files(memory);
  memory.WriteFile(In("city.sds"), "archive");
  files.Fail(FaultyCall::kCreateFolder, 0);
  StagingArea staging(files, In("city.sds"), 7);
  // The second attempt shows that a failed creation is not remembered as done: it must fail with
  // the reason too, not go on to create a file in a folder that is not there.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Result<std::unique_ptr<StagedUpload>> upload = staging.BeginUpload();
    ASSERT_FALSE(upload.ok());
    EXPECT_NE(upload.status().message().find("city.sds.morvane-staging-7"), std::string::npos);
  }
  EXPECT_EQ(memory.Names(In("")), std::vector<std::string>{"city.sds"});
}

TEST(StagingAreaTest, AtStartRemovesTheFoldersOfThisArchiveWhoseProcessIsGoneAndNothingElse) {
  MemoryFileSystem files;
  files.WriteFile(In("city.sds"), "archive");
  // Left by runs of this archive: 10 and 11 are gone, 12 still runs.
  files.WriteFile(In("city.sds.morvane-staging-10/upload-1"), "a");
  files.WriteFile(In("city.sds.morvane-staging-10/upload-2"), "b");
  // The temporary file of a first pass, known by its leading ".pass-". Were it not recognised,
  // folder 10 would stay, although both uploads in it are removed.
  files.WriteFile(In("city.sds.morvane-staging-10/.pass-1.sds.morvane-x1y2z3"), "c");
  // An empty folder is removed too, with no file in it to show whose it was.
  files.MakeFolders(In("city.sds.morvane-staging-11"));
  files.WriteFile(In("city.sds.morvane-staging-12/upload-1"), "d");
  // Not ours to remove: another archive's, a file under such a name, a
  // folder holding a file a staging area never makes, names of another form.
  files.WriteFile(In("town.sds.morvane-staging-10/upload-1"), "e");
  // The name has the right form and 13 does not run, so only the check for a folder saves it.
  files.WriteFile(In("city.sds.morvane-staging-13"), "a file");
  files.WriteFile(In("city.sds.morvane-staging-14/notes.txt"), "f");
  // The mark with no number after it, then a number with a letter in it: neither names a process.
  files.MakeFolders(In("city.sds.morvane-staging-"));
  files.MakeFolders(In("city.sds.morvane-staging-1x"));
  // Holds the archive's name, but not at the start, where it is compared.
  files.MakeFolders(In("xcity.sds.morvane-staging-10"));
  const std::set<uint64_t> running = {12};
  RemoveAbandonedStaging(files, In("city.sds"),
                         [&running](uint64_t process) { return running.count(process) > 0; });
  // Names gives folders with a separator at the end, which is why the expected ones carry it and
  // the file 13 does not.
  const std::vector<std::string> left = files.Names(In(""));
  std::vector<std::string> expected = {
      "city.sds",
      std::string("city.sds.morvane-staging-") + kPathSeparator,
      "city.sds.morvane-staging-12" + std::string(1, kPathSeparator),
      "city.sds.morvane-staging-13",
      "city.sds.morvane-staging-14" + std::string(1, kPathSeparator),
      "city.sds.morvane-staging-1x" + std::string(1, kPathSeparator),
      "town.sds.morvane-staging-10" + std::string(1, kPathSeparator),
      "xcity.sds.morvane-staging-10" + std::string(1, kPathSeparator)};
  // Names come in byte order, which the separator of each system changes.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  // The folder must not only stay but keep the file that made it stay.
  EXPECT_EQ(files.Names(In("city.sds.morvane-staging-14")), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace morvane
