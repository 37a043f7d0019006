// The `e` operation: writes the resources of an archive into plain files and
// a stream map, or into one sds dump.
#ifndef MORVANE_EXTRACT_EXTRACT_ARCHIVE_H_
#define MORVANE_EXTRACT_EXTRACT_ARCHIVE_H_

#include <atomic>
#include <cstdint>

#include "extract/extract_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// How far an extraction into a folder has come, for a caller that shows it
// elsewhere while the extraction runs on another thread (the page of `v`).
struct ExtractionProgress {
  std::atomic<uint64_t> walked{0};  // resources walked, selected or not
  std::atomic<uint64_t> total{0};   // resources the archive's header counts
};

// Every message goes to `reporter`, which records how the extraction ended.
void ExtractArchive(const ExtractOptions& options, FileSystem& files, Reporter& reporter);
// The same, `progress` telling how far it has come instead of the progress
// line.
void ExtractArchive(const ExtractOptions& options, FileSystem& files, Reporter& reporter,
                    ExtractionProgress* progress);

}  // namespace morvane

#endif  // MORVANE_EXTRACT_EXTRACT_ARCHIVE_H_
