/*
 * Looks up environment variables for tests, when MORVANE_TEST_SEAMS is defined.
 */
#include "platform/test_seams.h"

#include <cstdlib>

namespace morvane {

const char* TestSeam(const char* name) {
#ifdef MORVANE_TEST_SEAMS
  return getenv(name);
#else
  (void)name;
  return nullptr;
#endif
}

}  // namespace morvane
