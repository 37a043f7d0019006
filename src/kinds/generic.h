// Generic resources: the payload is one opaque block, extracted whole into
// a numbered ".bin" file and built back from it byte for byte. The kind of
// every type without a layout of its own, of every type under -r and of
// every stream map record flagged raw.
#ifndef MORVANE_KINDS_GENERIC_H_
#define MORVANE_KINDS_GENERIC_H_

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

// Prints "File <descriptor name>, Size <payload size>", unless the resource
// has no name, and consumes the payload. Always Ok.
Status ListGeneric(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Extracts the whole payload into "<type>_<running number>.bin", recorded
// with the raw flag.
Status ExtractRaw(ExtractionContext& context, const ExtractedResource& resource);

// Builds the resource from its file, which is the whole payload.
Status BuildGenericResource(BuildContext& context, const ResourceDefinition& definition);

}  // namespace morvane

#endif  // MORVANE_KINDS_GENERIC_H_
