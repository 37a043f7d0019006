/*
 * The parts of the tool runner that need no system calls of their own: running to the end in one
 * call, judging a finished run, reading captured output and listing folders. Paths go through
 * PathOf on the way in and NameOf on the way out, so names stay UTF-8 throughout.
 */
#include "support/run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace morvane_test {

namespace {

// Names are UTF-8 texts; the file system library takes them as such only
// through u8path (elsewhere Windows would read them in its ANSI code page).
std::filesystem::path PathOf(const std::string& name) { return std::filesystem::u8path(name); }

// The generic form separates with forward slashes on Windows too, so tests can expect "a/b.txt"
// everywhere.
std::string NameOf(const std::filesystem::path& path) {
  std::string name = path.generic_u8string();
  return name;
}

// AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer all report
// on standard error; the tool itself writes nothing there.
bool HasSanitizerReport(const std::string& err) {
  // UndefinedBehaviorSanitizer's lines say "runtime error:" without naming a sanitizer, hence the
  // second search.
  return err.find("Sanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

}  // namespace

std::string Slurp(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the carriage return directly before a line feed goes: "a\r\r\nb" becomes "a\r\nb", and
    // a lone one stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

ToolResult RunTool(const std::vector<std::string>& args, const std::string& directory,
                   const RunLimits& limits) {
  // The temporary process object, and with it the capture folder, lasts until Wait has copied the
  // output into the result.
  return ToolProcess(args, directory, limits).Wait();
}

namespace detail {

void CheckRun(const std::vector<std::string>& args, const RunLimits& limits,
              const ToolResult& result) {
  std::string command = "morvane";
  for (const std::string& arg : args) command += " " + arg;
  if (result.timedOut) {
    // ADD_FAILURE does not stop the test, so a run that timed out is still searched for a
    // sanitizer report.
    ADD_FAILURE() << command << ": killed after " << limits.timeoutSeconds << " s";
  }
  if (HasSanitizerReport(result.err)) ADD_FAILURE() << command << ":\n" << result.err;
}

}  // namespace detail

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(path_), ignored);
}

std::vector<std::string> ListFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PathOf(directory))) {
    if (entry.is_regular_file()) {
      files.push_back(NameOf(std::filesystem::relative(entry.path(), PathOf(directory))));
    }
  }
  // Directory iteration has no fixed order; sorting makes the lists comparable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListEntries(const std::string& directory) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PathOf(directory))) {
    entries.push_back(NameOf(std::filesystem::relative(entry.path(), PathOf(directory))));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace morvane_test
