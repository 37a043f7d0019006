/*
 * Finds the list, extract and build routines for a registry index. KindOf searches the table of
 * types with their own layout and falls back to the generic kind, so callers always get a kind.
 * The references lead to constants that live as long as the program.
 */
#include "resources/kinds.h"

#include "format/resource_types.h"
#include "resources/audio_sector.h"
#include "resources/generic.h"
#include "resources/mem_file.h"
#include "resources/script.h"
#include "resources/sound.h"
#include "resources/texture.h"

namespace morvane {

namespace {

// Not part of kKinds, so the search never compares its kNoType.
const ResourceKind kGenericKind = {kNoType, ListGeneric, ExtractRaw, BuildGenericResource};

// The types with a payload layout of their own.
const ResourceKind kKinds[] = {
    {kAudioSectorsType, ListAudioSector, ExtractAudioSector, BuildAudioSector},
    {kMemFileType, ListMemFile, ExtractMemFile, BuildMemFile},
    {kMipmapType, ListMipmap, ExtractMipmap, BuildMipmap},
    {kScriptType, ListScript, ExtractScript, BuildScript},
    {kSoundType, ListSound, ExtractSound, BuildSound},
    {kTextureType, ListTexture, ExtractTexture, BuildTexture},
};

}  // namespace

const ResourceKind& KindOf(uint32_t registryIndex) {
  for (const ResourceKind& kind : kKinds) {
    if (kind.registryIndex == registryIndex) return kind;
  }
  return kGenericKind;
}

const ResourceKind& GenericKind() { return kGenericKind; }

}  // namespace morvane
