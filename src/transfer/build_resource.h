// Creation of one resource from one `Resource` element of the stream map.
#ifndef MORVANE_TRANSFER_BUILD_RESOURCE_H_
#define MORVANE_TRANSFER_BUILD_RESOURCE_H_

#include "resources/build_context.h"
#include "resources/stream_map.h"

namespace morvane {

// Builds the resource of one record of the map (`correct` when it defines
// one, see StreamMapReader::Next) with the builder of its kind (the generic
// kind for a definition flagged raw). Fails, after a message, when the
// definition is incorrect (Invalid) or the archive could not take the
// resource (its own failure); creation then stops.
[[nodiscard]] Status BuildResource(BuildContext& context, const ResourceDefinition& definition,
                                   bool correct);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_BUILD_RESOURCE_H_
