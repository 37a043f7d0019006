// Creation of one resource from one `Resource` element of the stream map.
#ifndef MORVANE_TRANSFER_BUILD_RESOURCE_H_
#define MORVANE_TRANSFER_BUILD_RESOURCE_H_

#include "resources/build_context.h"
#include "resources/stream_map.h"

namespace morvane {

// The builder for a valid definition: the generic one when it is flagged
// raw, else the one of its type.
Builder BuilderFor(const ResourceDefinition& definition);

// Builds the resource of one record of the map (`correct` when it defines
// one, see StreamMapReader::Next). False, after a message, when the
// definition is incorrect or the archive could not take the resource;
// creation then stops.
bool BuildResource(BuildContext& context, ResourceDefinition& definition, bool correct);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_BUILD_RESOURCE_H_
