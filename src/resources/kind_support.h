// What every resource kind shares: writing one extracted file, and
// building one resource from one file with the kind's head in front of it
// (the BuildFileResource family).
#ifndef MORVANE_RESOURCES_KIND_SUPPORT_H_
#define MORVANE_RESOURCES_KIND_SUPPORT_H_

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/status.h"
#include "report/reporter.h"
#include "resources/contexts.h"
#include "resources/crc32.h"
#include "resources/payload_head.h"
#include "resources/payload_reader.h"

namespace morvane {

// Writes `count` bytes of the payload into the output file, or skips them
// when the file is refused or cannot be opened ("Unable to open \"%s\"!\n").
// A file that cannot be written completely is reported as
// "Unable to write \"%s\"!\n". Either way the bytes are consumed; those
// handed to the file also go into `crc`, when one is given.
void WriteOutputFile(ExtractionContext& context, const OutputFile& output, PayloadReader* payload,
                     uint32_t count, Crc32* crc = nullptr);

// One member of the BuildFileResource family: what a kind puts in front of
// the file's bytes.
struct FileResourceMember {
  // Gathers the head for a file of `fileSize` bytes; nullptr for a member
  // without one.
  void (*encodeHead)(const ResourceDefinition& definition, uint32_t fileSize, HeadWriter* head);
  // Decides, before anything of the resource is written, whether the head
  // can be written; a failure carries the message that refuses the
  // definition, and the archive keeps exactly the resources before it.
  // nullptr accepts all.
  Status (*checkHead)(const ResourceDefinition& definition);
};

// The member without a head: the file is the payload.
extern const FileResourceMember kHeadlessMember;

// Builds one resource from the file named by the definition's path: the
// member's head, then the file's bytes. The entry takes the definition's
// name, or `unnamed` (nullptr: "not available") when it has none. A file
// that cannot be opened is reported and left out (Ok); a failure, after a
// message that stops creation, when the head is refused or the archive
// could not take the resource (the archive's own failure, which the
// operation names).
[[nodiscard]] Status BuildFileResource(BuildContext& context, const ResourceDefinition& definition,
                                       const FileResourceMember& member,
                                       const char* unnamed = nullptr);

// Stops the run at a source file that did not end where it was measured
// to (SourceEndsHere): a read of it failed, or it grew meanwhile.
void ReportNotReadToItsEnd(Reporter& reporter, const FileReader& file, const char* source);

// Tells that a resource built from `source` (a file, or a script's
// directory) would have a payload too large for its entry's 32-bit size.
void ReportTooLarge(Reporter& reporter, const char* source);

// The name a head stores: the definition's name, or an empty name when it
// has none (its descriptor name is then "not available").
std::string StoredNameOf(const ResourceDefinition& definition);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_KIND_SUPPORT_H_
