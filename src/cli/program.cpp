/*
 * Chooses between a run on a command line and a run on dropped files, then decides whether the
 * window must wait. Either way the exit status is settled before the wait, so the key pressed has
 * no part in it.
 */
#include "cli/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/dropped_files.h"
#include "cli/options.h"
#include "cli/run.h"
#include "report/reporter.h"

namespace morvane {

namespace {

int HandleDropped(int argc, char** argv, FileSystem& files) {
  ConsoleReporter reporter;
  PrintBanner(reporter);
  HandleDroppedFiles(files, std::vector<std::string>(argv + 1, argv + argc), reporter);
  Outcome outcome = reporter.outcome();
  if (fflush(stdout) != 0) outcome = Worse(outcome, Outcome::kLeftOut);
  return ExitStatus(outcome);
}

}  // namespace

int RunProgram(int argc, char** argv, FileSystem& files, ConsoleWindow& console) {
  bool dropped = kFilesAreDroppedOnPrograms && AreDroppedFiles(files, argc, argv);
  // A command line with arguments returns here and never reaches the wait for a key.
  if (!dropped && argc > 1) return RunMorvane(argc, argv, files);
  int status = dropped ? HandleDropped(argc, argv, files) : RunMorvane(argc, argv, files);
  if (console.OwnedAlone()) {
    fputs(kPressAnyKey, stdout);
    fflush(stdout);
    console.WaitForKey();
  }
  return status;
}

}  // namespace morvane
