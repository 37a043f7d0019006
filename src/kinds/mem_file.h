// Memory file resources: one file behind its own stored name.
#ifndef MORVANE_KINDS_MEM_FILE_H_
#define MORVANE_KINDS_MEM_FILE_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

// The head in front of the file's bytes. The stored name is independent of
// the resource's descriptor name.
struct MemFileHead {
  std::string name;
  uint32_t fileCount = 1;  // the only count whose layout is known
  uint32_t fileSize = 0;
};

// Payload: u32 name length L, L name bytes, u32 file count (always 1),
// u32 file size S, S file bytes. Nothing behind another file count can be
// interpreted: the layout then ends there.
template <typename Fields>
bool MemFileHeadFields(Fields& fields, MemFileHead& head) {
  fields.Name32(head.name);
  fields.U32(head.fileCount);
  if (head.fileCount != 1) return false;
  fields.U32(head.fileSize);
  return true;
}

// Prints "File <stored name>, Size: <S>" and consumes the whole payload. A
// file count other than 1 prints "# Files != 1!" instead, and the rest of
// the payload is passed over. Always Ok: a payload whose fields disagree
// with its size is reported and passed over.
Status ListMemFile(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Writes the file under the last component of the stored name and records
// the stored name. A file count other than 1 prints "# Files != 1!": the
// record stays, no file is written and the rest of the payload is passed
// over.
Status ExtractMemFile(ExtractionContext& context, const ExtractedResource& resource);

// Builds a memory file from its file and the definition's name (empty when
// it has none).
Status BuildMemFile(BuildContext& context, const ResourceDefinition& definition);

// Its edit forms and facts, as kinds.h describes them: the stored name
// (a head of another file count than 1 is not known), a head for one file
// of `size` bytes, the stored name.
void ReadMemFileLayout(PayloadReader* payload, PayloadLayout* layout);
std::string MemFileHeadFor(const std::string& storedName, uint32_t size);
void ReadMemFileFacts(PayloadReader* payload, ResourceFacts* facts);

}  // namespace morvane

#endif  // MORVANE_KINDS_MEM_FILE_H_
