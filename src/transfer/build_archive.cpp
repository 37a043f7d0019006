#include "transfer/build_archive.h"

namespace morvane {

void BuildArchive(const Settings& /*settings*/) {}

}  // namespace morvane
