#include "list/json_listing.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "archive/archive_reader.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "report/json_text.h"
#include "resource_io/fault_reports.h"
#include "resource_io/payload_reader.h"

namespace morvane {

namespace {

// The names the stream map gives the entry header's memory figures.
const char* const kFigureNames[4] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                                     "OtherVramRequired"};

void AppendImageFacts(const ResourceFacts& facts, JsonObjectWriter& line) {
  if (!facts.dds) {
    line.Bool("dds", false);
    return;
  }
  const DdsFacts& dds = *facts.dds;
  line.Number("width", dds.width);
  line.Number("height", dds.height);
  line.Number("mipmaps", dds.mipmaps);
  line.Bool("cube", dds.cube);
  line.String("format", dds.format);
}

// The hash words as the stream map writes them: 32 upper-case digits.
void AppendScriptFiles(const ResourceFacts& facts, JsonObjectWriter& line) {
  line.BeginArray("files");
  for (const ScriptFileFacts& file : facts.files) {
    line.BeginObject();
    line.Name("name", file.name);
    line.Number("size", file.size);
    char hash[33];
    snprintf(hash, sizeof(hash), "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32, file.hash[0],
             file.hash[1], file.hash[2], file.hash[3]);
    line.String("hash", hash);
    line.EndObject();
  }
  line.EndArray();
}

void AppendKindFacts(const ResourceFacts& facts, JsonObjectWriter& line) {
  switch (facts.kind) {
    case KindFacts::kImage:
      AppendImageFacts(facts, line);
      break;
    case KindFacts::kScript:
      AppendScriptFiles(facts, line);
      break;
    case KindFacts::kSound:
      line.Number("data_size", facts.dataSize);
      break;
    case KindFacts::kMemFile:
    case KindFacts::kNone:
      break;
  }
}

// The name the plain listing shows a resource under, in its messages.
const char* ShownName(const ResourceFacts& facts) {
  switch (facts.kind) {
    case KindFacts::kScript:
      return facts.directory.c_str();
    case KindFacts::kSound:
    case KindFacts::kMemFile:
      return facts.stored ? facts.stored->c_str() : "";
    case KindFacts::kImage:
    case KindFacts::kNone:
      break;
  }
  return facts.name ? facts.name->c_str() : kNotAvailable;
}

// The lines the plain listing prints of a head that disagrees with its
// payload, told on the message channel: the object still comes, with the
// facts the head holds.
void ReportFieldMismatch(const ResourceFacts& facts, Reporter& reporter) {
  if (facts.otherFileCount) {
    reporter.LeftOut("# Files != 1!\n");
  } else if (!facts.fieldsMatchSize) {
    ReportPayloadMismatch(reporter, ShownName(facts));
  }
}

// What the walk counted for one archive type id.
struct TypeTally {
  uint64_t count = 0;
  uint64_t size = 0;
};

// Reads every resource of the walk; false when it stopped for want of
// memory (told).
bool WalkResources(const ListOptions& options, ArchiveReader* archive,
                   std::vector<TypeTally>* tallies, Reporter& reporter) {
  FactsOptions reading;
  reading.interpretKinds = !options.raw;
  // Only -p needs the facts of the quiet listing: the names.
  bool readsFacts = !options.quiet || !options.selection.names.Empty();
  std::string line;
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  uint32_t index = 0;
  EntryStep step;
  while ((step = archive->NextEntry(&registryIndex, &payloadSize)) == EntryStep::kFound) {
    uint32_t resource = index++;
    if (!options.selection.types.TypeAccepted(registryIndex) || !readsFacts) {
      PayloadReader(archive->stream(), payloadSize).SkipRest();
      if (options.selection.types.TypeAccepted(registryIndex)) {
        TypeTally& tally = (*tallies)[archive->entryHeader().typeId];
        tally.count += 1;
        tally.size += payloadSize;
      }
      continue;
    }
    if (!archive->TakeName().ok()) {
      reporter.Stopped("Out of memory!\n");
      return false;
    }
    ResourceFacts facts = ReadResourceFacts(archive, resource, registryIndex, payloadSize, reading);
    if (!SelectedByName(facts, options.selection.names)) continue;
    if (!options.quiet) ReportFieldMismatch(facts, reporter);
    if (!facts.complete) continue;
    TypeTally& tally = (*tallies)[archive->entryHeader().typeId];
    tally.count += 1;
    tally.size += payloadSize;
    if (options.quiet) continue;
    line.clear();
    AppendResourceLine(facts, line);
    reporter.Output(line);
  }
  for (const Status& fault : archive->WalkFaults(step)) {
    reporter.Stopped("%s", fault.message().c_str());
  }
  return true;
}

// One line per type of the archive's type table that the filter accepts,
// in the table's order, as the summary of the plain listing.
void OutputTypes(const ListOptions& options, const ArchiveReader& archive,
                 const std::vector<TypeTally>& tallies, Reporter& reporter) {
  std::string line;
  for (uint32_t typeId = 0; typeId < archive.typeCount(); ++typeId) {
    uint32_t registryIndex = archive.typeMap()[typeId];
    if (!options.selection.types.TypeAccepted(registryIndex)) continue;
    line.clear();
    JsonObjectWriter object(line);
    object.String("type", ResourceTypeRegistry[registryIndex].name);
    object.Number("count", tallies[typeId].count);
    object.Number("size", tallies[typeId].size);
    object.Finish();
    line += '\n';
    reporter.Output(line);
  }
}

}  // namespace

void AppendResourceLine(const ResourceFacts& facts, std::string& out) {
  JsonObjectWriter line(out);
  line.Number("index", facts.index);
  line.String("type", ResourceTypeRegistry[facts.registryIndex].name);
  if (facts.name) {
    line.Name("name", *facts.name);
  } else {
    line.Null("name");
  }
  if (facts.stored) line.Name("stored", *facts.stored);
  line.Number("offset", facts.offset);
  line.Number("size", facts.size);
  line.BeginObject("figures");
  for (int i = 0; i < 4; ++i) line.Number(kFigureNames[i], facts.memory[i]);
  line.EndObject();
  char crc[9];
  snprintf(crc, sizeof(crc), "%08" PRIx32, facts.crc32);
  line.String("crc32", crc);
  AppendKindFacts(facts, line);
  line.Finish();
  out += '\n';
}

void ListArchiveAsJson(const ListOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  // Damage ends what a program reading the lines can trust: a stop.
  StoppingFaults damage(reporter);
  ArchiveReader archive(&damage);
  if (!archive.Open(files, options.input).ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  // Every payload byte is read for its CRC-32 unless a filter passes over
  // some: the chunks are inflated ahead on every processor. A reader that
  // cannot start the threads reads by itself: the same bytes.
  if (options.selection.types.AcceptsEveryType()) archive.StartReadAhead().IgnoreError();
  std::vector<TypeTally> tallies(archive.typeCount());
  bool walked = WalkResources(options, &archive, &tallies, reporter);
  if (walked && options.quiet) OutputTypes(options, archive, tallies, reporter);
  if (archive.ReadFailed()) reporter.Stopped("Unable to read sds file \"%s\"!\n", options.input);
}

}  // namespace morvane
