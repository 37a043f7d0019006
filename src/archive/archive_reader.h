// An sds archive opened for reading (listing, extraction): its header, type
// table and descriptor, and its entries one after the other from the data
// stream.
#ifndef MORVANE_ARCHIVE_ARCHIVE_READER_H_
#define MORVANE_ARCHIVE_ARCHIVE_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/chunk_reader.h"
#include "archive/entry.h"
#include "archive/fault_listener.h"
#include "archive/header.h"
#include "archive/stream_reader.h"
#include "descriptor/descriptor_reader.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

// What ArchiveReader::NextEntry met.
enum class [[nodiscard]] EntryStep{
    kFound,    // an entry was read; the stream stands at its payload
    kEnd,      // no further entry, as many as the header counts
    kDamaged,  // the stream ended early or an entry is damaged
};

class ArchiveReader {
 public:
  // `faults` is told of each damaged chunk as the data stream meets it;
  // it outlives the reader.
  explicit ArchiveReader(FaultListener* faults) : faults_(faults) {}

  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens and validates the archive at `path` of `files`: prefix, header body, type
  // table, descriptor and block table; once per reader. With
  // `keepRefusedDescriptor` the bytes of a descriptor refused for holding
  // far more nodes than its resources use are kept too (only a dump, which
  // copies the bytes, needs them).
  [[nodiscard]] Status Open(FileSystem& files, const char* path,
                            bool keepRefusedDescriptor = false);
  bool is_open() const { return chunks_ != nullptr; }

  // Before the first entry: read and inflate the chunks ahead on one
  // thread per processor the process may run on (see
  // ChunkReader::StartReadAhead).
  [[nodiscard]] Status StartReadAhead();

  // Reads the next entry header. On kFound the data stream stands at the
  // payload of `payloadSize` bytes, of the type at `registryIndex`, and
  // currentName() names the resource. The caller consumes the whole
  // payload before it asks for the next entry.
  EntryStep NextEntry(uint32_t* registryIndex, uint32_t* payloadSize);

  // After a walk that NextEntry ended with `last`: a Corruption for each
  // way the archive turned out damaged (the walk ended before the counted
  // entries, the data stream ended inside the last payload, the descriptor
  // ends early or cannot be read), with the line that tells it, in the
  // order they are told. None for a whole archive.
  [[nodiscard]] std::vector<Status> WalkFaults(EntryStep last) const;

  // The data stream, once open.
  StreamReader* stream() const { return chunks_.get(); }
  // The same stream as its chunks, for a copy of them as they are held
  // (ChunkReader::ReadRawChunk).
  ChunkReader* chunks() const { return chunks_.get(); }
  // The archive file, for readers of its data stream of their own (one
  // per thread: positioned reads are safe from several).
  const RandomAccessFile* file() const { return file_.file(); }
  const SdsHeader& header() const { return header_; }
  uint32_t typeCount() const { return static_cast<uint32_t>(typeMap_.size()); }
  // Archive type id → registry index.
  const std::vector<uint32_t>& typeMap() const { return typeMap_; }
  // The entry NextEntry read last, and its stored checksum.
  const EntryHeader& entryHeader() const { return entryHeader_; }
  uint32_t entryChecksum() const { return entryChecksum_; }
  const char* currentName() { return descriptor_.currentName(); }
  // Takes the name of the entry NextEntry read last now, rather than when
  // currentName() is first asked for it. OutOfMemory when memory ran out
  // while the descriptor was read for this name or an earlier one: the
  // name is then "not available", and the walk stops with "Out of memory!".
  [[nodiscard]] Status TakeName();
  const DescriptorReader& descriptor() const { return descriptor_; }
  // For a walk of its own over every entry of the descriptor (a test of
  // the whole archive), in place of the names NextEntry passes.
  DescriptorReader& descriptorEntries() { return descriptor_; }
  // Where, after the walk, the descriptor's entry for a resource added
  // behind the last would go (DescriptorReader::NextEntryStart).
  std::optional<size_t> NextDescriptorEntryStart() { return descriptor_.NextEntryStart(); }
  // Whether a read of the archive's file failed (the system could not read
  // it, it did not end there): what the walk took for damage or for the
  // end may be bytes it could not read.
  bool ReadFailed() const { return file_.ReadFailed(); }
  // Hands over the descriptor's text (DescriptorReader::TakeText), so that
  // a caller that keeps it past the walk holds it once, not twice.
  std::string TakeDescriptorText() { return descriptor_.TakeText(); }

 private:
  FaultListener* faults_;
  FileReader file_;
  SdsHeader header_;
  std::vector<uint32_t> typeMap_;
  DescriptorReader descriptor_;
  std::unique_ptr<ChunkReader> chunks_;
  EntryHeader entryHeader_;
  uint32_t entryChecksum_ = 0;
  uint32_t entriesRead_ = 0;
  // Where the payload handed out last ends in the data stream, and how many
  // of its bytes the stream did not deliver.
  uint64_t payloadEnd_ = 0;
  uint64_t payloadMissing_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_ARCHIVE_READER_H_
