// What every fuzz target shares: a scratch folder of its own, the input
// written to a file there, and quiet standard output.
#ifndef MORVANE_FUZZ_FUZZ_SUPPORT_H_
#define MORVANE_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace morvane_fuzz {

// The process's scratch folder, created on first use and emptied by Reset().
const std::string& ScratchDir();

// Empties the scratch folder and sends standard output to /dev/null. Stops
// the process when the run before changed the current directory.
void Reset();

// Writes `size` bytes to `name` inside the scratch folder; returns the path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Aborts, so that the fuzzer reports the input, when the scratch folder
// holds anything but the named entries: an operation wrote outside the
// place it was given.
void ExpectOnly(std::initializer_list<const char*> names);

}  // namespace morvane_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif  // MORVANE_FUZZ_FUZZ_SUPPORT_H_
