/*
 * Keeps one file system in memory for the whole process, which Reset replaces for each input.
 * WriteScratchFile and ExpectOnly dereference it, so Reset must have run before either.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace morvane_fuzz {

namespace {

// Where the tool's messages go: nowhere.
#ifdef _WIN32
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

std::unique_ptr<morvane::MemoryFileSystem>& Files() {
  static std::unique_ptr<morvane::MemoryFileSystem> files;
  return files;
}

// A name in the scratch folder as Names gives it: a folder's with the
// separator at its end.
bool Matches(const std::string& found, const char* name) {
  // With '/' as the separator, "out" accepts "out" and "out/", but not "out2".
  return found == name || found == std::string(name) + morvane::kPathSeparator;
}

}  // namespace

const std::string& ScratchDir() {
  static const std::string folder = "scratch";
  return folder;
}

morvane::MemoryFileSystem& Reset() {
  // A static initializer, so standard output is redirected once, at the first Reset; stderr stays
  // open for ExpectOnly's message.
  static const bool quiet = freopen(kNullDevice, "w", stdout) != nullptr;
  if (!quiet) abort();
  // This destroys the previous file system, so a reference from an earlier Reset dangles.
  Files() = std::make_unique<morvane::MemoryFileSystem>();
  Files()->MakeFolders(ScratchDir());
  return *Files();
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  // The explicit size keeps zero bytes inside the input.
  Files()->WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
  return path;
}

void ExpectOnly(std::initializer_list<const char*> names) {
  for (const std::string& found : Files()->Names(ScratchDir())) {
    bool expected = false;
    for (const char* name : names) expected = expected || Matches(found, name);
    if (!expected) {
      fprintf(stderr, "unexpected file \"%s\" in the scratch folder\n", found.c_str());
      abort();
    }
  }
}

}  // namespace morvane_fuzz
