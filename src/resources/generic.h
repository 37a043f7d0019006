// Generic resources: the payload is one opaque block, extracted whole into
// a numbered ".bin" file and built back from it byte for byte. Also the two
// procedures every typed resource shares: writing one extracted file, and
// building one resource from one file (the BuildFileResource family).
#ifndef MORVANE_RESOURCES_GENERIC_H_
#define MORVANE_RESOURCES_GENERIC_H_

#include <cstdint>

#include "archive/stream_writer.h"
#include "resources/contexts.h"
#include "resources/crc32.h"
#include "resources/payload_reader.h"

namespace morvane {

// Extracts the whole payload into "<type>_<running number>.bin", recorded
// with the raw flag. The extractor of every type without one of its own,
// and of every type under -r.
bool ExtractRaw(ExtractionContext& context, const ExtractedResource& resource);

// Writes `count` bytes of the payload into the output file, or skips them
// when the file is refused or cannot be opened ("Unable to open \"%s\"!\n").
// A file that cannot be written completely is reported as
// "Unable to write \"%s\"!\n". Either way the bytes are consumed; those
// handed to the file also go into `crc`, when one is given.
void WriteOutputFile(ExtractionContext& context, const OutputFile& output, PayloadReader* payload,
                     uint32_t count, Crc32* crc = nullptr);

// One member of the BuildFileResource family: what a type puts in front of
// the file's bytes.
struct FileResourceMember {
  // Bytes of the head; nullptr for a member without one.
  uint32_t (*headSize)(const ResourceDefinition& definition);
  // Decides, before anything of the resource is written, whether the head
  // can be written; false (after its message) refuses the definition, and
  // the archive keeps exactly the resources before it. nullptr accepts all.
  bool (*checkHead)(const ResourceDefinition& definition, Reporter& reporter);
  // Writes the head after the entry header; false when the data stream
  // refused it.
  bool (*writeHead)(StreamWriter* stream, uint32_t fileSize, const ResourceDefinition& definition);
  // Descriptor name of a definition without a name.
  const char* fallbackName;
};

// Tells that a resource built from `source` (a file, or a script's
// directory) would have a payload too large for its entry's 32-bit size.
void ReportTooLarge(Reporter& reporter, const char* source);

// The member without a head: the file is the payload.
extern const FileResourceMember kGenericMember;

// Builds one resource from the file named by the definition's path: the
// member's head, then the file's bytes.
bool BuildFileResource(BuildContext& context, const ResourceDefinition& definition,
                       const FileResourceMember& member);

// The builder of every type without one of its own, and of every definition
// flagged raw.
bool BuildGenericResource(BuildContext& context, const ResourceDefinition& definition);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_GENERIC_H_
