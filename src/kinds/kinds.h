// The table of resource kinds: for each registry type whose payload has a
// layout of its own, the routines that list, extract and build it, what
// `u` may do with it and how its facts are read; every other type is of
// the generic kind. The listing, extraction, creation, `u` and the facts
// of a resource all ask this one table, so that no other code chooses by
// resource type.
//
// The routines take the contexts as declared in resource_io/contexts.h and
// the layout and facts as declared names, so that the listing, which
// includes this header, reaches nothing of extraction or creation.
#ifndef MORVANE_KINDS_KINDS_H_
#define MORVANE_KINDS_KINDS_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

// Prints the lines that tell what the payload holds, behind the entry's own
// lines, and consumes it; `descriptorName` is the resource's name in the
// descriptor. A payload whose fields disagree with its size is reported
// and passed over. A failure only when the walk of the archive must stop.
//
// The three routines return a Status, which is [[nodiscard]] through these
// pointers too: a caller cannot drop a failure quietly. The kind prints
// the message where it has the context (the operation prints nothing
// more); the Status tells the caller the failure and its kind.
using Lister = Status (*)(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Extracts one resource: adds its record to the stream map (when there is
// one) before it opens any output file (a script's Script elements follow
// their files, whose CRC-32 they carry), and writes its files through
// PrepareOutputFile and WriteOutputFile. Fails (OutOfMemory) only when a
// stream map record could not be printed ("Out of memory!\n" reported).
using Extractor = Status (*)(ExtractionContext& context, const ExtractedResource& resource);

// Builds one resource from a valid definition, its files found through
// SourcePath: AppendEntry, then exactly the declared payload. A source
// file that cannot be opened is reported and left out (Ok). Fails, after
// the builder's message, only when the definition is refused or the
// archive could not take the resource; creation then stops.
using Builder = Status (*)(BuildContext& context, const ResourceDefinition& definition);

// Reads where the head of a stored payload ends and what it keeps for
// `u -w` (the stored name, a script's records), from the payload's start;
// what it leaves unread is passed over. See kinds/payload_layout.h.
using LayoutReader = void (*)(PayloadReader* payload, PayloadLayout* layout);

// The head that a new file of `size` bytes gets in front of it under
// `u -w`, in the kind's own layout with the stored name the resource keeps.
using HeadMaker = std::string (*)(const std::string& storedName, uint32_t size);

// Reads the kind's facts from the payload's start (ReadResourceFacts tells
// the fields that disagree with the size and passes over the rest).
using FactsReader = void (*)(PayloadReader* payload, ResourceFacts* facts);

// How `u` edits a resource of the kind.
struct EditForms {
  LayoutReader readLayout;  // nullptr: no head that `u` keeps
  HeadMaker headFor;        // nullptr: the new file follows the kept header bytes alone
  // The header bytes in front of the kind's image (texture 10, mipmap 9),
  // which a new image keeps and behind which the page reads its DDS file;
  // 0 for a kind that holds no image.
  uint32_t imageHeaderSize;
  // Whether `e` writes it as one file that a new one can take the place
  // of (not a script directory, whose files are edited one by one).
  bool hasFileForm;
  // Whether `u -a` may add it (its Builder then builds it); a script
  // directory is made by `c` from its files.
  bool addable;
};

// What the page shows as text of a payload, where it is valid UTF-8: all
// of it, the files its head names (a memory file's contents behind its
// stored name, each file of a script directory), or nothing (images and
// sounds, which are no text).
enum class TextForm : uint8_t { kWholePayload, kItsFiles, kNone };

// The one file the page saves of a resource, as `e` writes it.
enum class SavedFile : uint8_t {
  kWholePayload,     // a script directory as `e -r` writes it, and every kind below
  kImage,            // the DDS file behind the image header (imageHeaderSize)
  kStoredFile,       // the bytes behind the head, up to the size its last field states
  kStoredFileToEnd,  // the bytes behind the head, to the payload's end
};

// How the page of `v` shows and saves a resource of the kind.
struct ViewForms {
  TextForm text;
  SavedFile saved;
  // In front of an image's file name, behind a stored file's name.
  const char* namePrefix;
  const char* nameExtension;
};

// What the kind's stream map record names: one file by its Path, or each
// of its files in Script elements (a script directory, which `c` then
// writes whatever files open).
enum class MapRecord : uint8_t { kOnePath, kEachFile };

struct ResourceKind {
  uint32_t registryIndex;  // kNoType for the generic kind
  Lister list;
  Extractor extract;
  Builder build;  // for `c` and `u -a`
  EditForms edit;
  FactsReader readFacts;  // nullptr: opaque, no facts of its own
  MapRecord mapRecord;    // kEachFile: a directory of files of its own
  ViewForms view;
};

// The kind of a registry type: its own, or the generic kind.
const ResourceKind& KindOf(uint32_t registryIndex);

// The kind that takes the payload as one opaque block: of every type
// without a layout of its own, of every type under -r and of every stream
// map record flagged raw.
const ResourceKind& GenericKind();

}  // namespace morvane

#endif  // MORVANE_KINDS_KINDS_H_
