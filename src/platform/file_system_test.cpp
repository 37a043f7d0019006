// The system's file system and the one in memory keep one contract: each
// test runs on both, the system's in a temporary folder.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/platform.h"
#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane {
namespace {

// Holds the system's file system and the one in memory to the same expectations, by running each
// test of the fixture once on either. The bool parameter decides what files() hands out, and
// Path() turns a test's short names into paths that suit that choice. Write() and Read() go
// through the interface under test as well, so a test's setup and its checks use the same calls as
// the code above this layer. The plain tests further down need no parameter: they cover a refusal
// of the system's own and the faults that a wrapper around the memory puts into chosen calls.
class FileSystemTest : public ::testing::TestWithParam<bool> {
 protected:
  bool inMemory() const { return GetParam(); }
  // The memory belongs to the fixture object, which gtest builds anew for each test, while the
  // system's file system is one object shared by the whole process: there only dir_ keeps a test's
  // files apart.
  FileSystem& files() { return inMemory() ? memory_ : SystemFileSystem(); }
  // `name` in the test's own folder.
  std::string Path(const std::string& name) const {
    return inMemory() ? NativePath(name) : dir_ / NativePath(name);
  }

  // The first thing that went wrong wins: a failed write is reported even when the close after it
  // fails too, and a close that fails after a good write is not lost.
  Status Write(const std::string& name, const std::string& bytes) {
    Result<std::unique_ptr<WritableFile>> file =
        files().CreateWritable(Path(name), WriteMode::kBinary);
    if (!file.ok()) return file.status();
    Status written = file.value()->Write(bytes.data(), bytes.size());
    Status closed = file.value()->Close();
    return written.ok() ? closed : written;
  }

  // Failures come back as "<missing>" or "<error>" in place of the bytes, so that one EXPECT_EQ
  // can check contents and absence alike. No test may therefore write those texts as contents.
  std::string Read(const std::string& name) {
    Result<std::unique_ptr<RandomAccessFile>> file = files().OpenForReading(Path(name));
    if (!file.ok())
      return "<" + std::string(file.status().IsNotFound() ? "missing" : "error") + ">";
    std::string bytes(static_cast<size_t>(file.value()->Size().value()), '\0');
    // Cut to what was really delivered, so that a short read shows up as a shorter text and not as
    // trailing zero bytes.
    bytes.resize(file.value()->ReadAt(0, &bytes[0], bytes.size()));
    return bytes;
  }

  morvane_test::TempDir dir_;
  MemoryFileSystem memory_;
};

TEST_P(FileSystemTest, FilesAreCreatedEmptiedRenamedAndRemoved) {
  ASSERT_TRUE(Write("a.bin", "first").ok());
  EXPECT_EQ(Read("a.bin"), "first");
  // The second text is shorter on purpose: without the emptying, "2nd" over "first" would read
  // back as "2ndst".
  ASSERT_TRUE(Write("a.bin", "2nd").ok());  // emptied, not written into
  EXPECT_EQ(Read("a.bin"), "2nd");
  // The read that follows matters as much as the status: a refused exclusive creation must not
  // have emptied the file on its way.
  EXPECT_TRUE(files().CreateExclusive(Path("a.bin"), WriteMode::kBinary).status().IsExists());
  EXPECT_EQ(Read("a.bin"), "2nd");
  ASSERT_TRUE(Write("b.bin", "bee").ok());
  EXPECT_TRUE(files().Rename(Path("b.bin"), Path("a.bin")).ok());  // in place of a.bin
  EXPECT_EQ(Read("a.bin"), "bee");
  EXPECT_EQ(Read("b.bin"), "<missing>");
  EXPECT_TRUE(files().RemoveFile(Path("a.bin")).ok());
  EXPECT_EQ(Read("a.bin"), "<missing>");
  EXPECT_TRUE(files().RemoveFile(Path("a.bin")).IsNotFound());
  EXPECT_TRUE(files().Rename(Path("a.bin"), Path("c.bin")).IsNotFound());
  // Creating a file makes no folders on the way to it.
  EXPECT_FALSE(files().CreateWritable(Path("no/such/x.bin"), WriteMode::kBinary).ok());
}

TEST_P(FileSystemTest, PrivateFoldersAreMadeListedAndRemovedOnceEmpty) {
  ASSERT_TRUE(files().CreatePrivateFolder(Path("p")).ok());
  EXPECT_TRUE(files().CreatePrivateFolder(Path("p")).IsExists());
  EXPECT_TRUE(files().IsFolder(Path("p")));
  if (inMemory()) {
    // The interface has no call that tells who may enter a folder, so each side is asked in its
    // own way: the memory directly, the disk by its permission bits.
    EXPECT_TRUE(memory_.IsPrivateFolder(Path("p")));
  } else if (!kTextLinesEndWithCarriageReturn) {
    // Windows keeps its access list apart from these bits.
    EXPECT_EQ(std::filesystem::status(Path("p")).permissions(), std::filesystem::perms::owner_all);
  }
  ASSERT_TRUE(Write("p/a.bin", "a").ok());
  ASSERT_TRUE(files().CreateFolder(Path("p/inner")).ok());
  Result<std::vector<std::string>> names = files().ListFolder(Path("p"));
  ASSERT_TRUE(names.ok()) << names.status().message();
  // ListFolder promises no order, so the names are sorted before they are compared.
  std::sort(names.value().begin(), names.value().end());
  EXPECT_EQ(names.value(), (std::vector<std::string>{"a.bin", "inner"}));
  EXPECT_FALSE(files().RemoveFolder(Path("p")).ok()) << "a folder that holds files stays";
  EXPECT_TRUE(files().ListFolder(Path("none")).status().IsNotFound());
  EXPECT_TRUE(files().RemoveFolder(Path("p/inner")).ok());
  EXPECT_TRUE(files().RemoveFile(Path("p/a.bin")).ok());
  // An empty list also shows that "." and ".." are left out, which a folder on disk reports even
  // when nothing else is in it.
  EXPECT_TRUE(files().ListFolder(Path("p")).value().empty());
  EXPECT_TRUE(files().RemoveFolder(Path("p")).ok());
  EXPECT_FALSE(files().IsFolder(Path("p")));
}

TEST_P(FileSystemTest, WhatANameLeadsTo) {
  ASSERT_TRUE(Write("a.bin", "12345").ok());
  ASSERT_TRUE(files().CreateFolder(Path("sub")).ok());
  EXPECT_TRUE(files().CreateFolder(Path("sub")).IsExists());
  EXPECT_TRUE(files().CreateFolder(Path("no/sub")).IsNotFound());
  EXPECT_TRUE(files().IsRegularFile(Path("a.bin")));
  EXPECT_FALSE(files().IsFolder(Path("a.bin")));
  EXPECT_TRUE(files().IsFolder(Path("sub")));
  EXPECT_FALSE(files().IsRegularFile(Path("sub")));
  EXPECT_EQ(files().RegularFileSize(Path("a.bin")), 5u);
  // Describe fills in a size for a folder too on POSIX systems, so the 0 here depends on the kind
  // being looked at, not just the size.
  EXPECT_EQ(files().RegularFileSize(Path("sub")), 0u);
  EXPECT_EQ(files().RegularFileSize(Path("missing")), 0u);
  EXPECT_TRUE(files().Describe(Path("missing")).status().IsNotFound());
  // One file by two spellings, and two files.
  EXPECT_TRUE(files().SameFile(Path("a.bin"), Path("sub/../a.bin")));
  EXPECT_FALSE(files().SameFile(Path("a.bin"), Path("sub")));
  // A missing file has no identity, so it is the same as no other file.
  EXPECT_FALSE(files().SameFile(Path("a.bin"), Path("missing")));
  EXPECT_FALSE(files().IsStandardOutput(Path("a.bin")));
}

TEST_P(FileSystemTest, AFolderIsEmptyUntilAFileOrFolderIsInIt) {
  // Path("") is the test's own folder, which exists already; both levels below it are made in one
  // call.
  ASSERT_TRUE(files().CreateFoldersBelow(Path(""), NativePath("holds/folder")).ok());
  ASSERT_TRUE(files().CreateFolder(Path("file")).ok());
  // A file without bytes still counts as something in the folder.
  ASSERT_TRUE(Write("file/a.bin", "").ok());
  struct Case {
    const char* name;
    Status::Code code;
    // Compared only when the code is kOk; in the rows that fail, the value is a mere filler.
    bool empty;
  };
  for (const Case& c :
       {Case{"holds/folder", Status::Code::kOk, true}, Case{"holds", Status::Code::kOk, false},
        Case{"file", Status::Code::kOk, false}, Case{"holds/folder/", Status::Code::kOk, true},
        Case{"file/a.bin", Status::Code::kInvalid, false},
        Case{"missing", Status::Code::kNotFound, false}}) {
    Result<bool> empty = files().IsEmptyFolder(Path(c.name));
    EXPECT_EQ(empty.status().code(), c.code) << c.name;
    if (empty.ok()) {
      EXPECT_EQ(empty.value(), c.empty) << c.name;
    }
  }
}

TEST_P(FileSystemTest, FoldersBelowAFolderAreMadeOneByOne) {
  ASSERT_TRUE(files().CreateFolder(Path("out")).ok());
  // Only a, b and c name something here: the "." and the empty component between the two slashes
  // are dropped.
  EXPECT_TRUE(files().CreateFoldersBelow(Path("out"), NativePath("a/./b//c")).ok());
  EXPECT_TRUE(files().IsFolder(Path("out/a/b/c")));
  EXPECT_TRUE(files().CreateFoldersBelow(Path("out"), NativePath("a/b")).ok());  // there already
  // Refused while the path is split, for its "..": on POSIX systems this comes before any folder
  // is opened or made.
  EXPECT_EQ(files().CreateFoldersBelow(Path("out"), NativePath("a/../../x")).code(),
            Status::Code::kInvalid);
  ASSERT_TRUE(Write("out/file", "f").ok());
  // The file makes mkdirat report EEXIST, which is let pass as for a folder already there; opening
  // it as a folder then fails, and since it is no link the answer is Invalid, not Link.
  EXPECT_EQ(files().CreateFoldersBelow(Path("out"), NativePath("file/sub")).code(),
            Status::Code::kInvalid);
  EXPECT_FALSE(files().IsFolder(Path("out/file/sub")));
}

TEST_P(FileSystemTest, AFileBelowAFolderIsReplacedNotWrittenInto) {
  ASSERT_TRUE(files().CreateFoldersBelow(Path(""), NativePath("out/a")).ok());
  ASSERT_TRUE(Write("out/a/x.bin", "the earlier bytes").ok());
  // A reader of the earlier file keeps reading it: the new file is another.
  // (Windows keeps the name of a removed file that is open until it is
  // closed, so the reader goes first there.)
  Result<std::unique_ptr<RandomAccessFile>> earlier = files().OpenForReading(Path("out/a/x.bin"));
  ASSERT_TRUE(earlier.ok());
#ifdef _WIN32
  // Assigning a failure destroys the open reader and also makes earlier.ok() false, which skips
  // the check of the earlier bytes below.
  earlier = Status::NotFound("closed");
#endif
  Result<std::unique_ptr<WritableFile>> file =
      files().ReplaceFileBelow(Path("out"), NativePath("a/x.bin"), WriteMode::kBinary);
  ASSERT_TRUE(file.ok()) << file.status().message();
  ASSERT_TRUE(file.value()->Write("new", 3).ok());
  ASSERT_TRUE(file.value()->Close().ok());
  EXPECT_EQ(Read("out/a/x.bin"), "new");
  if (earlier.ok()) {
    // Exactly the 17 characters of "the earlier bytes", with no room for a terminator; hence the
    // explicit length when the string is built.
    char kept[17];
    ASSERT_EQ(earlier.value()->ReadAt(0, kept, sizeof(kept)), sizeof(kept));
    EXPECT_EQ(std::string(kept, sizeof(kept)), "the earlier bytes");
  }
  // Unlike CreateFoldersBelow, this call makes no folder on the way: each one must exist.
  EXPECT_FALSE(
      files().ReplaceFileBelow(Path("out"), NativePath("none/x.bin"), WriteMode::kBinary).ok());
  EXPECT_FALSE(
      files().ReplaceFileBelow(Path("out"), NativePath("../x.bin"), WriteMode::kBinary).ok());
  // A folder in the file's place is no file to replace: it stays.
  ASSERT_TRUE(files().CreateFolder(Path("out/a/sub")).ok());
  // The exclusive creation finds the name taken, and unlinkat without AT_REMOVEDIR does not remove
  // a folder, so the call fails before a second attempt.
  EXPECT_FALSE(files().ReplaceFileBelow(Path("out"), NativePath("a/sub"), WriteMode::kBinary).ok());
  EXPECT_TRUE(files().IsFolder(Path("out/a/sub")));
}

#ifndef _WIN32
// Links on the way or at the end are never followed: the file they lead
// to stays as it was.
TEST_P(FileSystemTest, LinksBelowAFolderAreNotFollowed) {
  if (inMemory()) GTEST_SKIP() << "memory holds no links";
  namespace fs = std::filesystem;
  ASSERT_TRUE(files().CreateFolder(Path("out")).ok());
  ASSERT_TRUE(files().CreateFolder(Path("elsewhere")).ok());
  ASSERT_TRUE(Write("elsewhere/x.bin", "kept").ok());
  ASSERT_TRUE(morvane_test::MakeSymbolicLink(dir_ / "elsewhere", dir_ / "out/linked", true));
  ASSERT_TRUE(morvane_test::MakeSymbolicLink(dir_ / "elsewhere/x.bin", dir_ / "out/x.bin", false));
  // The code has to be Link and not Invalid: the name is looked at once more without following it,
  // to tell a link from any other thing that is no folder.
  EXPECT_EQ(files().CreateFoldersBelow(Path("out"), "linked/sub").code(), Status::Code::kLink);
  EXPECT_EQ(
      files().ReplaceFileBelow(Path("out"), "linked/x.bin", WriteMode::kBinary).status().code(),
      Status::Code::kLink);
  // A link at the last component is no failure, unlike one on the way: the link itself is removed
  // and a regular file takes its name.
  Result<std::unique_ptr<WritableFile>> file =
      files().ReplaceFileBelow(Path("out"), "x.bin", WriteMode::kBinary);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file.value()->Write("new", 3).ok());
  ASSERT_TRUE(file.value()->Close().ok());
  EXPECT_FALSE(fs::is_symlink(dir_ / "out/x.bin"));
  EXPECT_EQ(Read("out/x.bin"), "new");
  EXPECT_EQ(Read("elsewhere/x.bin"), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere/sub"));
}
#endif

TEST_P(FileSystemTest, OneRunAtATimeLocksAFileForChangeAndReadersGoOn) {
  ASSERT_TRUE(Write("a.sds", "archive").ok());
  Result<std::unique_ptr<FileLock>> first = files().LockForChange(Path("a.sds"));
  ASSERT_TRUE(first.ok()) << first.status().message();
  // Works within one process because flock ties the lock to the open file description: a second
  // open of the same file conflicts with the first. Record locks of fcntl belong to the process
  // and would let this through.
  EXPECT_TRUE(files().LockForChange(Path("a.sds")).status().IsLocked());
  EXPECT_EQ(Read("a.sds"), "archive");
  // The result renamed over the locked file is a file of its own, which
  // the next run locks.
  ASSERT_TRUE(Write("new.sds", "result").ok());
  // Has to come before the rename, which Windows refuses while the file is held open. On POSIX
  // systems it does nothing, and the first lock stays on the replaced file.
  first.value()->ReleaseForReplacement();
  ASSERT_TRUE(files().Rename(Path("new.sds"), Path("a.sds")).ok());
  // Taken while `first` still exists: the name now leads to another file, so the two locks do not
  // meet.
  Result<std::unique_ptr<FileLock>> second = files().LockForChange(Path("a.sds"));
  ASSERT_TRUE(second.ok()) << second.status().message();
  second.value().reset();
  EXPECT_TRUE(files().LockForChange(Path("a.sds")).ok());  // released when it goes
  EXPECT_TRUE(files().LockForChange(Path("none.sds")).status().IsNotFound());
  ASSERT_TRUE(files().CreateFolder(Path("folder")).ok());
  // On POSIX systems a folder can be opened for reading, so the refusal comes from the look at the
  // descriptor, not from open.
  EXPECT_FALSE(files().LockForChange(Path("folder")).ok());
  EXPECT_FALSE(files().OpenForReading(Path("folder")).ok());
}

// A file the system will not let the run write is told as such, not as
// missing nor as a full device: the reason stays the system's.
TEST(SystemFileSystemTest, ARefusedWriteSaysAccessIsDenied) {
  if (morvane_test::IgnoresPermissions()) GTEST_SKIP() << "file permissions do not hold for root";
  morvane_test::TempDir dir;
  morvane_test::WriteFile(dir / "locked.bin", "old");
  std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  // Wine run by root maps the read-only attribute to a mode root ignores.
  if (std::ofstream(dir / "locked.bin", std::ios::app)) {
    // Made writable again before leaving, here and at the end of the test, so that the read-only
    // mode does not outlast the check.
    std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this process may write a file marked read-only";
  }
  EXPECT_TRUE(SystemFileSystem()
                  .CreateWritable(dir / "locked.bin", WriteMode::kBinary)
                  .status()
                  .IsAccessDenied());
  EXPECT_TRUE(SystemFileSystem().OpenForReading(dir / "missing.bin").status().IsNotFound());
  std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::owner_all);
}

// Bool() yields false and then true; the names below replace the bare parameter values in the test
// output.
INSTANTIATE_TEST_SUITE_P(SystemAndMemory, FileSystemTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Memory" : "System";
                         });

TEST(MemoryFileSystemTest, StandardOutputIsWhereTheTestSaysItIs) {
  MemoryFileSystem files;
  files.SetStandardOutput("out/stdout");
  // Spelled differently from the path that was set, so the comparison must see past the "."
  // component.
  EXPECT_TRUE(files.IsStandardOutput(NativePath("out/./stdout")));
  EXPECT_FALSE(files.IsStandardOutput("stdout"));
}

// Each fault fires where it is told, and a file that failed stays failed.
TEST(FaultInjectingFileSystemTest, FaultsFireOnTheCallsNamed) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem files(memory);
  // Calls are counted for the named file alone: the three writes to a.bin succeed, and only the
  // second to b.bin fails.
  files.Fail(FaultyCall::kWrite, 2, "b.bin");
  files.Fail(FaultyCall::kCreate, 1, "c.bin");
  files.Fail(FaultyCall::kRename, 0, "");
  std::unique_ptr<WritableFile> a =
      std::move(files.CreateWritable("a.bin", WriteMode::kBinary)).value();
  std::unique_ptr<WritableFile> b =
      std::move(files.CreateWritable("b.bin", WriteMode::kBinary)).value();
  EXPECT_TRUE(a->Write("1", 1).ok() && a->Write("2", 1).ok() && a->Write("3", 1).ok());
  EXPECT_TRUE(b->Write("1", 1).ok());
  EXPECT_FALSE(files.fired());
  EXPECT_FALSE(b->Write("2", 1).ok());
  EXPECT_TRUE(files.fired());
  // The fault named just the second write; this write, the flush and the close fail because the
  // file stays failed.
  EXPECT_FALSE(b->Write("3", 1).ok());
  EXPECT_FALSE(b->Flush().ok());
  EXPECT_FALSE(b->Close().ok());
  EXPECT_TRUE(a->Close().ok());
  EXPECT_FALSE(files.CreateWritable("c.bin", WriteMode::kBinary).ok());
  EXPECT_TRUE(files.CreateWritable("c.bin", WriteMode::kBinary).ok());  // the first only
  EXPECT_FALSE(files.Rename("a.bin", "d.bin").ok());
  // Asked of the memory beneath, past the wrapper: the refused rename left the file under its old
  // name.
  EXPECT_TRUE(memory.IsRegularFile("a.bin"));
}

TEST(FaultInjectingFileSystemTest, AFullDeviceTakesWhatFitsAndAFileItsLimit) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem files(memory);
  files.FillAfter(5);
  std::unique_ptr<WritableFile> a =
      std::move(files.CreateWritable("a.bin", WriteMode::kBinary)).value();
  EXPECT_TRUE(a->Write("123", 3).ok());
  // Three of the five bytes are used up, so "45" still fits and "67" does not: the call fails, yet
  // the file ends up as "12345".
  EXPECT_TRUE(a->Write("4567", 4).IsNoSpace());  // the reason is kept
  EXPECT_FALSE(a->Close().ok());
  Result<std::string> bytes = memory.ReadFile("a.bin");
  EXPECT_TRUE(bytes.ok());
  EXPECT_EQ(bytes.value(), "12345");

  FaultInjectingFileSystem limited(memory);
  // The limit holds for each file by itself: y.bin gets its four bytes although x.bin has taken
  // four already.
  limited.LimitFileSize(4);
  for (const char* name : {"x.bin", "y.bin"}) {
    std::unique_ptr<WritableFile> file =
        std::move(limited.CreateWritable(name, WriteMode::kBinary)).value();
    EXPECT_FALSE(file->Write("123456", 6).ok());
    EXPECT_FALSE(file->Close().ok());
    bytes = memory.ReadFile(name);
    EXPECT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), "1234");
  }
}

TEST(FaultInjectingFileSystemTest, AShortenedFileDeliversLessThanItsSize) {
  MemoryFileSystem memory;
  memory.WriteFile("a.bin", "0123456789");
  FaultInjectingFileSystem files(memory);
  files.ShortenReads("a.bin", 4);
  std::unique_ptr<RandomAccessFile> file = std::move(files.OpenForReading("a.bin")).value();
  char bytes[10];
  // The size still tells all ten bytes while reads stop after four, as when a file shrinks after
  // its size was taken.
  EXPECT_EQ(file->Size().value(), 10u);
  EXPECT_EQ(file->ReadAt(0, bytes, sizeof(bytes)), 4u);
  EXPECT_EQ(file->ReadAt(4, bytes, sizeof(bytes)), 0u);
  EXPECT_FALSE(file->ReadFailed());  // a file that ends early, as far as reads can tell
}

TEST(FaultInjectingFileSystemTest, AFailedReadIsToldFromTheEndOfTheFile) {
  MemoryFileSystem memory;
  memory.WriteFile("a.bin", "0123456789");
  FaultInjectingFileSystem files(memory);
  char bytes[10];
  files.Fail(FaultyCall::kRead, 2, "a.bin");
  std::unique_ptr<RandomAccessFile> file = std::move(files.OpenForReading("a.bin")).value();
  EXPECT_EQ(file->ReadAt(0, bytes, 3), 3u);
  EXPECT_FALSE(file->ReadFailed());
  EXPECT_EQ(file->ReadAt(3, bytes, 3), 0u);  // the second read
  EXPECT_TRUE(file->ReadFailed());
  EXPECT_TRUE(files.fired());
  // The same range reads well the next time, since the fault was for the second read only.
  EXPECT_EQ(file->ReadAt(3, bytes, 3), 3u);

  files.FailReadsAfter("a.bin", 4);
  file = std::move(files.OpenForReading("a.bin")).value();
  EXPECT_EQ(file->ReadAt(0, bytes, 4), 4u);
  EXPECT_FALSE(file->ReadFailed());
  // Starts at 2 and gets bytes 2 and 3 before the failure at 4. The count alone looks like an
  // early end of the file; ReadFailed tells the two apart.
  EXPECT_EQ(file->ReadAt(2, bytes, sizeof(bytes)), 2u);
  EXPECT_TRUE(file->ReadFailed());
}

}  // namespace
}  // namespace morvane
