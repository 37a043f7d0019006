#include "list/list_archive.h"

namespace morvane {

void ListArchive(const Settings& /*settings*/) {}

}  // namespace morvane
