/*
 * Joins strings into the two names a replacement needs. Whether a temporary name is free shows
 * only when the caller creates the file.
 */
#include "platform/replacement_name.h"

#include <chrono>
#include <cstdint>
#include <random>

#include "platform/platform.h"

namespace morvane {

namespace {

// At most 1 + 200 + 9 + 6 = 216 bytes with the dot, ".morvane-" and the suffix.
constexpr size_t kMaxNameKept = 200;

std::string RandomSuffix() {
  // Seeded once per process; each call then moves the state on.
  static uint64_t state =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(std::random_device()()) << 32);
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // splitmix64
  state += 0x9E3779B97F4A7C15ull;
  uint64_t bits = state;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
  bits ^= bits >> 31;
  std::string suffix;
  // Six base-62 digits, lowest first: about 57 billion suffixes.
  for (int i = 0; i < 6; ++i, bits /= 62) suffix += kDigits[bits % 62];
  return suffix;
}

}  // namespace

std::string AbsolutePath(const std::string& path, const std::string& currentFolder) {
  if (IsAbsolutePath(path.c_str()) || currentFolder.empty()) return path;
  return currentFolder + kPathSeparator + path;
}

std::string TemporaryName(const std::string& folder, const std::string& name) {
  return folder + "." + name.substr(0, kMaxNameKept) + ".morvane-" + RandomSuffix();
}

}  // namespace morvane
