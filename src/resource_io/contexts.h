// The records the handlers of every resource kind take, declared only, so
// that the header of a kind, and the listing that includes it, need
// nothing of extraction or creation. Their definitions:
// extraction_context.h (ExtractionContext, ExtractedResource, OutputFile),
// build_context.h (BuildContext) and stream_map.h (ResourceDefinition).
#ifndef MORVANE_RESOURCE_IO_CONTEXTS_H_
#define MORVANE_RESOURCE_IO_CONTEXTS_H_

namespace morvane {

struct ExtractionContext;
struct ExtractedResource;
struct OutputFile;
struct BuildContext;
struct ResourceDefinition;

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_CONTEXTS_H_
