// The command line: banner, usage and option parsing.
#ifndef MORVANE_CLI_OPTIONS_H_
#define MORVANE_CLI_OPTIONS_H_

#include "cli/settings.h"

namespace morvane {

void PrintBanner();
void PrintUsage();

// Parses the null-terminated `arguments` (those after the operation) into
// `settings`. False after a message that stops the run.
bool ParseOptions(char** arguments, Settings* settings);

// The whole tool: banner, operation letter, options, one operation.
// Always returns 0.
int RunMorvane(int argc, char** argv);

}  // namespace morvane

#endif  // MORVANE_CLI_OPTIONS_H_
