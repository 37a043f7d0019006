#include "kinds/payload_layout.h"

#include "kinds/kinds.h"

namespace morvane {

const std::vector<ScriptRecord>& PayloadLayout::records() const {
  static const std::vector<ScriptRecord> kNone;
  return script != nullptr ? script->records : kNone;
}

PayloadLayout ReadPayloadLayout(uint32_t registryIndex, PayloadReader* payload) {
  uint32_t size = payload->remaining();
  PayloadLayout layout;
  LayoutReader read = KindOf(registryIndex).edit.readLayout;
  if (read != nullptr) read(payload, &layout);
  // A script directory's head ends before its records, where its reader
  // marked it; every other head ends where its reader stopped.
  if (layout.script == nullptr) layout.headEnd = size - payload->remaining();
  // A head cut short by the payload's end cannot be given new data.
  if (payload->shortfall()) layout.known = false;
  payload->SkipRest();
  return layout;
}

}  // namespace morvane
