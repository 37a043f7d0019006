// What `d` is asked to do, filled once from the command line.
#ifndef MORVANE_AUDIT_DIFF_OPTIONS_H_
#define MORVANE_AUDIT_DIFF_OPTIONS_H_

#include "format/name_pattern.h"

namespace morvane {

// The texts are borrowed from the argument list; nullptr means not given.
struct DiffOptions {
  const char* input = nullptr;        // the first archive
  const char* secondInput = nullptr;  // the archive compared with it
  bool raw = false;                   // -r: every resource as raw data
  NamePatterns names;                 // -p: only the resources it selects; all while empty
  bool jsonLines = false;             // -j: one JSON object per difference
};

}  // namespace morvane

#endif  // MORVANE_AUDIT_DIFF_OPTIONS_H_
