#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace morvane_fuzz {

namespace {

// Where the tool's messages go: nowhere.
#ifdef _WIN32
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

std::string StartingDirectory() {
  static const std::string directory = std::filesystem::current_path().string();
  return directory;
}

// A new folder of its own under the system's temporary folder.
std::string MakeScratchFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                      ("morvane-fuzz-" + std::to_string(random() % 1000000000));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) return candidate.string();
  }
  abort();
}

}  // namespace

const std::string& ScratchDir() {
  // Never destroyed, so that the exit handler below can still use it.
  static const std::string* directory = [] {
    StartingDirectory();
    std::string folder = MakeScratchFolder();
    if (freopen(kNullDevice, "w", stdout) == nullptr) abort();
    return new std::string(folder);
  }();
  static const bool removeAtExit = atexit([] {
                                     std::error_code ignored;
                                     std::filesystem::remove_all(*directory, ignored);
                                   }) == 0;
  (void)removeAtExit;
  return *directory;
}

void Reset() {
  const std::string& scratch = ScratchDir();
  std::error_code ignored;
  // No operation changes the current directory, whatever its input.
  if (std::filesystem::current_path(ignored).string() != StartingDirectory()) {
    fprintf(stderr, "the current directory changed\n");
    abort();
  }
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  return path;
}

void ExpectOnly(std::initializer_list<const char*> names) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ignored)) {
    std::string found = entry.path().filename().string();
    bool expected = false;
    for (const char* name : names) expected = expected || found == name;
    if (!expected) {
      fprintf(stderr, "unexpected file \"%s\" in the scratch folder\n", found.c_str());
      abort();
    }
  }
}

}  // namespace morvane_fuzz
