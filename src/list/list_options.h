// What `l` is asked to do, filled once from the command line.
#ifndef MORVANE_LIST_LIST_OPTIONS_H_
#define MORVANE_LIST_LIST_OPTIONS_H_

#include "settings/resource_selection.h"

namespace morvane {

// The texts are borrowed from the argument list; nullptr means not given.
struct ListOptions {
  const char* input = nullptr;  // the archive
  bool raw = false;             // -r: every resource as raw data
  ResourceSelection selection;  // -f, -p
  bool quiet = false;           // -q: the count of each type alone
  // -j: the listing as JSON Lines on standard output, every message on
  // standard error.
  bool jsonLines = false;
};

}  // namespace morvane

#endif  // MORVANE_LIST_LIST_OPTIONS_H_
