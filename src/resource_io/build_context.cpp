/*
 * Resolves a path of the stream map against the folder in its context.
 */
#include "resource_io/build_context.h"

#include "paths/paths.h"

namespace morvane {

std::string SourcePath(const BuildContext& context, const char* mapPath) {
  return MapRecordPath(context.sourceFolder, mapPath);
}

}  // namespace morvane
