// The archive that `v` serves, read once at its start: every resource the
// walk of `l` reaches, with what the page lists of it, and the lines that
// tell of damage. The file is closed after the walk and opened again for
// each read of a payload, so that a save can put a new archive in its place
// while the page is served (Windows refuses to rename over a file held
// open); a read finds out when the path no longer leads to the file walked.
#ifndef MORVANE_VIEW_ARCHIVE_INDEX_H_
#define MORVANE_VIEW_ARCHIVE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

// How the chunks that hold a resource's entry are stored.
enum class ChunkStorage : uint8_t { kStored, kDeflated, kMixed };

struct IndexedEntry {
  uint32_t start = 0;  // data-stream position of its entry header
  uint32_t registryIndex = 0;
  EntryHeader header;
  uint32_t checksum = 0;  // as stored behind the header
  bool hasName = false;   // the descriptor gives it a name
  std::string name;
  bool hasStoredName = false;  // a sound, audio sectors or memory file
  std::string storedName;
  // A script directory: its directory and the stored names of its files,
  // which the patterns of -p select it by too.
  std::vector<std::string> scriptNames;
  size_t descriptorStart = 0, descriptorEnd = 0;  // its entry in the descriptor text
  ChunkStorage storage = ChunkStorage::kStored;

  uint32_t payloadStart() const { return start + kEntryOverhead; }
  uint32_t payloadSize() const { return header.size - kEntryOverhead; }
};

class ArchiveIndex {
 public:
  ArchiveIndex() : archive_(&faults_) {}
  ArchiveIndex(const ArchiveIndex&) = delete;
  ArchiveIndex& operator=(const ArchiveIndex&) = delete;

  // Opens the archive at `path` and walks it as `l` does. Not ok when it
  // cannot be opened (NotFound) or memory runs out (OutOfMemory); a
  // damaged archive is read up to the damage, which warnings() tells.
  [[nodiscard]] Status Read(FileSystem& files, const char* path);

  const std::vector<IndexedEntry>& entries() const { return entries_; }
  // The lines `l` prints for the damage met, in order; none for a whole
  // archive.
  const std::vector<std::string>& warnings() const { return faults_.lines; }
  // The descriptor entry of `entry`, as the text holds it.
  std::string DescriptorEntry(const IndexedEntry& entry) const;
  const ArchiveReader& archive() const { return archive_; }
  // The archive's file again, for a read of its data stream. Corruption
  // when the path leads to another file than the one walked.
  [[nodiscard]] Result<std::unique_ptr<RandomAccessFile>> OpenFile() const;
  // The chunks of the data stream the walk passed, in stream order, where
  // a later read starts instead of passing every chunk before it.
  const std::vector<ChunkSpan>& chunks() const { return chunks_; }

 private:
  // Keeps each line as the data stream tells it.
  struct RecordedFaults final : FaultListener {
    void Failed(const Status& status) override { lines.push_back(status.message()); }
    std::vector<std::string> lines;
  };

  void MarkStorage();

  RecordedFaults faults_;
  FileSystem* files_ = nullptr;
  std::string path_;
  FileIdentity identity_;
  ArchiveReader archive_;
  std::vector<IndexedEntry> entries_;
  std::vector<ChunkSpan> chunks_;
};

}  // namespace morvane

#endif  // MORVANE_VIEW_ARCHIVE_INDEX_H_
