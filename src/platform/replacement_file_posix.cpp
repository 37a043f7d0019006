#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file_posix.h"
#include "platform/interrupt_removal.h"
#include "platform/platform.h"
#include "platform/replacement_file.h"
#include "platform/replacement_name.h"

namespace morvane {

// The system would keep the pages of a large new file in memory until the
// fsync of Commit, which would then write them all while the user waits.
// A helper thread writes out what has been written so far, again and
// again while the file grows, so that Commit finds little left to do.
class ReplacementFile::Writeback {
 public:
  explicit Writeback(int descriptor) : descriptor_(descriptor), thread_([this] { Run(); }) {}
  ~Writeback() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  // Short enough that the last piece, which Commit writes, is small.
  static constexpr std::chrono::milliseconds kInterval{20};

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kInterval, [this] { return stop_; })) {
      lock.unlock();
      // Only this thread waits for the disk; the writer goes on meanwhile.
      fdatasync(descriptor_);
      lock.lock();
    }
  }

  int descriptor_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

namespace {

// Chains of links longer than this are loops, as for the system's own
// path lookup.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxAttempts = 100;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

bool IsOtherThanRegularFile(const struct stat& status) { return !S_ISREG(status.st_mode); }

bool IsOtherThanRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && IsOtherThanRegularFile(status);
}

bool IsFile(const std::string& path, const struct stat& file) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && status.st_dev == file.st_dev &&
         status.st_ino == file.st_ino;
}

// Makes the rename itself durable; a folder that cannot be synced changes
// nothing about the file, so failures are not reported.
void SyncFolder(const std::string& folder) {
  int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Open(const char* target, const char* mode) {
  Abandon();
  // The system resolves the target first: the links of a process's open
  // files have no path as their text (/proc/self/fd/63 reads "pipe:[4026]"
  // for a pipe, "/tmp/x (deleted)" for a removed file), and only the system
  // can say what they lead to.
  struct stat existing;
  bool exists = stat(target, &existing) == 0;
  if (exists && IsOtherThanRegularFile(existing)) return file_.Open(target, mode);
  std::string real = target;
  if (!FollowLinks(&real)) return false;
  // An existing file that its links' texts do not lead back to has no name
  // to rename over: it is written in place, as fopen would.
  if (exists ? !IsFile(real, existing) : IsOtherThanRegularFile(real)) {
    return file_.Open(target, mode);
  }
  target_ = AbsolutePath(real);
  std::string folder = FolderOf(target_);
  std::string name = target_.substr(folder.size());
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string candidate = TemporaryName(folder, name);
    // Registered before it exists, so that no interrupt falls between its
    // creation and its registration.
    int registration = RemoveOnInterrupt(candidate.c_str());
    // Mode 0666 less the umask, as fopen creates files.
    int descriptor = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      ForgetOnInterrupt(registration);
      if (errno == EEXIST) continue;
      return false;
    }
    std::unique_ptr<WritableFile> file = WritableFileFromDescriptor(
        descriptor, std::string(mode) == "w" ? WriteMode::kText : WriteMode::kBinary);
    if (!file) {
      unlink(candidate.c_str());
      ForgetOnInterrupt(registration);
      return false;
    }
    file_.Adopt(std::move(file));
    temporary_ = candidate;
    registration_ = registration;
    writeback_ = std::make_unique<Writeback>(descriptor);
    return true;
  }
  return false;
}

bool ReplacementFile::Commit() {
  if (!file_.is_open()) return false;
  writeback_.reset();
  if (temporary_.empty()) return file_.Close();
  bool written = file_.Sync();
  written = file_.Close() && written;
  if (!written || rename(temporary_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temporary_.clear();
  ForgetOnInterrupt(registration_);
  registration_ = -1;
  SyncFolder(FolderOf(target_));
  return true;
}

void ReplacementFile::Abandon() {
  writeback_.reset();
  file_.Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  ForgetOnInterrupt(registration_);
  registration_ = -1;
}

}  // namespace morvane
