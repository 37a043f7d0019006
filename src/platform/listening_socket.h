// How the server of `v` holds its port: alone. The HTTP library's default
// on Linux (SO_REUSEPORT) would let a second listener of the same user
// share the port and take part of the requests, the token among them.
#ifndef MORVANE_PLATFORM_LISTENING_SOCKET_H_
#define MORVANE_PLATFORM_LISTENING_SOCKET_H_

#include <cstdint>

namespace morvane {

// Sets the options of a socket about to be bound for listening (its
// descriptor, or its SOCKET handle on Windows): the port may be bound
// again while connections of an ended run linger (SO_REUSEADDR here), and
// by no other socket while it is held (SO_EXCLUSIVEADDRUSE on Windows,
// where SO_REUSEADDR would let one take it over).
void PrepareListeningSocket(uintptr_t socket);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_LISTENING_SOCKET_H_
