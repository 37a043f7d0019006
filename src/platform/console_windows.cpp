#include <windows.h>
// shellapi.h needs windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/wide_text_windows.h"

namespace morvane {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  return arguments;
}

namespace {

// The code page found at the start; 0 while nothing is to be put back.
std::atomic<UINT> savedCodePage{0};

void RestoreCodePage() {
  UINT codePage = savedCodePage.exchange(0);
  if (codePage != 0) SetConsoleOutputCP(codePage);
}

}  // namespace

Utf8Console::Utf8Console() {
  // Without a console (output to a file or a pipe) there is nothing to set.
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8) return;
  if (!SetConsoleOutputCP(CP_UTF8)) return;
  savedCodePage.store(codePage);
  static const bool registered = atexit(RestoreCodePage) == 0;
  (void)registered;
}

Utf8Console::~Utf8Console() { RestoreCodePage(); }

void SetStandardOutputBinary() {
  fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

class WindowsConsoleWindow final : public ConsoleWindow {
 public:
  // A console opened from a console window lists that window's shell as
  // well; one that Windows made when the program started lists this
  // process alone. Without a console the count is 0.
  bool OwnedAlone() override {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
  }

  void WaitForKey() override {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
    // Keys pressed while the tool ran do not count.
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
      if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
  }
};

}  // namespace

ConsoleWindow& ProcessConsoleWindow() {
  static WindowsConsoleWindow console;
  return console;
}

}  // namespace morvane
