#include "resources/sound.h"

#include <cstdio>
#include <string>

namespace morvane {

bool ListSound(PayloadReader* payload) {
  uint8_t nameLength = 0;
  std::string name;
  uint32_t bankSize = 0;
  payload->ReadU8(&nameLength);
  payload->ReadName(nameLength, &name);
  payload->ReadU32(&bankSize);
  printf("Sound %s, Size %u\n", name.c_str(), bankSize);
  payload->Skip(bankSize);
  FinishPayload(payload, name.c_str());
  return true;
}

}  // namespace morvane
