/*
 * Builds an argument vector as main would receive it, hands it with the caller's file system to
 * RunOperation, and turns the recorded text and the outcome into the result.
 */
#include "support/run_in_process.h"

#include "cli/run.h"
#include "report/outcome.h"
#include "report/reporter.h"

namespace morvane_test {

InProcessResult RunInProcess(const std::vector<std::string>& args, morvane::FileSystem& files) {
  std::vector<std::string> arguments = {"morvane"};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers reach into `arguments`, which must not change after this.
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  morvane::RecordingReporter reporter;
  morvane::Outcome outcome =
      morvane::RunOperation(static_cast<int>(arguments.size()), pointers.data(), files, reporter);
  InProcessResult result;
  result.out = reporter.text();
  result.err = reporter.messages();
  result.exitCode = morvane::ExitStatus(outcome);
  return result;
}

}  // namespace morvane_test
