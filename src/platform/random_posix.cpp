/*
 * Fills a buffer from getrandom, looping until the last byte has come.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/random.h"

namespace morvane {

Status RandomBytes(void* out, size_t size) {
  uint8_t* bytes = static_cast<uint8_t*>(out);
  while (size > 0) {
    ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Status::IoError("the system gives no random bytes");
    }
    // getrandom may deliver fewer bytes than asked for; the next round continues behind them.
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return Status::Ok();
}

}  // namespace morvane
