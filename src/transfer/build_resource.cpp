#include "transfer/build_resource.h"

#include "format/resource_types.h"
#include "resources/audio_sector.h"
#include "resources/generic.h"
#include "resources/mem_file.h"
#include "resources/script.h"
#include "resources/sound.h"
#include "resources/texture.h"

namespace morvane {

namespace {

struct TypedBuilder {
  uint32_t registryIndex;
  Builder build;
};

// The types with a payload layout of their own.
const TypedBuilder kTypedBuilders[] = {
    {kAudioSectorsType, BuildAudioSector},
    {kMemFileType, BuildMemFile},
    {kMipmapType, BuildMipmap},
    {kScriptType, BuildScript},
    {kSoundType, BuildSound},
    {kTextureType, BuildTexture},
};

const char* TextOrNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

Builder BuilderFor(const ResourceDefinition& definition) {
  if (!definition.raw()) {
    for (const TypedBuilder& typed : kTypedBuilders) {
      if (typed.registryIndex == definition.type) return typed.build;
    }
  }
  return BuildGenericResource;
}

bool BuildResource(BuildContext& context, ResourceDefinition& definition, bool correct) {
  if (!correct) {
    context.reporter.Stopped("Incorrect resource definition! (Type: %X, Name: %s, Path: %s)\n",
                             definition.type, TextOrNull(definition.name),
                             TextOrNull(definition.path));
    return false;
  }
  // A texture is extracted under its name as its path, without a Name.
  if (!definition.raw() && definition.type == kTextureType && definition.name == nullptr) {
    definition.name = definition.path;
  }
  return BuilderFor(definition)(context, definition);
}

}  // namespace morvane
