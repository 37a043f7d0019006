#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/wide_text_windows.h"

namespace morvane {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// What the system knows of the file or folder at `path` (links followed);
// false for no such file and for a device ("NUL", "CON"), which is no file
// of a disk whatever its name.
bool Describe(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  std::wstring wide;
  if (!WideFromUtf8(path, &wide) || wide.empty()) return false;
  // No access rights: asks only for the file's attributes, so that a file
  // that another program holds open is described all the same. Folders
  // open only with backup semantics.
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, info);
  CloseHandle(handle);
  return known;
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// "\x", "/x" (the root of the current drive), "C:\x" and "C:x" (a drive),
// and "\\server\share" all name a place that the current directory does
// not change.
bool IsAbsolutePath(const char* path) {
  if (IsSeparator(path[0])) return true;
  return path[0] != '\0' && path[1] == ':';
}

std::string CurrentDirectory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return std::string();
  return Utf8FromWide(buffer.data(), length);
}

bool ChangeDirectory(const char* path) {
  std::wstring wide;
  return WideFromUtf8(path, &wide) && SetCurrentDirectoryW(wide.c_str()) != 0;
}

bool MakeDirectory(const char* path) {
  std::wstring wide;
  return WideFromUtf8(path, &wide) && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

std::string NativePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '/') c = kPathSeparator;
  }
  return path;
}

bool IsRegularFile(const char* path) {
  BY_HANDLE_FILE_INFORMATION info;
  return Describe(path, &info) && !IsFolder(info);
}

uint64_t RegularFileSize(const char* path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(path, &info) || IsFolder(info)) return 0;
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool IsTerminal(FILE* stream) {
  intptr_t handle = _get_osfhandle(_fileno(stream));
  DWORD mode;
  return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

// A file's index is unique on its volume, and the volume's serial number
// tells the volumes apart: together they name one file, whatever path,
// link or spelling (case, '/' for '\') leads to it.
bool GetFileIdentity(const char* path, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(path, &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool SameFile(const char* first, const char* second) {
  FileIdentity a;
  FileIdentity b;
  return GetFileIdentity(first, &a) && GetFileIdentity(second, &b) && a == b;
}

}  // namespace morvane
