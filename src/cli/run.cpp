#include "cli/run.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/operations.h"
#include "cli/options.h"
#include "settings/settings.h"

namespace morvane {

namespace {

// Prints the messages of the option reading again, zero bytes included
// (the option "-" is told as "Unknown option \0!").
void Replay(const std::string& text, Reporter& reporter) {
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\0', at), text.size());
    reporter.Say("%s", text.substr(at, end - at).c_str());
    if (end < text.size()) reporter.Say("%c", '\0');
    at = end + 1;
  }
}

}  // namespace

Outcome RunOperation(int argc, char** argv, FileSystem& files, Reporter& reporter) {
  if (AnswerQuestion(argc, argv, reporter)) return reporter.outcome();
  // Only the first letter names the operation.
  const Operation* operation = argc < 3 ? nullptr : FindOperation(argv[1][0]);
  if (operation == nullptr) {
    PrintBanner(reporter);
    if (argc < 3) {
      PrintUsage(reporter);
    } else {
      reporter.Stopped("Unknown operation %c", argv[1][0]);
    }
    return reporter.outcome();
  }
  // The options are read before the banner, which JSON lines go without;
  // what reading them told follows it.
  Settings settings;
  RecordingReporter parsing;
  bool parsed = ParseOptions(operation->letter, argv + 2, &settings, parsing);
  if (!settings.jsonLines) PrintBanner(reporter);
  Replay(parsing.text(), reporter);
  reporter.Note(parsing.outcome());
  if (parsed) operation->run(settings, files, reporter);
  return reporter.outcome();
}

int RunMorvane(int argc, char** argv, FileSystem& files) {
  ConsoleReporter reporter;
  Outcome outcome = RunOperation(argc, argv, files, reporter);
  // Standard output that cannot take the messages loses them all.
  if (fflush(stdout) != 0) outcome = Worse(outcome, Outcome::kLeftOut);
  return ExitStatus(outcome);
}

}  // namespace morvane
