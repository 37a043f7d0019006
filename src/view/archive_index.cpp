/*
 * Walks an archive once, collects a record per resource, and later reopens the file for payload
 * reads if it is still the same one. Read records the chunks the walk passes, turns the walk's
 * faults into warnings and closes the file; MarkStorage then matches entries with chunks. OpenFile
 * relies on the path, file system and identity that Read kept, so Read has to come first.
 */
#include "view/archive_index.h"

#include <cstring>
#include <utility>

#include "descriptor/descriptor.h"
#include "kinds/payload_layout.h"
#include "resource_io/payload_reader.h"

namespace morvane {

// Call it once per index, as entries_ is appended to and never cleared. `files` must outlive the
// index, which keeps just a pointer to it.
Status ArchiveIndex::Read(FileSystem& files, const char* path) {
  if (!archive_.Open(files, path).ok()) return Status::NotFound("the archive cannot be opened");
  Result<FileIdentity> identity = files.IdentityOf(path);
  if (!identity.ok()) return Status::NotFound("the archive cannot be opened");
  files_ = &files;
  path_ = path;
  identity_ = identity.value();
  archive_.chunks()->RecordChunks(&chunks_);
  EntryStep step;
  for (;;) {
    IndexedEntry entry;
    // Taken before NextEntry, which moves the stream on past the entry header.
    entry.start = archive_.stream()->Position();
    uint32_t payloadSize = 0;
    step = archive_.NextEntry(&entry.registryIndex, &payloadSize);
    if (step != EntryStep::kFound) break;
    entry.header = archive_.entryHeader();
    entry.checksum = archive_.entryChecksum();
    if (!archive_.TakeName().ok()) return Status::OutOfMemory();
    const char* name = archive_.currentName();
    entry.hasName = name != nullptr && strcmp(name, kNotAvailable) != 0;
    if (entry.hasName) entry.name = name;
    entry.descriptorStart = archive_.descriptor().entryStart();
    entry.descriptorEnd = archive_.descriptor().entryEnd();
    PayloadReader payload(archive_.stream(), payloadSize);
    PayloadLayout layout = ReadPayloadLayout(entry.registryIndex, &payload);
    entry.hasStoredName = layout.hasStoredName;
    entry.storedName = std::move(layout.storedName);
    if (layout.script != nullptr) {
      entry.scriptNames.push_back(std::move(layout.script->directory.directory));
      for (ScriptRecord& record : layout.script->records) {
        entry.scriptNames.push_back(std::move(record.head.name));
      }
    }
    entries_.push_back(std::move(entry));
  }
  archive_.chunks()->RecordChunks(nullptr);
  // Damage becomes warnings and not a failed Status, so the entries found before it stay usable.
  for (const Status& fault : archive_.WalkFaults(step)) faults_.Failed(fault);
  archive_.CloseFile();
  MarkStorage();
  return Status::Ok();
}

Result<std::unique_ptr<RandomAccessFile>> ArchiveIndex::OpenFile() const {
  Result<std::unique_ptr<RandomAccessFile>> file = files_->OpenForReading(path_);
  if (!file.ok()) return file.status();
  // Looked up after the open: the other way round, a file put at the path between the two calls
  // would be read unnoticed.
  Result<FileIdentity> identity = files_->IdentityOf(path_);
  if (!identity.ok() || !(identity.value() == identity_)) {
    return Status::Corruption("the archive on disk is no longer the one the page opened");
  }
  return file;
}

// Both lists run in stream order, so one pass pairs each entry with the
// chunks its bytes lie in.
void ArchiveIndex::MarkStorage() {
  const std::vector<ChunkSpan>& spans = chunks_;
  size_t chunk = 0;
  for (IndexedEntry& entry : entries_) {
    uint64_t begin = entry.start;
    uint64_t end = begin + entry.header.size;
    // Chunks that end at or before this entry's start are of no use to later entries either, so
    // `chunk` never goes back. The sum is widened to 64 bits so that it does not wrap.
    while (chunk < spans.size() &&
           uint64_t{spans[chunk].position} + spans[chunk].plainSize <= begin) {
      ++chunk;
    }
    bool stored = false, deflated = false;
    // A second index, because the last chunk reached may also hold the next entry: with chunks of
    // 256 bytes, entries 0..330 and 330..380 share the one at 256.
    for (size_t i = chunk; i < spans.size() && spans[i].position < end; ++i) {
      (spans[i].deflated ? deflated : stored) = true;
    }
    entry.storage = deflated && stored ? ChunkStorage::kMixed
                    : deflated         ? ChunkStorage::kDeflated
                                       : ChunkStorage::kStored;
  }
}

std::string ArchiveIndex::DescriptorEntry(const IndexedEntry& entry) const {
  std::string_view text = archive_.descriptor().descriptorText();
  // An empty, reversed or overlong range gives an empty string; past this check substr cannot
  // throw.
  if (entry.descriptorEnd <= entry.descriptorStart || entry.descriptorEnd > text.size()) return {};
  return std::string(
      text.substr(entry.descriptorStart, entry.descriptorEnd - entry.descriptorStart));
}

}  // namespace morvane
