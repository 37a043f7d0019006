/*
 * Turns away a definition marked incorrect, otherwise hands it to the build function of the kind
 * that fits it.
 */
#include "transfer/build_resource.h"

#include "resources/kinds.h"

namespace morvane {

namespace {

// An incorrect definition may lack its name or path, and a null pointer must not reach `%s`.
const char* TextOrNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

Status BuildResource(BuildContext& context, const ResourceDefinition& definition, bool correct) {
  if (!correct) {
    context.reporter.Stopped("Incorrect resource definition! (Type: %X, Name: %s, Path: %s)\n",
                             definition.type, TextOrNull(definition.name),
                             TextOrNull(definition.path));
    return Status::Invalid("an incorrect resource definition");
  }
  // The raw flag is tested first, so a raw Script goes to the generic kind too.
  const ResourceKind& kind = definition.raw() ? GenericKind() : KindOf(definition.type);
  return kind.build(context, definition);
}

}  // namespace morvane
