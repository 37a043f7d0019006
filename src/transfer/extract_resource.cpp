#include "transfer/extract_resource.h"

#include "format/resource_types.h"
#include "resources/audio_sector.h"
#include "resources/generic.h"
#include "resources/mem_file.h"
#include "resources/script.h"
#include "resources/sound.h"
#include "resources/texture.h"
#include "transfer/sds_dump.h"

namespace morvane {

namespace {

struct TypedExtractor {
  uint32_t registryIndex;
  Extractor extract;
};

// The types with a payload layout of their own.
const TypedExtractor kTypedExtractors[] = {
    {kAudioSectorsType, ExtractAudioSector},
    {kMemFileType, ExtractMemFile},
    {kMipmapType,
     [](ExtractionContext& context, const ExtractedResource& resource) {
       return ExtractTexture(context, resource, true);
     }},
    {kScriptType, ExtractScript},
    {kSoundType, ExtractSound},
    {kTextureType,
     [](ExtractionContext& context, const ExtractedResource& resource) {
       return ExtractTexture(context, resource, false);
     }},
};

}  // namespace

Extractor ExtractorFor(uint32_t registryIndex, bool rawProcessing) {
  if (!rawProcessing) {
    for (const TypedExtractor& typed : kTypedExtractors) {
      if (typed.registryIndex == registryIndex) return typed.extract;
    }
  }
  return ExtractRaw;
}

bool ExtractResource(ExtractionContext& context, uint32_t registryIndex, uint32_t payloadSize,
                     File* dump, std::vector<uint32_t>* runningNumbers) {
  PayloadReader payload(context.archive.stream(), payloadSize);
  if (!context.settings.activeFilter.TypeAccepted(registryIndex)) {
    payload.SkipRest();
    return true;
  }
  uint32_t& runningNumber = (*runningNumbers)[context.archive.entryHeader().typeId];
  bool result = true;
  if (dump != nullptr) {
    // Write errors are sticky on the dump file and reported when it is closed.
    if (WriteDumpRecordHeader(dump, context.archive, registryIndex)) {
      CopyToFile(payloadSize, dump, &payload, &context.buffer);
    }
  } else {
    ExtractedResource resource = {registryIndex, runningNumber, payload};
    result = ExtractorFor(registryIndex, context.settings.rawProcessing)(context, resource);
  }
  // Whatever an extractor left unread, so that the next entry header is
  // read from its own place.
  payload.SkipRest();
  runningNumber += 1;
  return result;
}

}  // namespace morvane
