// The classic library and the tool's reader on the same text, read as a
// descriptor: the names they yield must agree (xml_diff.h).
#include "fuzz_support.h"
#include "xml_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane_fuzz::CompareDescriptors(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
