#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/file_windows.h"
#include "platform/interrupt_removal.h"
#include "platform/platform.h"
#include "platform/replacement_name.h"
#include "platform/system_file_system.h"
#include "platform/wide_text_windows.h"

namespace morvane {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What went wrong with `path`, from the thread's last error.
Status Failure(const std::string& path) {
  DWORD error = GetLastError();
  std::string message = path + ": system error " + std::to_string(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Status::NotFound(message);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Status::Exists(message);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Status::NoSpace(message);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return Status::AccessDenied(message);
    default:
      return Status::IoError(message);
  }
}

Status Unspellable(const std::string& path) {
  return Status::Invalid(path + ": no name of this file system");
}

Result<std::unique_ptr<WritableFile>> Writable(HANDLE handle, WriteMode mode) {
  std::unique_ptr<WritableFile> file = WritableFileFromHandle(handle, mode);
  if (file == nullptr) return Status::OutOfMemory();
  return file;
}

// Others may read a file meanwhile, and it may be renamed or removed while
// open (the interrupt handler removes unfinished files that way); nobody
// else writes it.
Result<std::unique_ptr<WritableFile>> CreateForWriting(const std::string& path, DWORD how,
                                                       DWORD flags, WriteMode mode) {
  Result<std::wstring> spelt = SystemPath(path);
  if (!spelt.ok()) return Unspellable(path);
  const std::wstring& wide = spelt.value();
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, how, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failure(path);
  return Writable(handle, mode);
}

// Opens what `wide` names for its attributes only, so that a file that
// another program holds open is described all the same. Folders open only
// with backup semantics; `flags` may add FILE_FLAG_OPEN_REPARSE_POINT, to
// see a link itself.
HANDLE OpenForAttributes(const std::wstring& wide, DWORD flags) {
  return CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool IsFolderInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLinkInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A file's index is unique on its volume, and the volume's serial number
// tells the volumes apart: together they name one file, whatever path,
// link or spelling (case, '/' for '\') leads to it.
// The security identifier of the process's user, as text ("S-1-5-21-...").
bool CurrentUserSid(std::wstring* sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> buffer(size);
  bool known = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!known) return false;
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return false;
  }
  *sid = text;
  LocalFree(text);
  return true;
}

FileInfo InfoOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileInfo described;
  described.kind = IsFolderInfo(info) ? FileKind::kFolder : FileKind::kRegular;
  described.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  described.identity.device = info.dwVolumeSerialNumber;
  described.identity.inode =
      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  described.modified =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  return described;
}

// The folder at `path` itself, no link: Link for a link (a junction or a
// symbolic link), Invalid for a file.
Status CheckOwnFolder(const std::string& path) {
  Result<std::wstring> spelt = SystemPath(path);
  if (!spelt.ok()) return Unspellable(path);
  const std::wstring& wide = spelt.value();
  HANDLE handle = OpenForAttributes(wide, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return Failure(path);
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return Failure(path);
  if (IsLinkInfo(info)) return Status::Link(path + ": a link, not a folder of its own");
  if (!IsFolderInfo(info)) return Status::Invalid(path + ": not a folder");
  return Status::Ok();
}

// Checks (and makes first, when `create`) the first `count` of
// `components` below `folder`.
Status WalkFoldersBelow(const std::string& folder, const std::vector<std::string>& components,
                        size_t count, bool create) {
  std::string path = folder;
  for (size_t i = 0; i < count; ++i) {
    path = PathInFolder(path, components[i]);
    if (create) {
      Result<std::wstring> spelt = SystemPath(path);
      if (!spelt.ok()) return Unspellable(path);
      const std::wstring& wide = spelt.value();
      if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return Failure(path);
      }
    }
    Status own = CheckOwnFolder(path);
    if (!own.ok()) return own;
  }
  return Status::Ok();
}

// Windows locks ranges of bytes, and a locked range is closed to the reads
// of everyone else: the lock covers one byte far past any data a file of
// this tool can hold, so that readers of the file are never held up.
constexpr DWORD kLockedByteHigh = 0x40000000;  // offset 2^62

// The lock of the range above, held by a handle of its own.
class WindowsFileLock : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE handle) : handle_(handle) {}
  ~WindowsFileLock() override { ReleaseForReplacement(); }

  void ReleaseForReplacement() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);  // which releases the lock
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// A file that changes its name again on every look is given up on after
// this many.
constexpr int kLockAttempts = 8;

class WindowsFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<RandomAccessFile>> OpenForReading(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failure(path);
    // A pipe or a device (CON, a COM port) is no file of a disk: reading
    // one waits for whoever writes it.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      return Status::Invalid(path + ": not a regular file");
    }
    std::unique_ptr<RandomAccessFile> file = RandomAccessFileFromHandle(handle);
    if (file == nullptr) return Status::OutOfMemory();
    return file;
  }

  Result<std::unique_ptr<WritableFile>> CreateWritable(const std::string& path,
                                                       WriteMode mode) override {
    return CreateForWriting(path, CREATE_ALWAYS, 0, mode);
  }

  Result<std::unique_ptr<WritableFile>> CreateExclusive(const std::string& path,
                                                        WriteMode mode) override {
    return CreateForWriting(path, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, mode);
  }

  Status Rename(const std::string& from, const std::string& to) override {
    Result<std::wstring> wideFrom = SystemPath(from);
    if (!wideFrom.ok()) return Unspellable(from);
    Result<std::wstring> wideTo = SystemPath(to);
    if (!wideTo.ok()) return Unspellable(to);
    if (!MoveFileExW(wideFrom.value().c_str(), wideTo.value().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Failure(to);
    }
    return Status::Ok();
  }

  Status RemoveFile(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    return DeleteFileW(wide.c_str()) ? Status::Ok() : Failure(path);
  }

  // The access list names the user of the process alone, protected from
  // what the folder above would hand down; no other account, not even the
  // administrators, is let in.
  Status CreatePrivateFolder(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    std::wstring user;
    if (!CurrentUserSid(&user)) return Status::IoError(path + ": the user's account is unknown");
    const std::wstring rules = L"D:P(A;OICI;FA;;;" + user + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
      return Failure(path);
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    bool made = CreateDirectoryW(wide.c_str(), &attributes) != 0;
    Status status = made ? Status::Ok() : Failure(path);
    LocalFree(descriptor);
    return status;
  }

  Status RemoveFolder(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    return RemoveDirectoryW(wide.c_str()) ? Status::Ok() : Failure(path);
  }

  Result<std::vector<std::string>> ListFolder(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(PathInFolder(path.empty() ? "." : path, "*"));
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Failure(path);
    std::vector<std::string> names;
    do {
      std::string name = Utf8FromWide(found.cFileName);
      if (name != "." && name != "..") names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    bool ended = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!ended) return Failure(path);
    return names;
  }

  Status CreateFolder(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    return CreateDirectoryW(wide.c_str(), nullptr) ? Status::Ok() : Failure(path);
  }

  // Links followed; a device ("NUL", "CON") is no file of a disk whatever
  // its name.
  Result<FileInfo> Describe(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    HANDLE handle = OpenForAttributes(wide, 0);
    if (handle == INVALID_HANDLE_VALUE) return Failure(path);
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return Status::NotFound(path + ": no file of a disk");
    return InfoOf(info);
  }

  std::string CurrentFolder() override {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::string();
    std::vector<wchar_t> buffer(needed);
    DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) return std::string();
    return Utf8FromWide(buffer.data(), length);
  }

  Result<bool> IsEmptyFolder(const std::string& path) override {
    Result<FileInfo> info = Describe(path);
    if (!info.ok()) return info.status();
    if (info.value().kind != FileKind::kFolder) return Status::Invalid(path + ": not a folder");
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    std::wstring wide = spelt.value();
    if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
    wide += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // A drive's root has no "." and ".." to find.
    if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    if (search == INVALID_HANDLE_VALUE) return Failure(path);
    bool empty = true;
    do {
      if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) {
        empty = false;
        break;
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
  }

  // What is at the target now: nothing, a file of a disk (replaced at its
  // final path, the one with every link followed), or something else (a
  // folder, a device such as NUL or CON, a pipe), written in place.
  Result<ReplacementTarget> ResolveReplacement(const std::string& target) override {
    Result<std::wstring> spelt = SystemPath(target);
    if (!spelt.ok()) return Unspellable(target);
    const std::wstring& wide = spelt.value();
    ReplacementTarget where;
    HANDLE handle = OpenForAttributes(wide, 0);
    if (handle != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      bool diskFile = GetFileType(handle) == FILE_TYPE_DISK &&
                      GetFileInformationByHandle(handle, &info) && !IsFolderInfo(info);
      if (diskFile) {
        std::vector<wchar_t> buffer(32768);
        DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length > 0 && length < buffer.size()) where.path = Utf8FromWide(buffer.data(), length);
      }
      CloseHandle(handle);
      if (!diskFile) {
        where.inPlace = true;
        return where;
      }
    }
    if (where.path.empty()) where.path = AbsolutePath(target, CurrentFolder());
    return where;
  }

  void SyncFolder(const std::string&) override {}

  int RemoveOnInterrupt(const std::string& path) override {
    return morvane::RemoveOnInterrupt(path.c_str());
  }

  void ForgetOnInterrupt(int registration) override { morvane::ForgetOnInterrupt(registration); }

  Status CreateFoldersBelow(const std::string& folder, const std::string& relative) override {
    std::vector<std::string> components;
    Status split = SplitBelow(relative, &components);
    if (!split.ok()) return split;
    return WalkFoldersBelow(folder, components, components.size(), true);
  }

  // A link at the last component is removed itself (DeleteFileW does not
  // follow it), and the new file is never opened through one.
  Result<std::unique_ptr<WritableFile>> ReplaceFileBelow(const std::string& folder,
                                                         const std::string& relative,
                                                         WriteMode mode) override {
    std::vector<std::string> components;
    Status split = SplitBelow(relative, &components);
    if (!split.ok()) return split;
    if (components.empty()) return Status::Invalid(relative + ": names no file");
    Status walked = WalkFoldersBelow(folder, components, components.size() - 1, false);
    if (!walked.ok()) return walked;
    std::string path = folder;
    for (const std::string& component : components) path = PathInFolder(path, component);
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    if (!DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      return Failure(path);
    }
    return CreateForWriting(path, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, mode);
  }

  Result<std::unique_ptr<FileLock>> LockForChange(const std::string& path) override {
    Result<std::wstring> spelt = SystemPath(path);
    if (!spelt.ok()) return Unspellable(path);
    const std::wstring& wide = spelt.value();
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) return Failure(path);
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        return Status::Invalid(path + ": not a regular file");
      }
      OVERLAPPED at = {};
      at.OffsetHigh = kLockedByteHigh;
      if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        Status failed = GetLastError() == ERROR_LOCK_VIOLATION
                            ? Status::Locked(path + ": locked by another run")
                            : Failure(path);
        CloseHandle(handle);
        return failed;
      }
      // A run that renamed its result over the name since the open has
      // released the file it replaced: the name's file is locked anew.
      Result<FileIdentity> named = IdentityOf(path);
      if (named.ok() && named.value() == InfoOf(info).identity) {
        std::unique_ptr<FileLock> lock(new (std::nothrow) WindowsFileLock(handle));
        if (lock == nullptr) {
          CloseHandle(handle);
          return Status::OutOfMemory();
        }
        return lock;
      }
      CloseHandle(handle);
    }
    return Status::Locked(path + ": replaced again and again");
  }

  bool IsStandardOutput(const std::string& path) override {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(output) != FILE_TYPE_DISK || !GetFileInformationByHandle(output, &info)) {
      return false;
    }
    Result<FileIdentity> named = IdentityOf(path);
    return named.ok() && named.value() == InfoOf(info).identity;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace morvane
