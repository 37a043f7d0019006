/*
 * Turns a command line into one operation. Questions are answered first, without a banner; then
 * the operation letter and the options are checked before one layer gets the settings. On every
 * path the outcome is read from the reporter that all steps share.
 */
#include "cli/run.h"

#include <cstdio>

#include "cli/options.h"
#include "list/list_archive.h"
#include "settings/settings.h"
#include "transfer/build_archive.h"
#include "transfer/extract_archive.h"
#include "transfer/update_archive.h"

namespace morvane {

Outcome RunOperation(int argc, char** argv, FileSystem& files, Reporter& reporter) {
  if (AnswerQuestion(argc, argv, reporter)) return reporter.outcome();
  PrintBanner(reporter);
  if (argc < 3) {
    PrintUsage(reporter);
    return reporter.outcome();
  }
  // Only the first character decides, so "extract" would select e here. An empty argument yields
  // the zero byte and is refused.
  char operation = argv[1][0];
  if (operation != 'c' && operation != 'e' && operation != 'l' && operation != 'u') {
    reporter.Stopped("Unknown operation %c", operation);
    return reporter.outcome();
  }
  Settings settings;
  // Set before ParseOptions gets the settings; both are false for e and l.
  settings.updating = operation == 'u';
  settings.creating = operation == 'c';
  if (ParseOptions(argv + 2, &settings, reporter)) {
    if (operation == 'u') {
      UpdateArchive(settings, files, reporter);
    } else if (operation == 'c') {
      BuildArchive(settings, files, reporter);
    } else if (operation == 'e') {
      ExtractArchive(settings, files, reporter);
    } else {
      ListArchive(settings, files, reporter);
    }
  }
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
