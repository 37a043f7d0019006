// The process's command line and console, as the entry point takes them
// over: arguments in UTF-8 on every system, and a console that shows UTF-8
// names as they are.
#ifndef MORVANE_PLATFORM_CONSOLE_H_
#define MORVANE_PLATFORM_CONSOLE_H_

#include <string>
#include <vector>

namespace morvane {

// The arguments of the process as UTF-8 texts, the program's name first.
// On Windows they are read from the UTF-16 command line, since `argv`
// holds them in the ANSI code page, which cannot spell every name; here
// they are `argv` as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// While it exists, a Windows console prints standard output as UTF-8; the
// console's own code page is put back when it goes, and at any exit of the
// process meanwhile. Nothing to do elsewhere.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;
};

// Puts standard output in binary mode, so that every byte written to it
// arrives as written: "\n" stays one byte on Windows, where the C library
// would turn it into "\r\n". Whatever was written before is flushed first.
// Nothing to do elsewhere.
void SetStandardOutputBinary();

// The console the program shows in, as far as how it was started decides
// what it does. Tests hand in one of their own.
class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  // True when the console was made for this process alone and closes when
  // it ends, as Windows makes one for a console program started from its
  // file manager; false when the program was started from a console window
  // (or has no console).
  virtual bool OwnedAlone() = 0;
  // Waits until a key is pressed in the console; returns at once when
  // standard input is no console.
  virtual void WaitForKey() = 0;
};

// The process's own console.
ConsoleWindow& ProcessConsoleWindow();

// Windows' file manager starts a program with the absolute paths of the
// files dropped on it as its arguments; other systems' file managers do
// not start console programs so.
#ifdef _WIN32
constexpr bool kFilesAreDroppedOnPrograms = true;
#else
constexpr bool kFilesAreDroppedOnPrograms = false;
#endif

}  // namespace morvane

#endif  // MORVANE_PLATFORM_CONSOLE_H_
