// What every builder works with. BuildArchive owns it for the whole run;
// BuildResource hands it, with one parsed Resource element, to the builder
// of the resource's kind (kinds/kinds.h).
#ifndef MORVANE_RESOURCE_IO_BUILD_CONTEXT_H_
#define MORVANE_RESOURCE_IO_BUILD_CONTEXT_H_

#include <string>

#include "archive/archive_writer.h"
#include "platform/file_system.h"
#include "report/reporter.h"
#include "resource_io/copy.h"
#include "stream_map/stream_map.h"

namespace morvane {

struct BuildContext {
  ArchiveWriter& archive;  // being created
  CopyBuffer& buffer;
  Reporter& reporter;  // every message of the run
  // The stream map's folder, which the map's relative paths start from;
  // empty: the current directory.
  const std::string& sourceFolder;
  FileSystem& files;  // where the map's files are read
};

// The file that a path of the stream map names: backslashes (as a map
// written on Windows has them) become separators, and a relative path
// starts from the map's folder.
std::string SourcePath(const BuildContext& context, const char* mapPath);

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_BUILD_CONTEXT_H_
