#include "resources/mem_file.h"

#include <string>

#include "descriptor/descriptor.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/generic.h"
#include "resources/head_bytes.h"
#include "resources/output_names.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

const FileResourceMember kMemFileMember = {
    [](const ResourceDefinition& definition) {
      return static_cast<uint32_t>(StoredNameLength(definition) + 12);
    },
    nullptr,  // no limit on the name
    WriteMemFileHead,
    kNotAvailable,
};

std::string ReadMemFileName(PayloadReader* payload, uint32_t maxKept) {
  uint32_t nameLength = 0;
  std::string name;
  payload->ReadU32(&nameLength);
  payload->ReadName(nameLength, &name, maxKept);
  return name;
}

// Reads the file count. Nothing behind another count than 1 can be
// interpreted; the payload size still tells where the next entry begins.
bool ReadSingleFileCount(PayloadReader* payload, Reporter& reporter) {
  uint32_t fileCount = 0;
  if (!payload->ReadU32(&fileCount) || fileCount == 1) return true;
  reporter.LeftOut("# Files != 1!\n");
  payload->SkipRest();
  return false;
}

}  // namespace

bool ListMemFile(PayloadReader* payload, Reporter& reporter) {
  std::string name = ReadMemFileName(payload, kMaxStoredNameLength);
  if (!ReadSingleFileCount(payload, reporter)) return true;
  uint32_t fileSize = 0;
  payload->ReadU32(&fileSize);
  reporter.Say("File %s, Size: %u\n", name.c_str(), fileSize);
  payload->Skip(fileSize);
  FinishPayload(payload, name.c_str(), reporter);
  return true;
}

bool ExtractMemFile(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  std::string name = ReadMemFileName(&payload, kWholeName);
  OutputFile output = PrepareOutputFile(context, LastPathComponent(name));
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"MemFile", name.c_str(), output.recordPath.c_str(), nullptr,
                               SourceNameApartFrom(context, name)})) {
    return false;
  }
  if (!ReadSingleFileCount(&payload, context.reporter)) return true;
  uint32_t fileSize = 0;
  payload.ReadU32(&fileSize);
  WriteOutputFile(context, output, &payload, fileSize);
  FinishPayload(&payload, name.c_str(), context.reporter);
  return true;
}

bool WriteMemFileHead(StreamWriter* stream, uint32_t fileSize,
                      const ResourceDefinition& definition) {
  size_t nameLength = StoredNameLength(definition);
  return HeadBytes()
      .U32(static_cast<uint32_t>(nameLength))
      .Raw(StoredNameOf(definition), nameLength)
      .U32(1)
      .U32(fileSize)
      .WriteTo(stream);
}

bool BuildMemFile(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kMemFileMember);
}

}  // namespace morvane
