// The command line: banner, usage, the two questions and option parsing.
#ifndef MORVANE_CLI_OPTIONS_H_
#define MORVANE_CLI_OPTIONS_H_

#include "cli/command_line_options.h"
#include "platform/status.h"
#include "report/reporter.h"

namespace morvane {

void PrintBanner(Reporter& reporter);
// The usage text; the run does nothing else, so it counts as stopped.
void PrintUsage(Reporter& reporter);

// `--help` (or `-h`) and `--version` as the only argument: the banner and
// the usage, or the banner line alone, and nothing stopped. False, with
// nothing printed, for any other command line.
bool AnswerQuestion(int argc, char** argv, Reporter& reporter);

// Parses the null-terminated `arguments` (those after the operation) into
// `options`, taking only the options that `operation` (its letter)
// accepts. Invalid after a message that stops the run.
[[nodiscard]] Status ParseOptions(char operation, char** arguments, CommandLineOptions* options,
                                  Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_CLI_OPTIONS_H_
