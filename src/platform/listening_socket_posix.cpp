/*
 * Turns on address reuse alone; SO_REUSEPORT stays as the socket has it.
 */
#include <sys/socket.h>

#include "platform/listening_socket.h"

namespace morvane {

void PrepareListeningSocket(uintptr_t socket) {
  int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

}  // namespace morvane
