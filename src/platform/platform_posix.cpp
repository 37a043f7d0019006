#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

namespace morvane {

bool IsPathSeparator(char c) { return c == kPathSeparator; }

bool IsAbsolutePath(const char* path) { return path[0] == kPathSeparator; }

size_t PathRootLength(const std::string& path) {
  return !path.empty() && path[0] == kPathSeparator ? 1 : 0;
}

std::string HoldableFileName(const std::string& component) { return component; }

std::string FileNameKey(const std::string& name) { return name; }

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string PathInFolder(const std::string& folder, const std::string& path) {
  if (folder.empty() || IsAbsolutePath(path.c_str())) return path;
  if (folder.back() == kPathSeparator) return folder + path;
  return folder + kPathSeparator + path;
}

bool MakeDirectory(const char* path) { return mkdir(path, 0777) == 0; }

std::string NativePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = kPathSeparator;
  }
  return path;
}

bool IsDirectory(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

uint64_t RegularFileSize(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<uint64_t>(status.st_size);
}

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kError ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool GetFileIdentity(const char* path, FileIdentity* identity) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  identity->device = static_cast<uint64_t>(status.st_dev);
  identity->inode = static_cast<uint64_t>(status.st_ino);
  return true;
}

}  // namespace morvane
