// The options value of every operation, as the command line fills them.
// Each option's reader sets its field in the values of the operations it
// acts in; the run hands the value of its own operation on, and the others
// are dropped with it.
#ifndef MORVANE_CLI_COMMAND_LINE_OPTIONS_H_
#define MORVANE_CLI_COMMAND_LINE_OPTIONS_H_

#include "audit/diff_options.h"
#include "audit/test_options.h"
#include "create/create_options.h"
#include "extract/extract_options.h"
#include "list/list_options.h"
#include "update/update_options.h"
#include "view/view_options.h"

namespace morvane {

struct CommandLineOptions {
  ListOptions list;
  ExtractOptions extract;
  CreateOptions create;
  UpdateOptions update;
  TestOptions test;
  DiffOptions diff;
  ViewOptions view;
};

}  // namespace morvane

#endif  // MORVANE_CLI_COMMAND_LINE_OPTIONS_H_
