#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <atomic>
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

}  // namespace morvane
