// Script resources: a small directory of files.
#ifndef MORVANE_KINDS_SCRIPT_H_
#define MORVANE_KINDS_SCRIPT_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

// The head of the payload: the directory and how many file records follow.
struct ScriptDirectoryHead {
  std::string directory;
  uint32_t fileCount = 0;
};

// The head of one file record, in front of the file's contents.
constexpr uint32_t kScriptHashSize = 16;
struct ScriptFileHead {
  uint8_t hash[kScriptHashSize] = {};  // four u32 hash words
  std::string name;
  uint32_t size = 0;
};

// Payload: u16 directory name length D, D name bytes, u32 file count N,
// then N file records.
template <typename Fields>
bool ScriptDirectoryHeadFields(Fields& fields, ScriptDirectoryHead& head) {
  fields.Name16(head.directory);
  fields.U32(head.fileCount);
  return true;
}

// File record: four u32 hash words, u16 file name length L, L name bytes,
// u32 content size S, S content bytes. A record is there when its hash
// words and name length are: false for a payload without room for them.
template <typename Fields>
bool ScriptFileHeadFields(Fields& fields, ScriptFileHead& head) {
  if (!fields.Bytes(head.hash, kScriptHashSize) || !fields.Name16(head.name)) return false;
  fields.U32(head.size);
  return true;
}

// Prints the directory line and one line pair per file, and consumes the
// whole payload. The walk stops at the first record the payload has no
// room for. Always Ok: a payload whose fields disagree with its size is
// reported and passed over.
Status ListScript(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Writes every file under the last component of its stored name and
// records the directory name with one Script element per file. The hash
// words are dropped. The walk stops at the first record the payload has no
// room for, and the mismatch is reported.
Status ExtractScript(ExtractionContext& context, const ExtractedResource& resource);

// Builds a script resource, named "not available", from the definition's
// directory name and files, with zero hash words. A file that cannot be
// opened stays in the resource with no contents ("Unable to open script
// \"%s\". Ingoring...\n"). When the archive cannot take the resource,
// "Unable to create script resource!\n" and creation goes on. Fails only
// when a file changed after it was measured, so that the resource could not
// be completed, or the data stream refused its bytes.
Status BuildScript(BuildContext& context, const ResourceDefinition& definition);

// Its edit layout and facts, as kinds.h describes them: the directory's
// head and its records as far as the payload holds them whole (not known
// when fewer than its count), the directory name and each file's record.
void ReadScriptLayout(PayloadReader* payload, PayloadLayout* layout);
void ReadScriptFacts(PayloadReader* payload, ResourceFacts* facts);

}  // namespace morvane

#endif  // MORVANE_KINDS_SCRIPT_H_
