// Files that an interrupted run must not leave behind. A file registered
// here is removed when the process is ended by an interrupt (Ctrl-C), a
// termination request or a hang-up: SIGINT, SIGTERM and SIGHUP here, the
// console's Ctrl-C, Ctrl-Break and close events on Windows. The process
// then ends as the signal would have ended it. A process killed outright
// (SIGKILL) gets no chance to remove anything.
#ifndef MORVANE_PLATFORM_INTERRUPT_REMOVAL_H_
#define MORVANE_PLATFORM_INTERRUPT_REMOVAL_H_

namespace morvane {

// Registers `path` for removal on an interrupt; the path is copied, and
// should be absolute, since the current directory may change meanwhile.
// Returns the registration for ForgetOnInterrupt, or -1 when no more paths
// can be registered (the file is then simply not removed).
int RemoveOnInterrupt(const char* path);

// Ends a registration (a file renamed or removed by the caller); -1 is
// ignored.
void ForgetOnInterrupt(int registration);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_INTERRUPT_REMOVAL_H_
