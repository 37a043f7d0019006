// An interrupt taken as a request to end a program that serves until it
// is asked to (`v`), instead of ending the process on the spot: the
// program then ends as it chooses, with its own exit status.
#ifndef MORVANE_PLATFORM_INTERRUPT_CALL_H_
#define MORVANE_PLATFORM_INTERRUPT_CALL_H_

#include "platform/status.h"

namespace morvane {

using InterruptCall = void (*)(void* context);

// From now on, Ctrl-C and a termination request (SIGINT, SIGTERM here;
// the console's Ctrl-C and Ctrl-Break on Windows) call `call(context)`
// on a thread of the platform's, outside any signal handler, so that
// `call` may do whatever a thread may. Once per process; `context`
// outlives it. IoError when the handler cannot be installed.
[[nodiscard]] Status CallOnInterrupt(InterruptCall call, void* context);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_INTERRUPT_CALL_H_
