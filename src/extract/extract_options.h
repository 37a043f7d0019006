// What `e` is asked to do, from the command line, the page of `v` or a
// dropped archive.
#ifndef MORVANE_EXTRACT_EXTRACT_OPTIONS_H_
#define MORVANE_EXTRACT_EXTRACT_OPTIONS_H_

#include <cstdint>
#include <vector>

#include "settings/resource_selection.h"

namespace morvane {

// The texts are borrowed from the argument list (or are literals); nullptr
// means not given.
struct ExtractOptions {
  const char* input = nullptr;   // the archive
  const char* output = nullptr;  // -o: the folder, or the dump under -s
  bool raw = false;              // -r: every resource as raw data
  ResourceSelection selection;   // -f, -p
  // The page of `v`: only the resources of these numbers (#N), of those
  // the selection takes; all while empty.
  std::vector<uint32_t> numbers;
  bool split = true;                         // -s: one sds dump instead of a file per resource
  bool writeStreamMap = true;                // -n: none
  const char* streamMapName = "Stream.xml";  // -m
  // -k: script files and named generic resources are written under their
  // stored names, as paths inside the output folder.
  bool keepNames = false;
};

}  // namespace morvane

#endif  // MORVANE_EXTRACT_EXTRACT_OPTIONS_H_
