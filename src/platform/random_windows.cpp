/*
 * Fills a buffer with one call to the system's preferred generator.
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include "platform/random.h"

namespace morvane {

Status RandomBytes(void* out, size_t size) {
  // The length parameter has 32 bits: the cast would turn 0x100000001 into 1 and leave the rest
  // unfilled.
  if (size > 0xFFFFFFFFu) return Status::Invalid("too many random bytes asked for at once");
  NTSTATUS status = BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(size),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) return Status::IoError("the system gives no random bytes");
  return Status::Ok();
}

}  // namespace morvane
