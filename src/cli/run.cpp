#include "cli/run.h"

#include <cstdio>

#include "cli/operations.h"
#include "cli/options.h"
#include "settings/settings.h"

namespace morvane {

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
  reporter.Say("%s", parsing.text().c_str());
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
