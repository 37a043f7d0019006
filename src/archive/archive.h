// An open sds archive, being read (listing, extraction) or written
// (creation).
#ifndef MORVANE_ARCHIVE_ARCHIVE_H_
#define MORVANE_ARCHIVE_ARCHIVE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/data_stream.h"
#include "archive/entry.h"
#include "archive/header.h"
#include "descriptor/descriptor.h"
#include "platform/file.h"
#include "platform/replacement_file.h"
#include "report/reporter.h"

namespace morvane {

class ChunkReader;

class SdsArchive {
 public:
  // The data stream reports its failures to `reporter`, which outlives the
  // archive.
  explicit SdsArchive(Reporter& reporter) : reporter_(reporter) {}
  ~SdsArchive() { Close(); }

  SdsArchive(const SdsArchive&) = delete;
  SdsArchive& operator=(const SdsArchive&) = delete;

  // Opens and validates the archive at `path`: prefix, header body, type
  // table, descriptor and block table. Returns its data stream, or nullptr.
  DataStream* Open(const char* path);

  // Before the first entry of an opened archive: read and inflate its
  // chunks ahead on a thread of their own (see ChunkReader::StartReadAhead).
  bool StartReadAhead();

  // Starts a new archive for `path` holding the `typeCount` registry
  // indices of `types` (each once). It is written beside `path` and takes
  // its place only at Commit. Returns its data stream, or nullptr.
  DataStream* Create(const char* path, uint32_t typeCount, const uint32_t* types,
                     float maxCompressionRatio);

  // Whether archives opened from now on keep the bytes of a descriptor that
  // is refused for holding far more nodes than their resources use (off by
  // default: only a dump, which copies the bytes, needs them).
  void KeepRefusedDescriptor(bool keep) { keepRefusedDescriptor_ = keep; }

  // How many threads deflate the chunks of archives created from now on;
  // 0 (the default) uses every processor the process may run on.
  void SetWriterThreads(unsigned threads) { writerThreads_ = threads; }

  // Ends a written archive: last chunk, end marker, header body; then the
  // descriptor when `writeDescriptor`, else the caller appends one through
  // file() before Commit. Leaves the file at descriptorOffset. False, doing
  // nothing, when the archive is not being written.
  bool Finish(bool writeDescriptor);

  // After Finish: puts the new archive in place of the file that Create
  // was given, once every byte is on stable storage, and closes it. False
  // when the archive is not finished, a write failed at any time, or it
  // cannot be put in place; the earlier file then stays as it was.
  bool Commit();

  // Releases everything. A created archive that was not committed is
  // discarded: the file that Create was given stays as it was. Safe on an
  // idle archive.
  void Close();

  // Reads the next entry header (see EntryStatus). On kEntryFound the data
  // stream stands at the payload, and currentName() names the resource.
  // The caller consumes the whole payload before it asks for the next entry.
  int NextEntry(uint32_t* registryIndex, uint32_t* payloadSize);

  // After a walk that NextEntry ended with `status`: one line for each way
  // the archive turned out damaged (the walk ended before the counted
  // entries, the data stream ended inside the last payload, the descriptor
  // ends early or cannot be read), each recorded as leaving something out.
  // Nothing for a whole archive.
  void ReportWalkEnd(int status) const;

  // Writes an entry header and its checksum and adds the descriptor entry;
  // the caller then writes exactly `payloadSize` bytes. False when the
  // descriptor entry could not be added or the data stream refused the
  // header (it has said why); false with nothing written when the
  // archive is not being written, the type is not in its table, or the
  // payload is too large for the entry's size field.
  bool AppendEntry(uint32_t registryIndex, const uint32_t memory[4], uint32_t payloadSize,
                   const char* name);

  DataStream* stream() const { return stream_.get(); }
  // The archive's file: the one being read, or the new one being written.
  File* file() { return output_.is_open() ? output_.file() : &file_; }
  SdsHeader& header() { return header_; }
  uint32_t typeCount() const { return static_cast<uint32_t>(typeMap_.size()); }
  // Reading: archive type id → registry index. Writing: registry index →
  // archive type id (kNoType for types not in the table).
  const std::vector<uint32_t>& typeMap() const { return typeMap_; }
  const EntryHeader& entryHeader() const { return entryHeader_; }
  uint32_t entryChecksum() const { return entryChecksum_; }
  const char* currentName() const { return descriptor_.currentName(); }
  const ResourceDescriptor& descriptor() const { return descriptor_; }
  bool writing() const { return writing_; }

 private:
  Reporter& reporter_;
  File file_;               // being read
  ReplacementFile output_;  // being written
  SdsHeader header_;
  std::vector<uint32_t> typeMap_;
  std::unique_ptr<DataStream> stream_;
  ChunkReader* reader_ = nullptr;  // stream_ while reading
  EntryHeader entryHeader_;
  uint32_t entryChecksum_ = 0;
  uint32_t entriesRead_ = 0;
  // Where the payload handed out last ends in the data stream, and how many
  // of its bytes the stream did not deliver.
  uint32_t payloadEnd_ = 0;
  uint32_t payloadMissing_ = 0;
  ResourceDescriptor descriptor_;
  bool writing_ = false;
  bool finished_ = false;  // Finish completed: the archive may be committed
  unsigned writerThreads_ = 0;
  bool keepRefusedDescriptor_ = false;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_ARCHIVE_H_
