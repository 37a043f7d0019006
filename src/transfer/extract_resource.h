// Extraction of one resource: the type filter, the sds dump, or the
// extractor of the resource's kind.
#ifndef MORVANE_TRANSFER_EXTRACT_RESOURCE_H_
#define MORVANE_TRANSFER_EXTRACT_RESOURCE_H_

#include <cstdint>
#include <vector>

#include "format/type_filter.h"
#include "platform/file.h"
#include "resources/extraction_context.h"

namespace morvane {

// Extracts the resource whose entry the archive has just read, with
// `payloadSize` bytes of payload: skipped when the type filter rejects it,
// copied into `dump` when one is given, else handed to the extractor of its
// kind (the generic kind under -r). The whole payload is consumed.
// `runningNumbers` counts, per archive type id, the resources dispatched so
// far. An extractor that fails has said why, and the walk goes on with the
// next resource.
void ExtractResource(ExtractionContext& context, uint32_t registryIndex, uint32_t payloadSize,
                     const TypeFilter& filter, bool raw, FileWriter* dump,
                     std::vector<uint32_t>* runningNumbers);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_EXTRACT_RESOURCE_H_
