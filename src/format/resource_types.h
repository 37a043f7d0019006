// The 29 resource types Morvane knows. A type's position in the registry,
// its registry index, identifies it everywhere inside the tool.
#ifndef MORVANE_FORMAT_RESOURCE_TYPES_H_
#define MORVANE_FORMAT_RESOURCE_TYPES_H_

#include <cstdint>

namespace morvane {

struct ResourceTypeInfo {
  const char* name;     // as archives carry it, case-sensitive
  uint32_t version;     // every entry of this type carries it (as 16 bits)
  uint32_t tableValue;  // follows the name in an archive's type table
  // The payload is a directory of named files, which extraction writes
  // each as a file of its own: the type's stream map record names each in
  // an element of its own instead of one Path.
  bool namesEachFile = false;
};

constexpr uint32_t kResourceTypeCount = 29;
constexpr uint32_t kNoType = 0xFFFFFFFF;

// Sorted by name in byte order; the indices are part of the tool's contract.
extern const ResourceTypeInfo ResourceTypeRegistry[kResourceTypeCount];

// Registry indices of the types with their own payload layout.
enum TypeIndex : uint32_t {
  kAudioSectorsType = 3,
  kMemFileType = 14,
  kMipmapType = 15,
  kScriptType = 20,
  kSoundType = 21,
  kTextureType = 25,
};

// The registry index of `name`, or kNoType when the registry lacks it.
uint32_t LookupType(const char* name);

}  // namespace morvane

#endif  // MORVANE_FORMAT_RESOURCE_TYPES_H_
