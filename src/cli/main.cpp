#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/console.h"
#include "platform/system_file_system.h"

int main(int argc, char** argv) {
  morvane::Utf8Console console;
  // The options borrow their texts from the arguments: they live as long as
  // the run.
  std::vector<std::string> arguments = morvane::CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  // The one place that reaches for the system's files: everything below
  // works on the file system it is handed.
  return morvane::RunProgram(static_cast<int>(arguments.size()), pointers.data(),
                             morvane::SystemFileSystem(), morvane::ProcessConsoleWindow());
}
