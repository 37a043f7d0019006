#include "resources/script.h"

#include <cstdio>
#include <string>

#include "archive/byte_order.h"

namespace morvane {

namespace {

// The four hash words and the name length, read as one block.
constexpr uint32_t kFileRecordHeadSize = 18;

}  // namespace

bool ListScript(PayloadReader* payload) {
  uint16_t directoryLength = 0;
  std::string directory;
  uint32_t fileCount = 0;
  payload->ReadU16(&directoryLength);
  payload->ReadName(directoryLength, &directory);
  payload->ReadU32(&fileCount);
  printf("Directory %s, # Files: %u\n", directory.c_str(), fileCount);
  uint8_t head[kFileRecordHeadSize];
  // A count larger than the records the payload holds ends at the payload.
  for (uint32_t i = 0; i < fileCount && payload->ReadExact(head, sizeof(head)); ++i) {
    std::string name;
    uint32_t size = 0;
    payload->ReadName(LoadU16(head + 16), &name);
    payload->ReadU32(&size);
    printf("  -- File %s, Size: %u,\n     Hash: %08X %08X %08X %08X\n", name.c_str(), size,
           LoadU32(head), LoadU32(head + 4), LoadU32(head + 8), LoadU32(head + 12));
    payload->Skip(size);
  }
  FinishPayload(payload, directory.c_str());
  return true;
}

}  // namespace morvane
