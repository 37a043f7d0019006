// What platform.h offers that is the same on every system.
#include "platform/platform.h"

namespace morvane {

bool SameFile(const char* first, const char* second) {
  FileIdentity a;
  FileIdentity b;
  return GetFileIdentity(first, &a) && GetFileIdentity(second, &b) && a == b;
}

}  // namespace morvane
