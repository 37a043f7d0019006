// Creation of one resource from one `Resource` element of the stream map.
#ifndef MORVANE_KINDS_BUILD_RESOURCE_H_
#define MORVANE_KINDS_BUILD_RESOURCE_H_

#include "resource_io/build_context.h"
#include "stream_map/stream_map.h"

namespace morvane {

// Builds the resource of one record of the map (`correct` when it defines
// one, see StreamMapReader::Next) with the builder of its kind (the generic
// kind for a definition flagged raw). False, after a message, when the
// definition is incorrect or the archive could not take the resource;
// creation then stops.
[[nodiscard]] bool BuildResource(BuildContext& context, const ResourceDefinition& definition,
                                 bool correct);

}  // namespace morvane

#endif  // MORVANE_KINDS_BUILD_RESOURCE_H_
