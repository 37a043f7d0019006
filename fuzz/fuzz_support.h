// What every fuzz target shares: a file system in memory, new for every
// input, with the input in a scratch folder of it, and quiet standard
// output. No target creates a file on the disk.
#ifndef MORVANE_FUZZ_FUZZ_SUPPORT_H_
#define MORVANE_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/memory_file_system.h"

namespace morvane_fuzz {

// The scratch folder in the file system of the input.
const std::string& ScratchDir();

// A new file system with an empty scratch folder, standard output sent
// nowhere; the one the targets hand to the operations until the next
// Reset.
morvane::MemoryFileSystem& Reset();

// Writes `size` bytes to `name` inside the scratch folder; returns the path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Aborts, so that the fuzzer reports the input, when the scratch folder
// holds anything but the named entries: an operation wrote outside the
// place it was given.
void ExpectOnly(std::initializer_list<const char*> names);

}  // namespace morvane_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif  // MORVANE_FUZZ_FUZZ_SUPPORT_H_
