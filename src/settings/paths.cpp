#include "settings/paths.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace morvane {

namespace {

// The first separator of `path` at or after `start`; npos when none.
size_t FindSeparator(const std::string& path, size_t start) {
  for (size_t i = start; i < path.size(); ++i) {
    if (IsPathSeparator(path[i])) return i;
  }
  return std::string::npos;
}

}  // namespace

// The root (a leading separator, a drive, a share) exists or cannot be made.
bool CreateOutputDirectories(FileSystem& files, const char* outputPath) {
  std::string path = outputPath;
  size_t start = PathRootLength(path);
  bool made = false;  // the folder named last
  while (start < path.size()) {
    size_t cut = FindSeparator(path, start);
    if (cut == std::string::npos) return files.CreateFolder(path).ok();
    made = files.CreateFolder(path.substr(0, cut)).ok();
    start = cut + 1;
  }
  return made;
}

namespace {

// True when `text` holds `length` dots followed by a separator or its end.
bool IsDotComponent(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '.') return false;
  }
  return IsPathSeparator(text[length]) || text[length] == '\0';
}

// Removes the last component of `result`, which ends with a separator; the
// root (a drive, a share) is never left.
void StepUp(std::string* result) {
  size_t root = PathRootLength(*result);
  if (result->size() <= std::max<size_t>(root, 1)) return;
  size_t previous = result->size() - 1;
  while (previous > root && !IsPathSeparator((*result)[previous - 1])) --previous;
  result->resize(previous);
}

}  // namespace

std::string ResolvePath(const char* inputPath, const std::string& base) {
  std::string result;
  const char* rest = inputPath;
  if (IsAbsolutePath(inputPath)) {
    if (strlen(inputPath) >= kMaxPathLength) return std::string();
    result = inputPath;
    rest = "";
  } else {
    if (base.size() >= kMaxPathLength) return std::string();
    result = base;
    if (result.empty() || !IsPathSeparator(result.back())) result += kPathSeparator;
  }
  while (*rest != '\0') {
    if (IsDotComponent(rest, 1)) {
      rest += IsPathSeparator(rest[1]) ? 2 : 1;
    } else if (IsDotComponent(rest, 2)) {
      StepUp(&result);
      rest += IsPathSeparator(rest[2]) ? 3 : 2;
    } else {
      // Copied up to and including its separator, which is written as ours.
      bool separator;
      do {
        if (result.size() >= kMaxPathLength) return std::string();
        separator = IsPathSeparator(*rest);
        result += separator ? kPathSeparator : *rest;
        ++rest;
      } while (!separator && *rest != '\0');
    }
  }
  if (result.size() > std::max<size_t>(PathRootLength(result), 1) &&
      IsPathSeparator(result.back())) {
    result.pop_back();
  }
  return result;
}

std::string FoldersOf(const std::string& name) {
  std::string path = NativePath(name);
  size_t last = path.rfind(kPathSeparator);
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

Status CreateFoldersLeadingTo(FileSystem& files, const std::string& folder,
                              const std::string& name) {
  std::string folders = FoldersOf(name);
  if (folders.empty()) return Status::Ok();
  return files.CreateFoldersBelow(folder, folders);
}

Status FormatPath(std::string* path, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  path->clear();
  if (length > 0) {
    path->resize(static_cast<size_t>(length) + 1);
    vsnprintf(&(*path)[0], path->size(), format, again);
    path->resize(static_cast<size_t>(length));
  }
  va_end(again);
  if (path->size() <= kMaxPathLength) return Status::Ok();
  return Status::Invalid("a path longer than the system takes");
}

void ReportPathTooLong(Reporter& reporter, const std::string& path) {
  // The start of the path tells which one it is; thousands of bytes more
  // would bury the message. A character is never cut.
  size_t shown = std::min(path.size(), kShownPathBytes);
  while (shown < path.size() && shown > 0 && (static_cast<uint8_t>(path[shown]) & 0xC0) == 0x80) {
    --shown;
  }
  reporter.LeftOut("Path \"%.*s\" is longer than %zu characters!\n", static_cast<int>(shown),
                   path.c_str(), kMaxPathLength);
}

std::string MapRecordPath(const std::string& mapFolder, const char* mapPath) {
  return PathInFolder(mapFolder, NativePath(mapPath));
}

}  // namespace morvane
