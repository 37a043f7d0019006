/*
 * Spots an output path that would mix its bytes into the run's messages.
 */
#include "resource_io/standard_output.h"

#include "platform/platform.h"

namespace morvane {

bool IsStandardOutputFile(FileSystem& files, const char* path) {
  return files.IsStandardOutput(path) && !files.SameFile(path, kNullDevice);
}

}  // namespace morvane
