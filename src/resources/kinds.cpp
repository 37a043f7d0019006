/*
 * Binds each registry type that has a payload layout of its own to the routines that list, extract
 * and build it, and keeps one generic entry for the rest. KindOf looks a type up in the table and
 * falls back to the generic entry, so a caller gets a usable kind for whatever index it passes.
 * The entries are constants that live as long as the program, so the returned references may be
 * kept.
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

// Edit forms: layout reader, head maker, image header size, file form, addable.
const ResourceKind kGenericKind = {kNoType,
                                   ListGeneric,
                                   ExtractRaw,
                                   BuildGenericResource,
                                   {nullptr, nullptr, 0, true, true},
                                   /*facts=*/nullptr,
                                   false};

// The types with a payload layout of their own.
const ResourceKind kKinds[] = {
    {kAudioSectorsType,
     ListAudioSector,
     ExtractAudioSector,
     BuildAudioSector,
     {ReadAudioSectorLayout, AudioSectorHeadFor, 0, true, true},
     ReadAudioSectorFacts,
     false},
    {kMemFileType,
     ListMemFile,
     ExtractMemFile,
     BuildMemFile,
     {ReadMemFileLayout, MemFileHeadFor, 0, true, true},
     ReadMemFileFacts,
     false},
    {kMipmapType,
     ListMipmap,
     ExtractMipmap,
     BuildMipmap,
     {nullptr, nullptr, kMipmapHeaderSize, true, true},
     ReadMipmapFacts,
     false},
    {kScriptType,
     ListScript,
     ExtractScript,
     BuildScript,
     {ReadScriptLayout, nullptr, 0, false, false},
     ReadScriptFacts,
     true},
    {kSoundType,
     ListSound,
     ExtractSound,
     BuildSound,
     {ReadSoundLayout, SoundHeadFor, 0, true, true},
     ReadSoundFacts,
     false},
    {kTextureType,
     ListTexture,
     ExtractTexture,
     BuildTexture,
     {nullptr, nullptr, kTextureHeaderSize, true, true},
     ReadTextureFacts,
     false},
};

}  // namespace

// The first row with the index wins, so a second row for the same type would not be reached.
const ResourceKind& KindOf(uint32_t registryIndex) {
  for (const ResourceKind& kind : kKinds) {
    if (kind.registryIndex == registryIndex) return kind;
  }
  // An index without a row is not an error: its payload is handled as one opaque block.
  return kGenericKind;
}

// Bypasses the table, for callers that want the opaque handling even for a type that has its own
// row.
const ResourceKind& GenericKind() { return kGenericKind; }

}  // namespace morvane
