#include "list/list_resource.h"

#include <cstdio>
#include <cstring>

#include "archive/entry.h"
#include "cli/resource_types.h"
#include "descriptor/descriptor.h"
#include "resources/audio_sector.h"
#include "resources/mem_file.h"
#include "resources/payload_reader.h"
#include "resources/script.h"
#include "resources/sound.h"
#include "resources/texture.h"

namespace morvane {

namespace {

// Textures and mipmaps carry no name of their own: the line shows the
// descriptor name and the size of the image behind the header. A payload
// too short for its header holds no image.
void ListTexture(PayloadReader* payload, const char* name, uint32_t headerSize) {
  uint32_t payloadSize = payload->remaining();
  bool hasImage = payloadSize >= headerSize;
  payload->SkipRest();
  printf("File %s, Size %u\n", name, hasImage ? payloadSize - headerSize : 0);
  if (!hasImage) ReportPayloadMismatch(name);
}

// Every other type: the line shows the descriptor name and the whole
// payload, unless the resource has no name.
void ListGeneric(PayloadReader* payload, const char* name) {
  if (strcmp(name, kNotAvailable) != 0) printf("File %s, Size %u\n", name, payload->remaining());
  payload->SkipRest();
}

bool ListPayload(PayloadReader* payload, uint32_t registryIndex, const char* name) {
  switch (registryIndex) {
    case kAudioSectorsType:
      return ListAudioSector(payload);
    case kMemFileType:
      return ListMemFile(payload);
    case kMipmapType:
      ListTexture(payload, name, kMipmapHeaderSize);
      return true;
    case kScriptType:
      return ListScript(payload);
    case kSoundType:
      return ListSound(payload);
    case kTextureType:
      ListTexture(payload, name, kTextureHeaderSize);
      return true;
    default:
      ListGeneric(payload, name);
      return true;
  }
}

}  // namespace

bool ListResource(const Settings& settings, SdsArchive* archive, uint32_t registryIndex,
                  uint32_t payloadSize) {
  DataStream* stream = archive->stream();
  PayloadReader payload(stream, payloadSize);
  if (settings.quietMode || !settings.activeFilter.TypeAccepted(registryIndex)) {
    payload.SkipRest();
    return true;
  }
  // The stream stands behind the entry header and its checksum.
  printf("\nResource: %s\nOffset: %08X\nSize: %u\n", ResourceTypeRegistry[registryIndex].name,
         stream->Position() - kEntryOverhead, payloadSize);
  bool listed = true;
  if (!settings.rawProcessing) {
    listed = ListPayload(&payload, registryIndex, archive->currentName());
  }
  // Whatever a routine left unread, so that the next entry header is read
  // from its own place.
  payload.SkipRest();
  return listed;
}

}  // namespace morvane
