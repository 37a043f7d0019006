// The program as it is started: from a console with an operation and its
// options, by a double click in a file manager, or with files dropped on
// it.
#ifndef MORVANE_CLI_PROGRAM_H_
#define MORVANE_CLI_PROGRAM_H_

#include "platform/console.h"
#include "platform/file_system.h"

namespace morvane {

// What the window says before it waits for a key.
constexpr char kPressAnyKey[] = "\nPress any key to close this window.\n";

// Runs the tool for the null-terminated arguments `argv` on `files`, every
// message on standard output, and returns the exit status. Files dropped on the
// program (see dropped_files.h; only where file managers drop files on
// programs) are handled one after another. When `console` belongs to this
// run alone, started without arguments or with dropped files, the window
// stays open until a key is pressed, so that its text can be read.
int RunProgram(int argc, char** argv, FileSystem& files, ConsoleWindow& console);

}  // namespace morvane

#endif  // MORVANE_CLI_PROGRAM_H_
