// Random bytes from the system's own source, fit for secrets (the access
// token of the page `v` serves).
#ifndef MORVANE_PLATFORM_RANDOM_H_
#define MORVANE_PLATFORM_RANDOM_H_

#include <cstddef>

#include "platform/status.h"

namespace morvane {

// Fills `size` bytes at `out`: getrandom here, BCryptGenRandom on Windows.
// IoError when the system gives none, which no caller may paper over with
// weaker bytes.
[[nodiscard]] Status RandomBytes(void* out, size_t size);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_RANDOM_H_
