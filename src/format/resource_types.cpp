/*
 * Keeps the type table in byte order of the names and finds a name in it by binary search, the
 * position found being the type's index.
 */
#include "format/resource_types.h"

#include <cstring>

namespace morvane {

// A row put in the middle shifts every later index, so the TypeIndex values must move with it.
const ResourceTypeInfo ResourceTypeRegistry[kResourceTypeCount] = {
    {"Actors", 4, 0},
    {"AnimalTrafficPaths", 1, 0},
    {"Animation2", 1, 0},
    {"AudioSectors", 6, 0},
    {"Collisions", 2, 0},
    {"Cutscene", 3, 0},
    {"Effects", 2, 0},
    {"EntityDataStorage", 1, 0},
    {"FrameNameTable", 3, 0},
    {"FrameResource", 28, 0},
    {"FxActor", 1, 0},
    {"FxAnimSet", 1, 0},
    {"IndexBufferPool", 2, 3},
    {"ItemDesc", 3, 0},
    {"MemFile", 2, 0},
    {"Mipmap", 2, 0},
    {"NAV_AIWORLD_DATA", 0, 0},
    {"NAV_HPD_DATA", 0, 1},
    {"NAV_OBJ_DATA", 0, 2},
    {"PREFAB", 0, 3},
    {"Script", 2, 0, true},
    {"Sound", 5, 0},
    {"SoundTable", 2, 0},
    {"Speech", 2, 0},
    {"Table", 1, 0},
    {"Texture", 2, 0},
    {"Translokator", 1, 0},
    {"VertexBufferPool", 2, 2},
    {"XML", 3, 0},
};

// "Sound" probes 14 (MemFile), then 21, its index.
uint32_t LookupType(const char* name) {
  int low = 0;
  // Signed, because a name below "Actors" brings it to -1, which ends the loop.
  int high = kResourceTypeCount - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = strcmp(name, ResourceTypeRegistry[middle].name);
    if (order == 0) return static_cast<uint32_t>(middle);
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return kNoType;
}

}  // namespace morvane
