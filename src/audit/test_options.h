// What `t` is asked to do, filled once from the command line.
#ifndef MORVANE_AUDIT_TEST_OPTIONS_H_
#define MORVANE_AUDIT_TEST_OPTIONS_H_

namespace morvane {

// The text is borrowed from the argument list; nullptr means not given.
struct TestOptions {
  const char* input = nullptr;  // the archive
  bool raw = false;             // -r: no typed head is checked
  bool quiet = false;           // -q: the faults alone
};

}  // namespace morvane

#endif  // MORVANE_AUDIT_TEST_OPTIONS_H_
