/*
 * Stands in front of another file system and makes chosen calls fail, so that tests can reach
 * error paths. The setters store rules matched by a part of the path; the creating, renaming and
 * opening calls consult them and otherwise forward to base_. Opened files are wrapped and keep a
 * reference to this object, asking Fails, Readable and Room again at each read or write, so it
 * must outlive them. The rules, counters and fired_ are shared by all threads under mutex_; adding
 * a failure rule clears fired_, and a rule that takes effect sets it.
 */
#include "platform/fault_injecting_file_system.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <utility>

#include "platform/platform.h"

namespace morvane {

namespace {

// The status of a call that a Fail rule refuses; running out of room gives NoSpace instead.
Status Injected(const std::string& path) { return Status::IoError(path + ": injected failure"); }

// Ends the data early without telling: with 100 bytes delivered, a read of 20 at 90 yields 10 and
// one at 100 yields 0, while Size still gives the base's size and ReadFailed stays as the base has
// it. A reader can notice the loss only by the missing bytes.
class ShortRandomAccessFile : public RandomAccessFile {
 public:
  ShortRandomAccessFile(std::unique_ptr<RandomAccessFile> base, uint64_t delivered)
      : base_(std::move(base)), delivered_(delivered) {}

  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    if (offset >= delivered_) return 0;
    return base_->ReadAt(offset, destination,
                         static_cast<size_t>(std::min<uint64_t>(size, delivered_ - offset)));
  }

  Result<uint64_t> Size() const override { return base_->Size(); }
  bool ReadFailed() const override { return base_->ReadFailed(); }

 private:
  std::unique_ptr<RandomAccessFile> base_;
  uint64_t delivered_;
};

// A file opened for reading whose reads fail as the file system's rules
// say: a failed read delivers what lay before the failure and then
// nothing, and the file tells that a read failed.
class FaultyRandomAccessFile : public RandomAccessFile {
 public:
  FaultyRandomAccessFile(std::unique_ptr<RandomAccessFile> base, FaultInjectingFileSystem& files,
                         std::string path, std::optional<uint64_t> reportedSize)
      : base_(std::move(base)),
        files_(files),
        path_(std::move(path)),
        reportedSize_(reportedSize) {}

  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    if (files_.Fails(FaultyCall::kRead, path_)) {
      failed_ = true;
      return 0;
    }
    size_t readable = files_.Readable(path_, offset, size);
    size_t read = base_->ReadAt(offset, destination, readable);
    // Only a read cut by the limit counts as failed. With a limit of 100, a read of 20 at 90 gets
    // 10 of 10 readable bytes and fails; if the file itself ends at 95 it gets 5, which is an
    // ordinary end of file.
    if (readable < size && read == readable) failed_ = true;
    return read;
  }

  Result<uint64_t> Size() const override {
    if (reportedSize_) return *reportedSize_;
    return base_->Size();
  }
  bool ReadFailed() const override { return failed_.load() || base_->ReadFailed(); }

 private:
  std::unique_ptr<RandomAccessFile> base_;
  FaultInjectingFileSystem& files_;
  std::string path_;
  std::optional<uint64_t> reportedSize_;  // none: the file's own
  // Mutable because ReadAt is const, atomic because reads may come from several threads. Once set
  // it stays set.
  mutable std::atomic<bool> failed_{false};
};

// Passes writes on until one fails by rule, by lack of room or in the base. Failed keeps that
// status, and later calls return it before they ask Fails, so they do not advance a rule's count.
class FaultyWritableFile : public WritableFile {
 public:
  FaultyWritableFile(std::unique_ptr<WritableFile> base, FaultInjectingFileSystem& files,
                     std::string path)
      : base_(std::move(base)), files_(files), path_(std::move(path)) {}
  ~FaultyWritableFile() override { Close().IgnoreError(); }

  Status Write(const void* source, size_t size) override {
    if (!failure_.ok()) return failure_;
    if (files_.Fails(FaultyCall::kWrite, path_)) return Failed(Injected(path_));
    // What fits is still written, as on a real full device: with 2 bytes of room left, a write of
    // 5 leaves 2 in the base and then returns NoSpace.
    size_t room = files_.Room(size, base_->Position());
    Status written = base_->Write(source, room);
    if (!written.ok()) return Failed(written);
    if (room < size) return Failed(Status::NoSpace(path_ + ": the device is full"));
    return Status::Ok();
  }

  Status Seek(uint64_t position) override {
    return failure_.ok() ? base_->Seek(position) : failure_;
  }
  uint64_t Position() override { return base_->Position(); }

  Status Flush() override {
    if (!failure_.ok()) return failure_;
    if (files_.Fails(FaultyCall::kFlush, path_)) return Failed(Injected(path_));
    return base_->Flush();
  }

  Status Sync() override {
    if (!failure_.ok()) return failure_;
    if (files_.Fails(FaultyCall::kSync, path_)) return Failed(Injected(path_));
    return base_->Sync();
  }

  Status Close() override {
    if (closed_) return failure_;
    closed_ = true;
    // The base is closed even after a failure, so that its file is released; the remembered
    // failure takes precedence over the result of closing.
    Status closed = base_->Close();
    return failure_.ok() ? closed : failure_;
  }

  void StartWriteback() override { base_->StartWriteback(); }

 private:
  Status Failed(Status failure) {
    failure_ = failure;
    return failure;
  }

  std::unique_ptr<WritableFile> base_;
  FaultInjectingFileSystem& files_;
  std::string path_;
  Status failure_;  // the first failure, returned from then on
  bool closed_ = false;
};

}  // namespace

FaultInjectingFileSystem::FaultInjectingFileSystem(FileSystem& base) : base_(base) {}

FaultInjectingFileSystem::~FaultInjectingFileSystem() = default;

// With n = 0 each matching call fails, otherwise only the n-th one counted since the rule was
// added. An empty pathPart matches every path.
void FaultInjectingFileSystem::Fail(FaultyCall call, int n, const std::string& pathPart) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{call, n, pathPart});
  fired_ = false;
}

// The budget is shared by all files written through this object and counts from now on; a further
// call replaces it.
void FaultInjectingFileSystem::FillAfter(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  limited_ = true;
  room_ = bytes;
  fired_ = false;
}

// The hook runs on the calling thread at each matching call, before the rules decide whether that
// call fails.
void FaultInjectingFileSystem::CallBefore(FaultyCall call, const std::string& pathPart,
                                          std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hooks_.push_back({call, pathPart, std::move(hook)});
}

bool FaultInjectingFileSystem::Fails(FaultyCall call, const std::string& path) {
  // The hooks are copied out and run unlocked, since mutex_ is not recursive: a hook may itself
  // use this object, for instance to add a rule, which then already applies to the call in
  // progress.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Hook& hook : hooks_) {
      if (hook.call == call && path.find(hook.pathPart) != std::string::npos) {
        due.push_back(hook.run);
      }
    }
  }
  // Outside the lock: a hook may hold its thread for long.
  for (const std::function<void()>& run : due) run();
  std::lock_guard<std::mutex> lock(mutex_);
  bool fails = false;
  for (Rule& rule : rules_) {
    if (rule.call != call || path.find(rule.pathPart) == std::string::npos) continue;
    // Every matching rule counts the call, even when an earlier one already fails it. With n = 2
    // the first call passes, the second fails and the third passes again.
    ++rule.seen;
    if (rule.n == 0 || rule.seen == rule.n) fails = true;
  }
  if (fails) fired_ = true;
  return fails;
}

// Affects files opened from now on, because the limit is fixed when OpenForReading wraps the file.
// FailReadsAfter, in contrast, also reaches files already open and makes them report a failed
// read.
void FaultInjectingFileSystem::ShortenReads(const std::string& pathPart, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  shortened_.emplace_back(pathPart, bytes);
  fired_ = false;
}

void FaultInjectingFileSystem::FailReadsAfter(const std::string& pathPart, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  readLimits_.emplace_back(pathPart, bytes);
  fired_ = false;
}

size_t FaultInjectingFileSystem::Readable(const std::string& path, uint64_t offset, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t readable = size;
  for (const auto& limit : readLimits_) {
    if (path.find(limit.first) == std::string::npos) continue;
    // The tightest matching limit wins. The comparison keeps the unsigned difference from wrapping
    // when the read starts at or behind the limit.
    readable = std::min<uint64_t>(readable, limit.second > offset ? limit.second - offset : 0);
  }
  if (readable < size) fired_ = true;
  return static_cast<size_t>(readable);
}

void FaultInjectingFileSystem::MisreportSize(const std::string& pathPart, uint64_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  misreported_.emplace_back(pathPart, size);
  fired_ = false;
}

// The first matching rule in the order of adding wins. fired_ is set by the lookup itself, so
// opening a matching file is enough, whether or not its size is asked for.
std::optional<uint64_t> FaultInjectingFileSystem::ReportedSize(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& misreported : misreported_) {
    if (path.find(misreported.first) != std::string::npos) {
      fired_ = true;
      return misreported.second;
    }
  }
  return std::nullopt;
}

void FaultInjectingFileSystem::LimitFileSize(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  sizeLimited_ = true;
  sizeLimit_ = bytes;
  fired_ = false;
}

// Grants the part of a write that both limits allow. The size limit depends on the position in the
// one file, the device limit on what all files have used. With a size limit of 100, position 90
// and room_ 4, a write of 20 is granted 4 and room_ drops to 0.
size_t FaultInjectingFileSystem::Room(size_t size, uint64_t position) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t taken = size;
  if (sizeLimited_)
    taken = std::min<uint64_t>(taken, sizeLimit_ > position ? sizeLimit_ - position : 0);
  if (limited_) taken = std::min<uint64_t>(taken, room_);
  // Charged last, when taken is final, so that bytes cut by the size limit use up no room. Writing
  // over old bytes is charged as well.
  if (limited_) room_ -= taken;
  if (taken < size) fired_ = true;
  return static_cast<size_t>(taken);
}

Result<std::unique_ptr<WritableFile>> FaultInjectingFileSystem::Wrap(
    Result<std::unique_ptr<WritableFile>> file, const std::string& path) {
  if (!file.ok()) return file;
  std::unique_ptr<WritableFile> wrapped(
      new (std::nothrow) FaultyWritableFile(std::move(file).value(), *this, path));
  if (wrapped == nullptr) return Status::OutOfMemory();
  return wrapped;
}

Result<std::unique_ptr<RandomAccessFile>> FaultInjectingFileSystem::OpenForReading(
    const std::string& path) {
  Result<std::unique_ptr<RandomAccessFile>> opened = base_.OpenForReading(path);
  if (!opened.ok()) return opened;
  std::unique_ptr<RandomAccessFile> file = std::move(opened).value();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& shortened : shortened_) {
      if (path.find(shortened.first) == std::string::npos) continue;
      fired_ = true;
      file.reset(new (std::nothrow) ShortRandomAccessFile(std::move(file), shortened.second));
      if (file == nullptr) return Status::OutOfMemory();
      break;
    }
  }
  std::unique_ptr<RandomAccessFile> faulty(
      new (std::nothrow) FaultyRandomAccessFile(std::move(file), *this, path, ReportedSize(path)));
  if (faulty == nullptr) return Status::OutOfMemory();
  return faulty;
}

Result<std::unique_ptr<WritableFile>> FaultInjectingFileSystem::CreateWritable(
    const std::string& path, WriteMode mode) {
  // Asked before the base is called, so an injected failure leaves the disk untouched: no file is
  // made and none is emptied.
  if (Fails(FaultyCall::kCreate, path)) return Injected(path);
  return Wrap(base_.CreateWritable(path, mode), path);
}

Result<std::unique_ptr<WritableFile>> FaultInjectingFileSystem::CreateExclusive(
    const std::string& path, WriteMode mode) {
  if (Fails(FaultyCall::kCreate, path)) return Injected(path);
  return Wrap(base_.CreateExclusive(path, mode), path);
}

Status FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  // Rules are matched against the new name; a part found only in `from` does not fail the rename.
  if (Fails(FaultyCall::kRename, to)) return Injected(to);
  return base_.Rename(from, to);
}

Status FaultInjectingFileSystem::RemoveFile(const std::string& path) {
  return base_.RemoveFile(path);
}

Status FaultInjectingFileSystem::CreateFolder(const std::string& path) {
  if (Fails(FaultyCall::kCreateFolder, path)) return Injected(path);
  return base_.CreateFolder(path);
}

Result<FileInfo> FaultInjectingFileSystem::Describe(const std::string& path) {
  Result<FileInfo> info = base_.Describe(path);
  // Only regular files get a false size; folders and failed lookups pass unchanged.
  if (!info.ok() || info.value().kind != FileKind::kRegular) return info;
  std::optional<uint64_t> reported = ReportedSize(path);
  if (reported) info.value().size = *reported;
  return info;
}

std::string FaultInjectingFileSystem::CurrentFolder() { return base_.CurrentFolder(); }

Result<bool> FaultInjectingFileSystem::IsEmptyFolder(const std::string& path) {
  return base_.IsEmptyFolder(path);
}

Result<ReplacementTarget> FaultInjectingFileSystem::ResolveReplacement(const std::string& target) {
  return base_.ResolveReplacement(target);
}

void FaultInjectingFileSystem::SyncFolder(const std::string& folder) { base_.SyncFolder(folder); }

int FaultInjectingFileSystem::RemoveOnInterrupt(const std::string& path) {
  return base_.RemoveOnInterrupt(path);
}

void FaultInjectingFileSystem::ForgetOnInterrupt(int registration) {
  base_.ForgetOnInterrupt(registration);
}

Status FaultInjectingFileSystem::CreateFoldersBelow(const std::string& folder,
                                                    const std::string& relative) {
  // The rules see the joined path, while the base still gets both parts. The call counts once,
  // however many folders it makes.
  std::string path = PathInFolder(folder, relative);
  if (Fails(FaultyCall::kCreateFolder, path)) return Injected(path);
  return base_.CreateFoldersBelow(folder, relative);
}

Result<std::unique_ptr<WritableFile>> FaultInjectingFileSystem::ReplaceFileBelow(
    const std::string& folder, const std::string& relative, WriteMode mode) {
  std::string path = PathInFolder(folder, relative);
  if (Fails(FaultyCall::kCreate, path)) return Injected(path);
  return Wrap(base_.ReplaceFileBelow(folder, relative, mode), path);
}

Result<std::unique_ptr<FileLock>> FaultInjectingFileSystem::LockForChange(const std::string& path) {
  return base_.LockForChange(path);
}

bool FaultInjectingFileSystem::IsStandardOutput(const std::string& path) {
  return base_.IsStandardOutput(path);
}

// Counted as a creation of a folder, which a test fails to stage a folder
// where nothing may be made.
Status FaultInjectingFileSystem::CreatePrivateFolder(const std::string& path) {
  if (Fails(FaultyCall::kCreateFolder, path)) return Injected(path);
  return base_.CreatePrivateFolder(path);
}

// Removing and listing consult no rule, so a test can fail every creation and write and still have
// these calls reach the base.
Status FaultInjectingFileSystem::RemoveFolder(const std::string& path) {
  return base_.RemoveFolder(path);
}

Result<std::vector<std::string>> FaultInjectingFileSystem::ListFolder(const std::string& path) {
  return base_.ListFolder(path);
}

}  // namespace morvane
