#include "transfer/extract_resource.h"

#include "resources/kinds.h"
#include "transfer/sds_dump.h"

namespace morvane {

void ExtractResource(ExtractionContext& context, uint32_t registryIndex, uint32_t payloadSize,
                     const TypeFilter& filter, bool raw, FileWriter* dump,
                     std::vector<uint32_t>* runningNumbers) {
  PayloadReader payload(context.archive.stream(), payloadSize);
  if (!filter.TypeAccepted(registryIndex)) {
    payload.SkipRest();
    return;
  }
  uint32_t& runningNumber = (*runningNumbers)[context.archive.entryHeader().typeId];
  if (dump != nullptr) {
    // Write errors are sticky on the dump file and reported when it is closed.
    if (WriteDumpRecordHeader(dump, context.archive, registryIndex).ok()) {
      CopyToFile(payloadSize, dump, &payload, &context.buffer).IgnoreError();
    }
  } else {
    ExtractedResource resource = {registryIndex, runningNumber, payload};
    const ResourceKind& kind = raw ? GenericKind() : KindOf(registryIndex);
    // A failure has been reported; the next resource is extracted all the same.
    kind.extract(context, resource).IgnoreError();
  }
  // Whatever an extractor left unread, so that the next entry header is
  // read from its own place.
  payload.SkipRest();
  runningNumber += 1;
}

}  // namespace morvane
