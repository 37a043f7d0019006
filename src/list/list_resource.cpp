#include "list/list_resource.h"

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "resource_io/payload_reader.h"

namespace morvane {

bool ListsName(const Settings& settings, uint32_t registryIndex) {
  return !settings.quietMode && !settings.rawProcessing &&
         settings.activeFilter.TypeAccepted(registryIndex);
}

Status ListResource(const Settings& settings, ArchiveReader* archive, uint32_t registryIndex,
                    uint32_t payloadSize, Reporter& reporter) {
  StreamReader* stream = archive->stream();
  PayloadReader payload(stream, payloadSize);
  if (settings.quietMode || !settings.activeFilter.TypeAccepted(registryIndex)) {
    payload.SkipRest();
    return Status::Ok();
  }
  // The stream stands behind the entry header and its checksum. The line
  // shows the offset as the format's 32-bit fields hold one: its low 32
  // bits, which wrap in a data stream past 4 GiB.
  uint64_t offset = stream->Position() - kEntryOverhead;
  reporter.Say("\nResource: %s\nOffset: %08X\nSize: %u\n", ResourceTypeRegistry[registryIndex].name,
               static_cast<uint32_t>(offset), payloadSize);
  Status listed;
  // Under -r only the entry's own lines are shown.
  if (ListsName(settings, registryIndex)) {
    listed = KindOf(registryIndex).list(&payload, archive->currentName(), reporter);
  }
  // Whatever a routine left unread, so that the next entry header is read
  // from its own place.
  payload.SkipRest();
  return listed;
}

}  // namespace morvane
