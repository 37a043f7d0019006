// Which resources of an archive an operation takes, as -f and -p give
// them; the options of the listing, the extraction and the view share it.
#ifndef MORVANE_SETTINGS_RESOURCE_SELECTION_H_
#define MORVANE_SETTINGS_RESOURCE_SELECTION_H_

#include "format/name_pattern.h"
#include "format/type_filter.h"

namespace morvane {

struct ResourceSelection {
  TypeFilter types;    // -f: every type while no -f is given
  NamePatterns names;  // -p: every name while empty
};

}  // namespace morvane

#endif  // MORVANE_SETTINGS_RESOURCE_SELECTION_H_
