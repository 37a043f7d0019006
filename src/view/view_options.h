// What `v` is asked to do, filled once from the command line.
#ifndef MORVANE_VIEW_VIEW_OPTIONS_H_
#define MORVANE_VIEW_VIEW_OPTIONS_H_

#include "settings/resource_selection.h"

namespace morvane {

// The text is borrowed from the argument list; nullptr means not given.
struct ViewOptions {
  const char* input = nullptr;  // the archive
  // -f, -p: what the page selects when it opens.
  ResourceSelection selection;
  // -t: the port of 127.0.0.1 it serves (0: a free one the system picks).
  int port = 0;
  bool openBrowser = true;  // -b: not
};

}  // namespace morvane

#endif  // MORVANE_VIEW_VIEW_OPTIONS_H_
