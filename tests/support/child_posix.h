// What a forked child does before it becomes the tool, shared by the POSIX
// process runners of the test support.
#ifndef MORVANE_TESTS_SUPPORT_CHILD_POSIX_H_
#define MORVANE_TESTS_SUPPORT_CHILD_POSIX_H_

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace morvane_test {

// Standard input from /dev/null, standard output into a new file at
// `outPath`, and `dir` as the current directory. False when one of them
// cannot be had.
inline bool RedirectInputAndOutput(const std::string& dir, const std::string& outPath) {
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0 || chdir(dir.c_str()) != 0) return false;
  dup2(in, 0);
  dup2(out, 1);
  return true;
}

// Becomes `morvane args...`; ends the child with 127 when that fails.
[[noreturn]] inline void ExecTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string binary = MORVANE_BINARY;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_CHILD_POSIX_H_
