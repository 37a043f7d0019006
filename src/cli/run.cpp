#include "cli/run.h"

#include <cstdio>

#include "cli/operations.h"
#include "cli/options.h"

namespace morvane {

namespace {

// Whether the run's standard output is to hold data alone (-j), so that the
// banner and every message go apart from the first line on. The options
// are read once more, silently, before the banner: a command line that
// parsing refuses still names -j when it comes before the fault.
bool OutputsData(int argc, char** argv) {
  if (argc < 3) return false;
  const Operation* operation = FindOperation(argv[1][0]);
  if (operation == nullptr) return false;
  CommandLineOptions options;
  RecordingReporter unread;
  // Only what the options set is asked; their messages come with the run.
  ParseOptions(operation->letter, argv + 2, &options, unread).IgnoreError();
  return options.list.jsonLines || options.diff.jsonLines;
}

}  // namespace

Outcome RunOperation(int argc, char** argv, FileSystem& files, Reporter& reporter) {
  if (AnswerQuestion(argc, argv, reporter)) return reporter.outcome();
  if (OutputsData(argc, argv)) reporter.SeparateOutput();
  PrintBanner(reporter);
  if (argc < 3) {
    PrintUsage(reporter);
    return reporter.outcome();
  }
  // Only the first letter names the operation.
  const Operation* operation = FindOperation(argv[1][0]);
  if (operation == nullptr) {
    reporter.Stopped("Unknown operation %c", argv[1][0]);
    return reporter.outcome();
  }
  CommandLineOptions options;
  if (ParseOptions(operation->letter, argv + 2, &options, reporter).ok()) {
    operation->run(options, files, reporter);
  }
  return reporter.outcome();
}

int RunMorvane(int argc, char** argv, FileSystem& files) {
  ConsoleReporter reporter;
  Outcome outcome = RunOperation(argc, argv, files, reporter);
  // Standard output that cannot take the messages (or the listing) loses
  // them all.
  if (fflush(stdout) != 0) outcome = Worse(outcome, Outcome::kLeftOut);
  return ExitStatus(outcome);
}

}  // namespace morvane
