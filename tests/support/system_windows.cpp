#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wide_text_windows.h"
#include "support/system.h"
#include "support/watchdog.h"

namespace morvane_test {

namespace {

// One watchdog for the process, started with the first deadline.
Watchdog& ProcessWatchdog() {
  static Watchdog* watchdog = new Watchdog;  // never destroyed: may fire at exit
  return *watchdog;
}

}  // namespace

void ArmDeadline(unsigned seconds, const std::string& message, const std::string& label) {
  ProcessWatchdog().Arm(static_cast<int>(seconds), message + label);
}

void DisarmDeadline() { ProcessWatchdog().Disarm(); }

// A job that caps the memory its one process may commit.
void LimitAddressSpace(uint64_t bytes) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes);
  if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
    AssignProcessToJobObject(job, GetCurrentProcess());
  }
  // The job lives as long as the process it holds.
}

void ExitImmediately(int code) { std::_Exit(code); }

// Folder permissions are not what test cases set up on Windows.
bool MakeFifo(const std::string&) { return false; }

bool MakeSymbolicLink(const std::string& target, const std::string& path, bool folder) {
  morvane::Result<std::wstring> spelt = morvane::WideFromUtf8(Native(target).c_str());
  morvane::Result<std::wstring> spot = morvane::WideFromUtf8(path.c_str());
  if (!spelt.ok() || !spot.ok()) return false;
  const std::wstring& text = spelt.value();
  const std::wstring& where = spot.value();
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  // Wine answers success and makes nothing: only a link that is there
  // counts.
  if (!CreateSymbolicLinkW(where.c_str(), text.c_str(), flags)) return false;
  DWORD attributes = GetFileAttributesW(where.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeSparseFile(const std::string& path, uint64_t size) {
  morvane::Result<std::wstring> spot = morvane::WideFromUtf8(path.c_str());
  if (!spot.ok()) return false;
  const std::wstring& where = spot.value();
  HANDLE file = CreateFileW(where.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Without the sparse flag NTFS gives the whole length clusters of its
  // own; a file system without sparse files refuses the flag, and the file
  // is then made at full length all the same.
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER length;
  length.QuadPart = static_cast<LONGLONG>(size);
  bool made = SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  return CloseHandle(file) && made;
}

bool IgnoresPermissions() { return false; }

// Windows files carry no permission bits for a mask to take away.
ScopedFileCreationMask::ScopedFileCreationMask(unsigned mask) : saved_(mask) {}
ScopedFileCreationMask::~ScopedFileCreationMask() = default;

// Windows has no signals; ToolProcess::Signal ends the run whichever is
// named, and the tests that tell them apart are skipped there.
const int kSignalKill = 9;
const int kSignalInterrupt = 2;
const int kSignalTerminate = 15;
const int kSignalHangUp = 1;
const int kCtrlCExitCode = static_cast<int>(0xC000013A);

std::string SignalName(int signal) { return "signal " + std::to_string(signal); }

bool PseudoTerminalAvailable() { return false; }

StalledRun RunIntoStalledFifo(const std::string& dir, bool terminal) {
  (void)dir;
  (void)terminal;
  ADD_FAILURE() << "Windows has no FIFO to stall a run on";
  return StalledRun();
}

PipedRun RunIntoPipe(const std::vector<std::string>& args, const std::string& dir, int descriptor) {
  (void)args;
  (void)dir;
  (void)descriptor;
  ADD_FAILURE() << "Windows names no pipe of a process by a path";
  return PipedRun();
}

}  // namespace morvane_test
