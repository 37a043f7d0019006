#include "list/list_resource.h"

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "resource_io/payload_reader.h"

namespace morvane {

bool ListsName(const ListOptions& options, uint32_t registryIndex) {
  return !options.quiet && !options.raw && options.selection.types.TypeAccepted(registryIndex);
}

Status ListResource(const ListOptions& options, ArchiveReader* archive, uint32_t registryIndex,
                    uint32_t payloadSize, Reporter& reporter) {
  StreamReader* stream = archive->stream();
  PayloadReader payload(stream, payloadSize);
  if (options.quiet || !options.selection.types.TypeAccepted(registryIndex)) {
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
  if (ListsName(options, registryIndex)) {
    listed = KindOf(registryIndex).list(&payload, archive->currentName(), reporter);
  }
  // Whatever a routine left unread, so that the next entry header is read
  // from its own place.
  payload.SkipRest();
  return listed;
}

}  // namespace morvane
