#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/file_posix.h"
#include "platform/interrupt_removal.h"
#include "platform/platform.h"
#include "platform/replacement_name.h"
#include "platform/system_file_system.h"

namespace morvane {

namespace {

// Chains of links longer than this are loops, as for the system's own
// path lookup.
constexpr int kMaxLinkHops = 40;

// What went wrong with `path`, from errno.
Status Failure(const std::string& path) {
  int error = errno;
  std::string message = path + ": " + strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(message);
    case EEXIST:
      return Status::Exists(message);
    case ENOSPC:
    case EDQUOT:
      return Status::NoSpace(message);
    case EACCES:
    case EPERM:
    case EROFS:
      return Status::AccessDenied(message);
    default:
      return Status::IoError(message);
  }
}

Result<std::unique_ptr<WritableFile>> Writable(int fd, WriteMode mode) {
  std::unique_ptr<WritableFile> file = WritableFileFromDescriptor(fd, mode);
  if (file == nullptr) return Status::OutOfMemory();
  return file;
}

// The path of the file that `path` leads to through symbolic links; false
// for a loop of links. A link that leads nowhere yet ends the chain: its
// text names the file that writing through it would create.
bool FollowLinks(std::string* path) {
  std::vector<char> buffer(4096);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    ssize_t length = readlink(path->c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<size_t>(length) >= buffer.size()) return true;
    std::string link(buffer.data(), static_cast<size_t>(length));
    *path = IsAbsolutePath(link.c_str()) ? link : FolderOf(*path) + link;
  }
  return false;
}

bool IsOtherThanRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool IsFile(const std::string& path, const struct stat& file) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && status.st_dev == file.st_dev &&
         status.st_ino == file.st_ino;
}

// Owns an open descriptor of a folder.
class FolderDescriptor {
 public:
  explicit FolderDescriptor(int fd = -1) : fd_(fd) {}
  ~FolderDescriptor() { Reset(-1); }
  FolderDescriptor(const FolderDescriptor&) = delete;
  FolderDescriptor& operator=(const FolderDescriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Steps from the open folder `at` into its folder `name`, which must be a
// folder and no link (made first when `create`).
Status EnterFolder(FolderDescriptor* at, const std::string& name, bool create,
                   const std::string& path) {
  if (create && mkdirat(at->get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    return Failure(path);
  }
  int fd = openat(at->get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      struct stat status;
      if (fstatat(at->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(status.st_mode)) {
        return Status::Link(path + ": a link, not a folder of its own");
      }
      return Status::Invalid(path + ": not a folder");
    }
    return Failure(path);
  }
  at->Reset(fd);
  return Status::Ok();
}

// Opens `folder` and then the first `count` of `components` below it.
Status OpenFoldersBelow(const std::string& folder, const std::vector<std::string>& components,
                        size_t count, bool create, FolderDescriptor* at) {
  at->Reset(open(folder.empty() ? "." : folder.c_str(), kFolderFlags));
  if (at->get() < 0) return Failure(folder);
  std::string path = folder;
  for (size_t i = 0; i < count; ++i) {
    path = PathInFolder(path, components[i]);
    Status entered = EnterFolder(at, components[i], create, path);
    if (!entered.ok()) return entered;
  }
  return Status::Ok();
}

// A lock of the whole file (flock), held by its open descriptor until
// the object goes: the file renamed over it keeps its inode held, so a
// run that still opens it finds the lock taken until this run is done.
class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { close(fd_); }

 private:
  int fd_;
};

// A file that changes its name again on every look is given up on after
// this many.
constexpr int kLockAttempts = 8;

class PosixFileSystem : public FileSystem {
 public:
  // Opened without waiting: a FIFO opened for reading would otherwise wait
  // for a writer, forever when none comes. What is opened is looked at
  // through its descriptor, so that nothing put in its place between a
  // look at the name and the open slips through; reads wait again after.
  Result<std::unique_ptr<RandomAccessFile>> OpenForReading(const std::string& path) override {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure(path);
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      return Status::Invalid(path + ": not a regular file");
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      Status failed = Failure(path);
      close(fd);
      return failed;
    }
    std::unique_ptr<RandomAccessFile> file = RandomAccessFileFromDescriptor(fd);
    if (file == nullptr) return Status::OutOfMemory();
    return file;
  }

  // Mode 0666 less the umask, as fopen creates files.
  Result<std::unique_ptr<WritableFile>> CreateWritable(const std::string& path,
                                                       WriteMode mode) override {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Failure(path);
    return Writable(fd, mode);
  }

  Result<std::unique_ptr<WritableFile>> CreateExclusive(const std::string& path,
                                                        WriteMode mode) override {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Failure(path);
    return Writable(fd, mode);
  }

  Status Rename(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str()) == 0 ? Status::Ok() : Failure(to);
  }

  Status RemoveFile(const std::string& path) override {
    return unlink(path.c_str()) == 0 ? Status::Ok() : Failure(path);
  }

  Status CreateFolder(const std::string& path) override {
    return mkdir(path.c_str(), 0777) == 0 ? Status::Ok() : Failure(path);
  }

  Result<FileInfo> Describe(const std::string& path) override {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return Failure(path);
    FileInfo info;
    info.kind = S_ISREG(status.st_mode)   ? FileKind::kRegular
                : S_ISDIR(status.st_mode) ? FileKind::kFolder
                                          : FileKind::kOther;
    info.size = static_cast<uint64_t>(status.st_size);
    info.identity.device = static_cast<uint64_t>(status.st_dev);
    info.identity.inode = static_cast<uint64_t>(status.st_ino);
    info.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                    static_cast<int64_t>(status.st_mtim.tv_nsec);
    return info;
  }

  std::string CurrentFolder() override {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
      buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
  }

  Result<bool> IsEmptyFolder(const std::string& path) override {
    Result<FileInfo> info = Describe(path);
    if (!info.ok()) return info.status();
    if (info.value().kind != FileKind::kFolder) return Status::Invalid(path + ": not a folder");
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return Failure(path);
    bool empty = true;
    errno = 0;
    while (dirent* entry = readdir(folder)) {
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
        empty = false;
        break;
      }
    }
    Status read = errno == 0 ? Status::Ok() : Failure(path);
    closedir(folder);
    if (!read.ok()) return read;
    return empty;
  }

  // The system resolves the target first: the links of a process's open
  // files have no path as their text (/proc/self/fd/63 reads "pipe:[4026]"
  // for a pipe, "/tmp/x (deleted)" for a removed file), and only the
  // system can say what they lead to.
  Result<ReplacementTarget> ResolveReplacement(const std::string& target) override {
    ReplacementTarget where;
    struct stat existing;
    bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
      where.inPlace = true;
      return where;
    }
    std::string real = target;
    if (!FollowLinks(&real)) return Status::IoError(target + ": a loop of links");
    // An existing file that its links' texts do not lead back to has no
    // name to rename over: it is written in place, as fopen would.
    if (exists ? !IsFile(real, existing) : IsOtherThanRegularFile(real)) {
      where.inPlace = true;
      return where;
    }
    where.path = AbsolutePath(real, CurrentFolder());
    return where;
  }

  void SyncFolder(const std::string& folder) override {
    int fd = open(folder.empty() ? "." : folder.c_str(), kFolderFlags);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
  }

  int RemoveOnInterrupt(const std::string& path) override {
    return morvane::RemoveOnInterrupt(path.c_str());
  }

  void ForgetOnInterrupt(int registration) override { morvane::ForgetOnInterrupt(registration); }

  Status CreateFoldersBelow(const std::string& folder, const std::string& relative) override {
    std::vector<std::string> components;
    Status split = SplitBelow(relative, &components);
    if (!split.ok()) return split;
    FolderDescriptor at;
    return OpenFoldersBelow(folder, components, components.size(), true, &at);
  }

  Result<std::unique_ptr<WritableFile>> ReplaceFileBelow(const std::string& folder,
                                                         const std::string& relative,
                                                         WriteMode mode) override {
    std::vector<std::string> components;
    Status split = SplitBelow(relative, &components);
    if (!split.ok()) return split;
    if (components.empty()) return Status::Invalid(relative + ": names no file");
    FolderDescriptor at;
    Status opened = OpenFoldersBelow(folder, components, components.size() - 1, false, &at);
    if (!opened.ok()) return opened;
    const std::string& name = components.back();
    std::string path = PathInFolder(folder, relative);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // Mostly nothing stands there yet (a fresh extraction): the file is
    // created in one look-up of its name, and only what stands in its way
    // is removed first.
    int fd = openat(at.get(), name.c_str(), kFlags, 0666);
    if (fd >= 0) return Writable(fd, mode);
    if (unlinkat(at.get(), name.c_str(), 0) != 0 && errno != ENOENT) return Failure(path);
    fd = openat(at.get(), name.c_str(), kFlags, 0666);
    if (fd < 0) return Failure(path);
    return Writable(fd, mode);
  }

  Result<std::unique_ptr<FileLock>> LockForChange(const std::string& path) override {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return Failure(path);
      struct stat held;
      if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        close(fd);
        return Status::Invalid(path + ": not a regular file");
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Status failed =
            errno == EWOULDBLOCK ? Status::Locked(path + ": locked by another run") : Failure(path);
        close(fd);
        return failed;
      }
      // The lock is on the file opened. A run that renamed its result over
      // the name since has released the lock of the file it replaced: the
      // name's file is then locked anew.
      if (IsFile(path, held)) {
        std::unique_ptr<FileLock> lock(new (std::nothrow) PosixFileLock(fd));
        if (lock == nullptr) {
          close(fd);
          return Status::OutOfMemory();
        }
        return lock;
      }
      close(fd);
    }
    return Status::Locked(path + ": replaced again and again");
  }

  // Made 0700 at once, whatever the umask lets through, so that no moment
  // passes in which others may enter it.
  Status CreatePrivateFolder(const std::string& path) override {
    return mkdir(path.c_str(), 0700) == 0 ? Status::Ok() : Failure(path);
  }

  Status RemoveFolder(const std::string& path) override {
    return rmdir(path.c_str()) == 0 ? Status::Ok() : Failure(path);
  }

  Result<std::vector<std::string>> ListFolder(const std::string& path) override {
    DIR* folder = opendir(path.empty() ? "." : path.c_str());
    if (folder == nullptr) return Failure(path);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    bool failed = errno != 0;
    closedir(folder);
    if (failed) return Failure(path);
    return names;
  }

  bool IsStandardOutput(const std::string& path) override {
    struct stat output;
    struct stat named;
    return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 &&
           output.st_dev == named.st_dev && output.st_ino == named.st_ino;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace morvane
