#include "transfer/build_resource.h"

#include <cstdio>

#include "cli/resource_types.h"
#include "resources/generic.h"

namespace morvane {

namespace {

struct TypedBuilder {
  uint32_t registryIndex;
  Builder build;
};

// The types with a payload layout of their own. Until their builders exist
// their files are taken as whole payloads like those of every other type.
const TypedBuilder kTypedBuilders[] = {
    {kAudioSectorsType, BuildGenericResource}, {kMemFileType, BuildGenericResource},
    {kMipmapType, BuildGenericResource},       {kScriptType, BuildGenericResource},
    {kSoundType, BuildGenericResource},        {kTextureType, BuildGenericResource},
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

bool BuildResource(BuildContext& context, const TiXmlElement& resource) {
  ResourceDefinition definition;
  if (!ParseResourceDefinition(resource, &definition)) {
    printf("Incorrect resource definition! (Type: %X, Name: %s, Path: %s)\n", definition.type,
           TextOrNull(definition.name), TextOrNull(definition.path));
    return false;
  }
  // A texture is extracted under its name as its path, without a Name.
  if (!definition.raw() && definition.type == kTextureType && definition.name == nullptr) {
    definition.name = definition.path;
  }
  return BuilderFor(definition)(context, definition);
}

}  // namespace morvane
