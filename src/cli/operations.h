// The table of operations: one row per operation the first letter of the
// command line names. Dispatch, the "Operations:" part of the usage text
// and the check of which options an operation takes all come from it, so
// that a new operation is one row (and its own files).
#ifndef MORVANE_CLI_OPERATIONS_H_
#define MORVANE_CLI_OPERATIONS_H_

#include "cli/command_line_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Runs the operation with its own value of `options`.
using OperationRunner = void (*)(const CommandLineOptions& options, FileSystem& files,
                                 Reporter& reporter);

struct Operation {
  char letter;            // the first character of the first argument
  const char* usageLine;  // its line under "Operations:", line feed included
  OperationRunner run;
  // Refuses an argument after its input. The first operations ignore what
  // follows it, as they always have; the later ones take silence for
  // nothing, since an edit given after the input would be lost unnoticed.
  bool refusesMoreArguments;
  // Its inputs: 1, or 2 for a comparison (the second in
  // DiffOptions::secondInput). Options come before all of them.
  int inputs;
};

// The row of `letter`; nullptr for a letter that names no operation.
const Operation* FindOperation(char letter);

// Every row, in the order of the usage text.
const Operation* OperationsBegin();
const Operation* OperationsEnd();

}  // namespace morvane

#endif  // MORVANE_CLI_OPERATIONS_H_
