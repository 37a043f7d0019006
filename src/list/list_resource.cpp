#include "list/list_resource.h"

#include <cstring>

#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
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
void ListTexture(PayloadReader* payload, const char* name, uint32_t headerSize,
                 Reporter& reporter) {
  uint32_t payloadSize = payload->remaining();
  bool hasImage = payloadSize >= headerSize;
  payload->SkipRest();
  reporter.Say("File %s, Size %u\n", name, hasImage ? payloadSize - headerSize : 0);
  if (!hasImage) ReportPayloadMismatch(reporter, name);
}

// Every other type: the line shows the descriptor name and the whole
// payload, unless the resource has no name.
void ListGeneric(PayloadReader* payload, const char* name, Reporter& reporter) {
  if (strcmp(name, kNotAvailable) != 0) {
    reporter.Say("File %s, Size %u\n", name, payload->remaining());
  }
  payload->SkipRest();
}

bool ListPayload(PayloadReader* payload, uint32_t registryIndex, const char* name,
                 Reporter& reporter) {
  switch (registryIndex) {
    case kAudioSectorsType:
      return ListAudioSector(payload, reporter);
    case kMemFileType:
      return ListMemFile(payload, reporter);
    case kMipmapType:
      ListTexture(payload, name, kMipmapHeaderSize, reporter);
      return true;
    case kScriptType:
      return ListScript(payload, reporter);
    case kSoundType:
      return ListSound(payload, reporter);
    case kTextureType:
      ListTexture(payload, name, kTextureHeaderSize, reporter);
      return true;
    default:
      ListGeneric(payload, name, reporter);
      return true;
  }
}

}  // namespace

bool ListResource(const Settings& settings, ArchiveReader* archive, uint32_t registryIndex,
                  uint32_t payloadSize, Reporter& reporter) {
  StreamReader* stream = archive->stream();
  PayloadReader payload(stream, payloadSize);
  if (settings.quietMode || !settings.activeFilter.TypeAccepted(registryIndex)) {
    payload.SkipRest();
    return true;
  }
  // The stream stands behind the entry header and its checksum.
  reporter.Say("\nResource: %s\nOffset: %08X\nSize: %u\n", ResourceTypeRegistry[registryIndex].name,
               stream->Position() - kEntryOverhead, payloadSize);
  bool listed = true;
  if (!settings.rawProcessing) {
    listed = ListPayload(&payload, registryIndex, archive->currentName(), reporter);
  }
  // Whatever a routine left unread, so that the next entry header is read
  // from its own place.
  payload.SkipRest();
  return listed;
}

}  // namespace morvane
