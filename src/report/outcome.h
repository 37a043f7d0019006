// How one run of the tool ended. The values are the process's exit status,
// the same on every platform, so that scripts, makefiles and batch files
// can tell a run that did everything from one that did not.
#ifndef MORVANE_REPORT_OUTCOME_H_
#define MORVANE_REPORT_OUTCOME_H_

namespace morvane {

enum class Outcome : int {
  kDone = 0,     // everything asked was done; notices that lose nothing
  kLeftOut = 1,  // ran to its end, but a resource, a file or bytes were left out
  kStopped = 2,  // could not run, or stopped before its end
};

// The worse of two outcomes: a run that stopped stays stopped whatever
// else it left out.
inline Outcome Worse(Outcome first, Outcome second) {
  return static_cast<int>(first) >= static_cast<int>(second) ? first : second;
}

inline int ExitStatus(Outcome outcome) { return static_cast<int>(outcome); }

}  // namespace morvane

#endif  // MORVANE_REPORT_OUTCOME_H_
