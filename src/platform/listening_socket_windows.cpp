/*
 * Claims the port for one socket; the option counts only when set before bind.
 */
#include <winsock2.h>

#include "platform/listening_socket.h"

namespace morvane {

void PrepareListeningSocket(uintptr_t socket) {
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&yes), sizeof(yes));
}

}  // namespace morvane
