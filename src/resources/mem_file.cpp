#include "resources/mem_file.h"

#include <cstdio>
#include <string>

namespace morvane {

bool ListMemFile(PayloadReader* payload) {
  uint32_t nameLength = 0;
  std::string name;
  uint32_t fileCount = 0;
  payload->ReadU32(&nameLength);
  payload->ReadName(nameLength, &name);
  if (payload->ReadU32(&fileCount) && fileCount != 1) {
    // Nothing behind the count can be interpreted; the payload size still
    // tells where the next entry begins.
    printf("# Files != 1!\n");
    payload->SkipRest();
    return true;
  }
  uint32_t fileSize = 0;
  payload->ReadU32(&fileSize);
  printf("File %s, Size: %u\n", name.c_str(), fileSize);
  payload->Skip(fileSize);
  FinishPayload(payload, name.c_str());
  return true;
}

}  // namespace morvane
