// The table of resource kinds: for each registry type whose payload has a
// layout of its own, the routines that list, extract and build it; every
// other type is of the generic kind. The listing, extraction and creation
// all dispatch through this one table.
//
// The routines take the contexts as declared in resources/contexts.h, so
// that the listing, which includes this header, reaches nothing of
// extraction or creation.
#ifndef MORVANE_RESOURCES_KINDS_H_
#define MORVANE_RESOURCES_KINDS_H_

#include <cstdint>

#include "report/reporter.h"
#include "resources/contexts.h"
#include "resources/payload_reader.h"

namespace morvane {

// Prints the lines that tell what the payload holds, behind the entry's own
// lines, and consumes it; `descriptorName` is the resource's name in the
// descriptor. A payload whose fields disagree with its size is reported
// and passed over. False only when the walk of the archive must stop.
using Lister = bool (*)(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Extracts one resource: adds its record to the stream map (when there is
// one) before it opens any output file (a script's Script elements follow
// their files, whose CRC-32 they carry), and writes its files through
// PrepareOutputFile and WriteOutputFile. False only when a stream map
// record could not be printed ("Out of memory!\n" reported).
using Extractor = bool (*)(ExtractionContext& context, const ExtractedResource& resource);

// Builds one resource from a valid definition, its files found through
// SourcePath: AppendEntry, then exactly the declared payload. A source
// file that cannot be opened is reported and left out (true). False only
// when the archive could not take the resource, after the builder's
// message; creation then stops.
using Builder = bool (*)(BuildContext& context, const ResourceDefinition& definition);

struct ResourceKind {
  uint32_t registryIndex;  // kNoType for the generic kind
  Lister list;
  Extractor extract;
  Builder build;
};

// The kind of a registry type: its own, or the generic kind.
const ResourceKind& KindOf(uint32_t registryIndex);

// The kind that takes the payload as one opaque block: of every type
// without a layout of its own, of every type under -r and of every stream
// map record flagged raw.
const ResourceKind& GenericKind();

}  // namespace morvane

#endif  // MORVANE_RESOURCES_KINDS_H_
