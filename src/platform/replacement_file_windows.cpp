#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_windows.h"
#include "platform/interrupt_removal.h"
#include "platform/platform.h"
#include "platform/replacement_file.h"
#include "platform/replacement_name.h"
#include "platform/wide_text_windows.h"

namespace morvane {

// The system's lazy writer already writes a growing file's pages out
// within seconds, so Commit finds little left to write: nothing to add.
class ReplacementFile::Writeback {};

namespace {

constexpr int kMaxAttempts = 100;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string FolderOf(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1]) || (i == 2 && path[1] == ':')) return path.substr(0, i);
  }
  return std::string();
}

// What is at `path` now: nothing, a file of a disk, or something else (a
// folder, a device such as NUL or CON, a pipe). The final path of a file
// is the one with every link followed.
enum class Existing { kNothing, kDiskFile, kOther };

Existing Inspect(const std::wstring& path, std::string* finalPath) {
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Existing::kNothing;
  Existing what = Existing::kOther;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    what = Existing::kDiskFile;
    std::vector<wchar_t> buffer(32768);
    DWORD length = GetFinalPathNameByHandleW(
        handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length > 0 && length < buffer.size()) *finalPath = Utf8FromWide(buffer.data(), length);
  }
  CloseHandle(handle);
  return what;
}

WriteMode ModeOf(const char* mode) {
  return std::string(mode) == "w" ? WriteMode::kText : WriteMode::kBinary;
}

void Remove(const std::string& path) {
  std::wstring wide;
  if (WideFromUtf8(path.c_str(), &wide)) DeleteFileW(wide.c_str());
}

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Open(const char* target, const char* mode) {
  Abandon();
  std::wstring wideTarget;
  if (!WideFromUtf8(target, &wideTarget) || wideTarget.empty()) return false;
  std::string real;
  Existing existing = Inspect(wideTarget, &real);
  if (existing == Existing::kOther) return file_.Open(target, mode);
  target_ = real.empty() ? AbsolutePath(target) : real;
  std::string folder = FolderOf(target_);
  std::string name = target_.substr(folder.size());
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string candidate = TemporaryName(folder, name);
    std::wstring wide;
    if (!WideFromUtf8(candidate.c_str(), &wide)) return false;
    // Registered before it exists, so that no interrupt falls between its
    // creation and its registration. Delete sharing lets the interrupt
    // handler remove it while it is open.
    int registration = RemoveOnInterrupt(candidate.c_str());
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      ForgetOnInterrupt(registration);
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    std::unique_ptr<WritableFile> file = WritableFileFromHandle(handle, ModeOf(mode));
    if (!file) {
      DeleteFileW(wide.c_str());
      ForgetOnInterrupt(registration);
      return false;
    }
    file_.Adopt(std::move(file));
    temporary_ = candidate;
    registration_ = registration;
    return true;
  }
  return false;
}

bool ReplacementFile::Commit() {
  if (!file_.is_open()) return false;
  if (temporary_.empty()) return file_.Close();
  bool written = file_.Sync();
  written = file_.Close() && written;
  std::wstring from;
  std::wstring to;
  bool moved =
      written && WideFromUtf8(temporary_.c_str(), &from) && WideFromUtf8(target_.c_str(), &to) &&
      MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
          0;
  if (!moved) {
    Abandon();
    return false;
  }
  temporary_.clear();
  ForgetOnInterrupt(registration_);
  registration_ = -1;
  return true;
}

void ReplacementFile::Abandon() {
  writeback_.reset();
  file_.Close();
  if (!temporary_.empty()) Remove(temporary_);
  temporary_.clear();
  ForgetOnInterrupt(registration_);
  registration_ = -1;
}

}  // namespace morvane
