// A file system that passes every call on to another one and fails the
// calls a test names: the n-th creation of a file, write, flush, sync,
// rename, creation of a folder or read, or every one of them, for the
// paths that contain a given part; every read past a given byte; a device
// that is full after so many bytes; a limit on the size of every file, as
// a process may be given; and files that deliver fewer bytes than their
// size claims, or report another size, as some files of the system do.
// A failed write fails the file for good, as a refused write of the
// system's files does: its later writes, flushes, syncs and its close
// fail too.
//
// The count of every call seen lets a test walk through each call of a
// run in turn: fail the first, then the second, until a run ends without
// reaching the call that was to fail.
#ifndef MORVANE_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_
#define MORVANE_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace morvane {

// The calls that can be made to fail. kCreate counts every creation of a
// file (CreateWritable, CreateExclusive, ReplaceFileBelow); the calls of
// an open file count for the path it was created under.
// kRead counts every ReadAt of a file opened for reading (a File reads
// through a buffer of its own, so one of its reads may be one ReadAt or
// none); a failed one delivers nothing and the file tells the failure
// (RandomAccessFile::ReadFailed).
enum class FaultyCall { kCreate, kWrite, kFlush, kSync, kRename, kCreateFolder, kRead };

class FaultInjectingFileSystem : public FileSystem {
 public:
  // Every call goes on to `base`, which outlives this one.
  explicit FaultInjectingFileSystem(FileSystem& base);
  ~FaultInjectingFileSystem() override;

  // Fails the `n`-th `call` (counting from 1, from now on) whose path
  // contains `pathPart` (every path when empty); n = 0 fails every such
  // call.
  void Fail(FaultyCall call, int n, const std::string& pathPart = std::string());

  // The device takes `bytes` more bytes in all; a write beyond them takes
  // what fits and fails with NoSpace.
  void FillAfter(uint64_t bytes);

  // No file grows past `bytes`: a write beyond takes what fits and fails
  // with NoSpace.
  void LimitFileSize(uint64_t bytes);

  // The files opened for reading from now on whose path contains
  // `pathPart` deliver at most their first `bytes` bytes, whatever their
  // size says.
  void ShortenReads(const std::string& pathPart, uint64_t bytes);

  // Every read of the files whose path contains `pathPart` fails from
  // byte `bytes` on, as a device does that cannot read past a bad sector:
  // what lies before is delivered, then the read fails with an I/O error.
  void FailReadsAfter(const std::string& pathPart, uint64_t bytes);

  // The regular files whose path contains `pathPart` report `size` as
  // their size, to Describe and once open, yet deliver their bytes: as the
  // files that the system makes up as they are read report 0
  // (/proc/version), and a file that grows reports less than it holds.
  void MisreportSize(const std::string& pathPart, uint64_t size);

  // Calls `hook` before every `call` whose path contains `pathPart`, as
  // the call is counted, on the thread that makes it: a test seam that
  // holds a run at a chosen moment (a save before its rename) for the test
  // to end it there.
  void CallBefore(FaultyCall call, const std::string& pathPart, std::function<void()> hook);

  // Whether a fault has been injected since the last Fail or FillAfter.
  bool fired() const { return fired_.load(); }

  Result<std::unique_ptr<RandomAccessFile>> OpenForReading(const std::string& path) override;
  Result<std::unique_ptr<WritableFile>> CreateWritable(const std::string& path,
                                                       WriteMode mode) override;
  Result<std::unique_ptr<WritableFile>> CreateExclusive(const std::string& path,
                                                        WriteMode mode) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveFile(const std::string& path) override;
  Status CreateFolder(const std::string& path) override;
  Result<FileInfo> Describe(const std::string& path) override;
  std::string CurrentFolder() override;
  Result<bool> IsEmptyFolder(const std::string& path) override;
  Result<ReplacementTarget> ResolveReplacement(const std::string& target) override;
  void SyncFolder(const std::string& folder) override;
  int RemoveOnInterrupt(const std::string& path) override;
  void ForgetOnInterrupt(int registration) override;
  Status CreateFoldersBelow(const std::string& folder, const std::string& relative) override;
  Result<std::unique_ptr<WritableFile>> ReplaceFileBelow(const std::string& folder,
                                                         const std::string& relative,
                                                         WriteMode mode) override;
  Result<std::unique_ptr<FileLock>> LockForChange(const std::string& path) override;
  bool IsStandardOutput(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Result<std::vector<std::string>> ListFolder(const std::string& path) override;

  // For the files this file system hands out: whether their `call` on
  // `path` fails now (counting it), and how many of `size` bytes written
  // at `position` the device still takes.
  bool Fails(FaultyCall call, const std::string& path);
  size_t Room(size_t size, uint64_t position);
  // The size `path` reports (MisreportSize); none for its own.
  std::optional<uint64_t> ReportedSize(const std::string& path);
  // How many of `size` bytes from `offset` of `path` can be read.
  size_t Readable(const std::string& path, uint64_t offset, size_t size);

 private:
  struct Rule {
    FaultyCall call;
    int n;  // 0: every matching call
    std::string pathPart;
    int seen = 0;
  };

  Result<std::unique_ptr<WritableFile>> Wrap(Result<std::unique_ptr<WritableFile>> file,
                                             const std::string& path);

  FileSystem& base_;
  std::mutex mutex_;
  std::vector<Rule> rules_;
  struct Hook {
    FaultyCall call;
    std::string pathPart;
    std::function<void()> run;
  };
  std::vector<Hook> hooks_;
  bool limited_ = false;
  uint64_t room_ = 0;
  bool sizeLimited_ = false;
  uint64_t sizeLimit_ = 0;
  std::vector<std::pair<std::string, uint64_t>> shortened_;    // path part, bytes
  std::vector<std::pair<std::string, uint64_t>> readLimits_;   // path part, bytes
  std::vector<std::pair<std::string, uint64_t>> misreported_;  // path part, size
  std::atomic<bool> fired_{false};
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FAULT_INJECTING_FILE_SYSTEM_H_
