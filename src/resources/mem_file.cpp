/*
 * Lists, extracts and builds payloads that hold one file behind a stored name, a file count and a
 * size. MemFileHeadFields serves both decoding and encoding, so the readers and the builders agree
 * on the layout. Each reader decodes the head first, and its result decides whether the file size
 * in it may be used.
 */
#include "resources/mem_file.h"

#include <string>

#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/kind_support.h"
#include "resources/output_names.h"
#include "resources/payload_head.h"
#include "resources/payload_layout.h"
#include "resources/resource_facts.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

// BuildFileResource runs this once the source is measured and before the entry is appended, since
// the head's size is part of the entry's.
const FileResourceMember kMemFileMember = {
    [](const ResourceDefinition& definition, uint32_t fileSize, HeadWriter* head) {
      // The 1 is the file count: a 300-byte file gets the stored name, 1 and 300.
      MemFileHead memFile = {StoredNameOf(definition), 1, fileSize};
      MemFileHeadFields(*head, memFile);
    },
    nullptr,  // no limit on the name
};

// The rest of a payload with another file count than 1 cannot be
// interpreted; the payload size still tells where the next entry begins.
void ReportOtherFileCount(PayloadReader* payload, Reporter& reporter) {
  reporter.LeftOut("# Files != 1!\n");
  payload->SkipRest();
}

}  // namespace

Status ListMemFile(PayloadReader* payload, const char* /*descriptorName*/, Reporter& reporter) {
  MemFileHead head;
  // Listing limits the length of the name it takes; the other readers here ask for the whole name.
  if (!DecodeHead(MemFileHeadFields, payload, kMaxStoredNameLength, &head)) {
    ReportOtherFileCount(payload, reporter);
    return Status::Ok();
  }
  reporter.Say("File %s, Size: %u\n", head.name.c_str(), head.fileSize);
  payload->Skip(head.fileSize);
  FinishPayload(payload, head.name.c_str(), reporter);
  return Status::Ok();
}

Status ExtractMemFile(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  MemFileHead head;
  bool known = DecodeHead(MemFileHeadFields, &payload, kWholeName, &head);
  // Only the last component names the output file, while the record keeps the whole name:
  // "sfx/ambient/wind" is written as "wind".
  OutputFile output = PrepareOutputFile(context, LastPathComponent(head.name));
  // The record is added before the outcome of the decoding is looked at, so a payload with another
  // file count still leaves one.
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"MemFile", head.name.c_str(), output.recordPath.c_str(), nullptr,
                               SourceNameApartFrom(context, head.name)})
           .ok()) {
    return Status::OutOfMemory();
  }
  if (!known) {
    ReportOtherFileCount(&payload, context.reporter);
    return Status::Ok();
  }
  WriteOutputFile(context, output, &payload, head.fileSize);
  FinishPayload(&payload, head.name.c_str(), context.reporter);
  return Status::Ok();
}

Status BuildMemFile(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kMemFileMember);
}

// Reads no further than the head; the name is handed over even when the layout is not known.
void ReadMemFileLayout(PayloadReader* payload, PayloadLayout* layout) {
  MemFileHead head;
  layout->known = DecodeHead(MemFileHeadFields, payload, kWholeName, &head);
  layout->hasStoredName = true;
  layout->storedName = std::move(head.name);
}

std::string MemFileHeadFor(const std::string& storedName, uint32_t size) {
  return EncodeHead(MemFileHeadFields, MemFileHead{storedName, 1, size}).bytes();
}

void ReadMemFileFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kMemFile;
  MemFileHead head;
  bool known = DecodeHead(MemFileHeadFields, payload, kWholeName, &head);
  // Taken before the check, so the facts carry the name for another file count too.
  facts->stored = std::move(head.name);
  if (!known) {
    facts->otherFileCount = true;
    payload->SkipRest();
    return;
  }
  payload->Skip(head.fileSize);
}

}  // namespace morvane
