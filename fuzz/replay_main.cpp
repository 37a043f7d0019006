// Feeds every file of the folders named on the command line to a fuzz
// target, so that the normal test suite replays corpora and regressions
// without libFuzzer. A folder that is missing, or a replay of no input at
// all, fails: a corpus that went astray must not pass as replayed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"

namespace {

// Git keeps an empty folder only with a placeholder file; it is no input.
bool IsPlaceholder(const std::filesystem::path& path) { return path.filename() == ".keep"; }

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  bool missing = false;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!std::filesystem::is_directory(argv[i], error)) {
      fprintf(stderr, "no folder %s\n", argv[i]);
      missing = true;
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
      if (!entry.is_regular_file() || IsPlaceholder(entry.path())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
      fprintf(stderr, "replay %s\n", entry.path().string().c_str());
      LLVMFuzzerTestOneInput(data.data(), data.size());
      ++replayed;
    }
  }
  fprintf(stderr, "replayed %zu inputs\n", replayed);
  if (missing || replayed == 0) {
    fprintf(stderr, "replay failed: %s\n", missing ? "a folder is missing" : "no input");
    return 1;
  }
  return 0;
}
