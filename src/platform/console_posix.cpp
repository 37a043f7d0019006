#include "platform/console.h"

namespace morvane {

void SetStandardOutputBinary() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

namespace {

// A program started from a file manager here has no console at all.
class PosixConsoleWindow final : public ConsoleWindow {
 public:
  bool OwnedAlone() override { return false; }
  void WaitForKey() override {}
};

}  // namespace

ConsoleWindow& ProcessConsoleWindow() {
  static PosixConsoleWindow console;
  return console;
}

}  // namespace morvane
