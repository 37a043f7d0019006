// One run of the tool: the command line read, then the operation it names
// (l, e or c) dispatched to its layer.
#ifndef MORVANE_CLI_RUN_H_
#define MORVANE_CLI_RUN_H_

#include "platform/file_system.h"
#include "report/outcome.h"
#include "report/reporter.h"

namespace morvane {

// The whole tool: banner, operation letter, options, one operation on
// `files`, every message to `reporter`. Returns how the run ended.
Outcome RunOperation(int argc, char** argv, FileSystem& files, Reporter& reporter);

// RunOperation with every message on standard output; returns the exit
// status of the outcome.
int RunMorvane(int argc, char** argv, FileSystem& files);

}  // namespace morvane

#endif  // MORVANE_CLI_RUN_H_
