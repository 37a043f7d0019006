#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/wide_text_windows.h"

namespace morvane {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// "\x", "/x" (the root of the current drive), "C:\x" and "C:x" (a drive),
// and "\\server\share" all name a place that the current directory does
// not change.
bool IsAbsolutePath(const char* path) {
  if (IsPathSeparator(path[0])) return true;
  return path[0] != '\0' && path[1] == ':';
}

size_t PathRootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
  }
  if (path.empty() || !IsPathSeparator(path[0])) return 0;
  if (path.size() < 2 || !IsPathSeparator(path[1])) return 1;
  // "\\server\share\", "\\?\C:\" and "\\.\device\": two components
  // after the double separator belong to the root.
  size_t at = 2;
  for (int component = 0; component < 2 && at < path.size(); ++component) {
    while (at < path.size() && !IsPathSeparator(path[at])) ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

namespace {

bool IsForbiddenCharacter(char c) {
  return static_cast<unsigned char>(c) < 32 || strchr(":*?\"<>|", c) != nullptr;
}

bool IsTrailingTrimmed(char c) { return c == '.' || c == ' '; }

// Windows takes a name as a device when its part before the first dot,
// blanks at its end left out, is one of these names in any case.
bool IsDeviceName(const std::string& name) {
  size_t end = name.find('.');
  std::string base = name.substr(0, end);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (base == device) return true;
  }
  if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  std::string number = base.substr(3);
  // A digit, or the superscript one, two or three in UTF-8.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::string HoldableFileName(const std::string& component) {
  if (component.empty() || component == "." || component == "..") return component;
  std::string name = component;
  for (char& c : name) {
    if (IsForbiddenCharacter(c)) c = '_';
  }
  for (size_t i = name.size(); i > 0 && IsTrailingTrimmed(name[i - 1]); --i) name[i - 1] = '_';
  if (IsDeviceName(name)) name.insert(std::min(name.find('.'), name.size()), "_");
  return name;
}

size_t FileNameLength(const char* text, size_t bytes) {
  // Counted on the UTF-8 itself, without a conversion: every character
  // starts with a byte that is no continuation byte, and one of four bytes
  // (a lead byte from 0xF0) becomes a surrogate pair.
  size_t units = 0;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string FileNameKey(const std::string& name) {
  Result<std::wstring> spelt = WideFromUtf8(name.c_str());
  if (!spelt.ok() || spelt.value().empty()) return name;
  std::wstring wide = std::move(spelt).value();
  CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
  return Utf8FromWide(wide);
}

bool IsTerminal(StandardStream stream) {
  HANDLE handle =
      GetStdHandle(stream == StandardStream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

}  // namespace morvane
