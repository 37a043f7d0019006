#include "resources/audio_sector.h"

#include <cstdio>
#include <string>

namespace morvane {

bool ListAudioSector(PayloadReader* payload) {
  uint8_t nameLength = 0;
  std::string name;
  payload->ReadU8(&nameLength);
  payload->ReadName(nameLength, &name);
  // The data is whatever follows the name.
  uint32_t dataSize = payload->remaining();
  printf("File %s, Size: %u\n", name.c_str(), dataSize);
  payload->Skip(dataSize);
  FinishPayload(payload, name.c_str());
  return true;
}

}  // namespace morvane
