/*
 * Finds a source file by joining its native-form map path to the source folder.
 */
#include "resources/build_context.h"

#include "platform/platform.h"

namespace morvane {

std::string SourcePath(const BuildContext& context, const char* mapPath) {
  return PathInFolder(context.sourceFolder, NativePath(mapPath));
}

}  // namespace morvane
