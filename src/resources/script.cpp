#include "resources/script.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/generic.h"
#include "resources/head_bytes.h"
#include "resources/output_names.h"
#include "resources/stream_map.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

// The four hash words and the name length, read as one block.
constexpr uint32_t kFileRecordHeadSize = 18;
constexpr uint32_t kHashSize = 16;
// A file record without its name and contents: the block and the size.
constexpr uint64_t kFileRecordOverhead = kFileRecordHeadSize + 4;
// The directory name's length and the file count.
constexpr uint64_t kDirectoryOverhead = 6;
constexpr int64_t kMissingFile = -1;

std::string ReadDirectoryName(PayloadReader* payload, uint32_t maxKept) {
  uint16_t length = 0;
  std::string directory;
  payload->ReadU16(&length);
  payload->ReadName(length, &directory, maxKept);
  return directory;
}

// Reads the next file record's block, name and size; false when the
// payload has no room for the block.
bool ReadFileRecordHead(PayloadReader* payload, uint32_t maxKept,
                        uint8_t (&head)[kFileRecordHeadSize], std::string* name, uint32_t* size) {
  if (!payload->ReadExact(head, kFileRecordHeadSize)) return false;
  payload->ReadName(LoadU16(head + kHashSize), name, maxKept);
  *size = 0;
  payload->ReadU32(size);
  return true;
}

// Names are stored behind 16-bit lengths; a longer name is cut to what its
// length field can say, the same way in the payload size and the record.
uint16_t StoredLength(const char* text) {
  return static_cast<uint16_t>(text != nullptr ? strlen(text) : 0);
}

int64_t MeasureFile(const BuildContext& context, const char* name) {
  std::string path = SourcePath(context, name);
  File file;
  if (!context.files.IsRegularFile(path) || !file.Open(context.files, path.c_str(), "rb")) {
    return kMissingFile;
  }
  int64_t size = file.Size();
  return size < 0 ? kMissingFile : size;
}

// Copies exactly `size` bytes of the file, which held them when it was
// measured.
bool CopyScriptFile(BuildContext& context, const char* name, uint32_t size) {
  File file;
  return file.Open(context.files, SourcePath(context, name).c_str(), "rb") &&
         CopyFromFile(size, &file, context.archive.stream(), &context.buffer) ==
             CopyResult::kComplete;
}

}  // namespace

bool ListScript(PayloadReader* payload, Reporter& reporter) {
  std::string directory = ReadDirectoryName(payload, kMaxStoredNameLength);
  uint32_t fileCount = 0;
  payload->ReadU32(&fileCount);
  reporter.Say("Directory %s, # Files: %u\n", directory.c_str(), fileCount);
  uint8_t head[kFileRecordHeadSize];
  std::string name;
  uint32_t size = 0;
  // A count larger than the records the payload holds ends at the payload.
  for (uint32_t i = 0;
       i < fileCount && ReadFileRecordHead(payload, kMaxStoredNameLength, head, &name, &size);
       ++i) {
    reporter.Say("  -- File %s, Size: %u,\n     Hash: %08X %08X %08X %08X\n", name.c_str(), size,
                 LoadU32(head), LoadU32(head + 4), LoadU32(head + 8), LoadU32(head + 12));
    payload->Skip(size);
  }
  FinishPayload(payload, directory.c_str(), reporter);
  return true;
}

bool ExtractScript(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  std::string directory = ReadDirectoryName(&payload, kWholeName);
  if (context.map != nullptr) {
    if (!context.map->StartRecord("Script") || !context.map->AddValue("Path", directory.c_str())) {
      context.reporter.LeftOut("Out of memory!\n");
      return false;
    }
  }
  uint32_t fileCount = 0;
  payload.ReadU32(&fileCount);
  uint8_t head[kFileRecordHeadSize];
  std::string name;
  uint32_t size = 0;
  for (uint32_t i = 0;
       i < fileCount && ReadFileRecordHead(&payload, kWholeName, head, &name, &size); ++i) {
    OutputFile output = PrepareOutputFile(context, LastPathComponent(name));
    if (RecordsFile(context, output) &&
        !context.map->AddScript(name.c_str(), output.recordPath.c_str())) {
      context.reporter.LeftOut("Out of memory!\n");
      return false;
    }
    WriteOutputFile(context, output, &payload, size);
  }
  FinishPayload(&payload, directory.c_str(), context.reporter);
  return true;
}

bool BuildScript(BuildContext& context, const ResourceDefinition& definition) {
  // Every file is measured once; the payload size and the records both
  // follow these sizes.
  uint16_t directoryLength = StoredLength(definition.path);
  uint64_t payloadSize = kDirectoryOverhead + directoryLength;
  std::vector<int64_t> sizes;
  sizes.reserve(definition.scripts.size());
  for (const ScriptEntry& entry : definition.scripts) {
    sizes.push_back(MeasureFile(context, entry.path));
    payloadSize += kFileRecordOverhead + StoredLength(entry.name);
    if (sizes.back() != kMissingFile) payloadSize += static_cast<uint64_t>(sizes.back());
  }
  const uint32_t memory[4] = {0, 0, 0, 0};
  if (payloadSize > kMaxPayloadSize) ReportTooLarge(context.reporter, definition.path);
  if (payloadSize > kMaxPayloadSize ||
      !context.archive
           .AppendEntry(kScriptType, memory, static_cast<uint32_t>(payloadSize), kNotAvailable)
           .ok()) {
    context.reporter.LeftOut("Unable to create script resource!\n");
    return true;
  }
  // From here on the entry header is written: a stream that refuses bytes
  // (it has said why) leaves the entry without its payload.
  StreamWriter* stream = context.archive.stream();
  if (!HeadBytes()
           .U16(directoryLength)
           .Raw(definition.path, directoryLength)
           .U32(static_cast<uint32_t>(definition.scripts.size()))
           .WriteTo(stream)) {
    return false;
  }
  for (size_t i = 0; i < definition.scripts.size(); ++i) {
    const ScriptEntry& entry = definition.scripts[i];
    uint16_t nameLength = StoredLength(entry.name);
    HeadBytes record;
    record.Zeros(kHashSize).U16(nameLength).Raw(entry.name, nameLength);
    if (sizes[i] == kMissingFile) {
      context.reporter.LeftOut("Unable to open script \"%s\". Ingoring...\n", entry.path);
      if (!record.U32(0).WriteTo(stream)) return false;
      continue;
    }
    uint32_t size = static_cast<uint32_t>(sizes[i]);
    if (!record.U32(size).WriteTo(stream)) return false;
    if (!CopyScriptFile(context, entry.path, size)) {
      context.reporter.Stopped("Unable to create resource from file \"%s\"!\n", entry.path);
      return false;
    }
  }
  return true;
}

}  // namespace morvane
