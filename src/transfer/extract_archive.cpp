#include "transfer/extract_archive.h"

namespace morvane {

void ExtractArchive(const Settings& /*settings*/) {}

}  // namespace morvane
