#include "settings/paths.h"

#include <cstring>

#include "platform/platform.h"

namespace morvane {

void CreateOutputDirectories(const char* outputPath) {
  std::string path = outputPath;
  size_t start = (!path.empty() && path[0] == kPathSeparator) ? 1 : 0;
  while (start < path.size()) {
    size_t cut = path.find(kPathSeparator, start);
    if (cut == std::string::npos) {
      MakeDirectory(path.c_str());
      return;
    }
    MakeDirectory(path.substr(0, cut).c_str());
    start = cut + 1;
  }
}

namespace {

// True when `text` holds `length` dots followed by a separator or its end.
bool IsDotComponent(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '.') return false;
  }
  return text[length] == kPathSeparator || text[length] == '\0';
}

// Removes the last component of `result`, which ends with a separator; the
// root itself is never left.
void StepUp(std::string* result) {
  if (result->size() <= 1) return;
  size_t previous = result->rfind(kPathSeparator, result->size() - 2);
  result->resize(previous == std::string::npos ? 0 : previous + 1);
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
    if (result.empty() || result.back() != kPathSeparator) result += kPathSeparator;
  }
  while (*rest != '\0') {
    if (IsDotComponent(rest, 1)) {
      rest += (rest[1] == kPathSeparator) ? 2 : 1;
    } else if (IsDotComponent(rest, 2)) {
      StepUp(&result);
      rest += (rest[2] == kPathSeparator) ? 3 : 2;
    } else {
      do {
        if (result.size() >= kMaxPathLength) return std::string();
        result += *rest;
      } while (*rest++ != kPathSeparator && *rest != '\0');
    }
  }
  if (result.size() > 1 && result.back() == kPathSeparator) result.pop_back();
  return result;
}

}  // namespace morvane
