#include "view/payload_source.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "archive/chunk_reader.h"
#include "resource_io/payload_reader.h"

namespace morvane {

namespace {

// A reader of the data stream standing at `position`, on a file of its
// own: it starts at the chunk the walk found the position in (the last one
// it passed, where the position lies beyond), so that each read costs what
// it reads; the many reads of a search through every payload stay linear
// in the archive.
struct StreamOfFile {
  std::unique_ptr<RandomAccessFile> file;
  std::unique_ptr<ChunkReader> stream;  // reads `file`, so goes first
};

Result<StreamOfFile> StreamAt(const ArchiveIndex& index, uint32_t position, FaultListener* faults) {
  StreamOfFile opened;
  Result<std::unique_ptr<RandomAccessFile>> file = index.OpenFile();
  if (!file.ok()) return file.status();
  opened.file = std::move(file).value();
  Result<std::unique_ptr<ChunkReader>> reader =
      ChunkReader::Open(opened.file.get(), index.archive().header().blockTableOffset, faults);
  if (!reader.ok()) return reader.status();
  opened.stream = std::move(reader).value();
  ChunkReader* stream = opened.stream.get();
  const std::vector<ChunkSpan>& chunks = index.chunks();
  auto after =
      std::upper_bound(chunks.begin(), chunks.end(), position,
                       [](uint32_t at, const ChunkSpan& span) { return at < span.position; });
  if (after != chunks.begin()) {
    Status started = stream->StartAt(*(after - 1));
    if (!started.ok()) return started;
  }
  stream->Skip(position - stream->Position());
  if (stream->Position() != position) return Status::Corruption("the data stream ends first");
  return opened;
}

}  // namespace

Status ReadPayloadPart(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t offset,
                       uint32_t size, std::string* out) {
  out->clear();
  const uint32_t payloadSize = entry.payloadSize();
  if (offset >= payloadSize) return Status::Ok();
  if (size > payloadSize - offset) size = payloadSize - offset;
  IgnoredFaults faults;  // the walk at the start told them
  Result<StreamOfFile> stream = StreamAt(index, entry.payloadStart() + offset, &faults);
  if (!stream.ok()) return stream.status();
  out->resize(size);
  if (stream.value().stream->Read(&(*out)[0], size) != size) {
    out->clear();
    return Status::Corruption("the data stream ends inside the payload");
  }
  return Status::Ok();
}

Status ReadLayout(const ArchiveIndex& index, const IndexedEntry& entry, PayloadLayout* layout) {
  IgnoredFaults faults;
  Result<StreamOfFile> stream = StreamAt(index, entry.payloadStart(), &faults);
  if (!stream.ok()) return stream.status();
  PayloadReader payload(stream.value().stream.get(), entry.payloadSize());
  *layout = ReadPayloadLayout(entry.registryIndex, &payload);
  return Status::Ok();
}

}  // namespace morvane
