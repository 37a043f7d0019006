// A new sds archive being written (creation): the header and type table,
// entries into the data stream, then the descriptor. It is written beside
// its target and takes the target's place only at Commit.
#ifndef MORVANE_ARCHIVE_ARCHIVE_WRITER_H_
#define MORVANE_ARCHIVE_ARCHIVE_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/chunk_reuser.h"
#include "archive/chunk_writer.h"
#include "archive/earlier_archive.h"
#include "archive/entry.h"
#include "archive/fault_listener.h"
#include "archive/header.h"
#include "archive/stream_writer.h"
#include "descriptor/descriptor_builder.h"
#include "format/chunk_coding.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"
#include "platform/status.h"

namespace morvane {

class ArchiveWriter {
 public:
  // `faults` is told of each failure of the data stream that has words of
  // its own (see ChunkWriter::Start); it outlives the writer.
  explicit ArchiveWriter(FaultListener* faults) : faults_(faults) {}
  // Abandons an archive that was not committed.
  ~ArchiveWriter() { Abandon(); }

  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // How many threads deflate the chunks of archives created from now on;
  // 0 (the default) uses every processor the process may run on.
  void SetThreads(unsigned threads) { threads_ = threads; }

  // Archives created from now on copy the stored chunks of `earlier`
  // wherever their data stream runs equal to its own (see ChunkReuser),
  // when it has the writer's block size; their data stream stays what it
  // would be without it, only its chunks are cut otherwise. Each entry is lined up with the first
  // untaken entry of `earlier` of the same type and name; an entry copied without a name
  // (AppendCopiedEntry) with the one as far from the end, `copiedEntries`
  // being how many of them the archive gets. nullptr: none. `earlier`
  // outlives the archive's Finish.
  void ReuseChunksOf(EarlierArchive* earlier, uint32_t copiedEntries = 0) {
    earlier_ = earlier;
    copiedEntries_ = copiedEntries;
  }

  // Starts a new archive for `path` of `files` holding the `typeCount` registry
  // indices of `types` (each once), abandoning any archive started before.
  // Its chunks are coded as `coding` says: deflated by its library and
  // level, and kept deflated when deflated ÷ plain ≤ its largest kept ratio.
  [[nodiscard]] Status Create(FileSystem& files, const char* path, uint32_t typeCount,
                              const uint32_t* types, const ChunkCoding& coding);

  // Whether the type table that Create wrote holds `registryIndex`.
  bool HasType(uint32_t registryIndex) const;

  // Writes an entry header and its checksum and adds the descriptor entry;
  // the caller then writes exactly `payloadSize` bytes into stream(). A
  // `nameKeeper` that holds `name` is kept in place of a copy of it.
  // Invalid, with nothing written, for a type not in the table or a
  // payload too large for the entry's size field; else what the data
  // stream or the descriptor returned.
  [[nodiscard]] Status AppendEntry(uint32_t registryIndex, const uint32_t memory[4],
                                   uint32_t payloadSize, const char* name,
                                   std::shared_ptr<const std::string> nameKeeper = nullptr);

  // Writes an entry copied from elsewhere (a dump record) as it stands,
  // with the type id of its registry index `entry.typeId` and a new
  // checksum, and counts it in the totals; it gets no descriptor entry:
  // the copied descriptor bytes (FinishForDescriptor) name it. Invalid,
  // with nothing written, for a type not in the table.
  [[nodiscard]] Status AppendCopiedEntry(const EntryHeader& entry);

  // Counts an entry whose bytes were copied into the data stream as they
  // stood (header, checksum and payload) in the header totals; it gets no
  // descriptor entry.
  void CountCopiedEntry(const uint32_t memory[4]);

  // Prints the descriptor entries of the entries appended so far
  // (AppendEntry) into `text`, for a caller that writes the descriptor
  // itself; OutOfMemory when memory runs out.
  [[nodiscard]] Status PrintAppendedEntries(std::string* text) const {
    return descriptor_.PrintEntries(text);
  }

  // The data stream, between Create and Finish.
  StreamWriter* stream() const {
    return reuser_ ? static_cast<StreamWriter*>(reuser_.get()) : chunks_.get();
  }
  // The same stream as its chunks, for chunks copied as another archive
  // holds them (ChunkWriter::AppendRawChunk); not while chunks of an
  // earlier archive are reused.
  ChunkWriter* chunks() const { return chunks_.get(); }

  // Ends the archive: last chunk, end marker, header body, then the
  // descriptor of the entries appended. Once; the archive may then be
  // committed.
  [[nodiscard]] Status Finish();
  // Finish without the descriptor: the caller writes its bytes through
  // AppendDescriptorBytes before Commit.
  [[nodiscard]] Status FinishForDescriptor();
  [[nodiscard]] Status AppendDescriptorBytes(const void* bytes, size_t size);

  // True once the archive's file has refused bytes of the data stream (a
  // full device, a failing write), whatever layer in front of the chunks
  // has yet to pass that on: the operation then names the archive, and
  // what it was copying in is not to blame.
  bool OutputRefused() const { return chunks_ && chunks_->FileRefused(); }

  // Hands every byte written so far to the system; IoError when a write
  // failed at any time.
  [[nodiscard]] Status Flush();

  // After Finish: puts the new archive in place of the file that Create
  // was given, once every byte is on stable storage, and closes it. Not ok
  // when the archive is not finished, a write failed at any time, or it
  // cannot be put in place; the earlier file then stays as it was.
  [[nodiscard]] Status Commit();

  // Discards an archive that was not committed: the file that Create was
  // given stays as it was. Safe when nothing was created.
  void Abandon();

 private:
  Status EndStream(bool writeDescriptor);
  Status WriteEntry(const EntryHeader& entry);
  Status BeginEntry(std::optional<uint64_t> earlierStart);

  FaultListener* faults_;
  unsigned threads_ = 0;
  ReplacementFile output_;
  SdsHeader header_;
  std::vector<uint32_t> typeMap_;  // registry index → archive type id, or kNoType
  DescriptorBuilder descriptor_;
  std::unique_ptr<ChunkWriter> chunks_;
  EarlierArchive* earlier_ = nullptr;
  uint32_t copiedEntries_ = 0;
  uint32_t entriesCopied_ = 0;           // AppendCopiedEntry so far
  std::unique_ptr<ChunkReuser> reuser_;  // in front of chunks_ while earlier_ is used
  bool finished_ = false;                // Finish completed: the archive may be committed
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_ARCHIVE_WRITER_H_
