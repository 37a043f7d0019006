/*
 * Builds the two JSON answers about an archive: the list of all resources, and the facts of one.
 * ListJson writes the registry's type names once and then a column per property, each made by
 * AppendColumn walking the same entries, so a row is read by taking the same position in each
 * column. FactsJson describes a single entry and, for a script directory, reads the payload's
 * layout as well, which the list avoids by using the names already in the index.
 */
#include "view/list_response.h"

#include <cstdio>

#include "archive/byte_order.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "report/json_text.h"
#include "view/payload_source.h"

namespace morvane {

namespace {

// A script directory: a kind with files of its own, each in its record.
bool IsDirectory(const IndexedEntry& entry) {
  return KindOf(entry.registryIndex).mapRecord == MapRecord::kEachFile;
}

const char* TypeName(uint32_t registryIndex) {
  // An index outside the registry gives an empty name instead of a read past the table.
  return registryIndex < kResourceTypeCount ? ResourceTypeRegistry[registryIndex].name : "";
}

void AppendNameOrNull(std::string* out, bool present, const std::string& name) {
  // The flag decides, not the text: a name that is present but empty is written as "", and null is
  // kept for no name at all.
  if (present) {
    AppendJsonString(*out, name);
  } else {
    out->append("null");
  }
}

// One column of the list: `append` writes the value of each row.
template <typename Append>
void AppendColumn(std::string* out, const char* key, const ArchiveIndex& index, Append append) {
  // The leading comma means that a column can only follow an earlier member of the object. The
  // callback must write exactly one value for each entry, or later rows would shift against the
  // other columns.
  out->append(",\"").append(key).append("\":[");
  bool first = true;
  for (const IndexedEntry& entry : index.entries()) {
    if (!first) out->push_back(',');
    first = false;
    append(out, entry);
  }
  out->push_back(']');
}

void AppendStrings(std::string* out, const std::vector<std::string>& texts) {
  out->push_back('[');
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out->push_back(',');
    AppendJsonString(*out, texts[i]);
  }
  out->push_back(']');
}

// A script directory's files as `l` lists them: "files": [{"name",
// "size", "hash": the four hash words as eight hexadecimal digits each}],
// as far as the payload holds them whole.
void AppendScriptFiles(std::string* out, const ArchiveIndex& index, const IndexedEntry& entry) {
  PayloadLayout layout;
  // When the layout cannot be read, both "directory" and "files" are left out, and the other facts
  // are still answered.
  if (!ReadLayout(index, entry, &layout).ok() || layout.script == nullptr) return;
  out->append(",\"directory\":");
  AppendJsonString(*out, layout.script->directory.directory);
  out->append(",\"files\":[");
  for (size_t i = 0; i < layout.records().size(); ++i) {
    const ScriptFileHead& file = layout.records()[i].head;
    if (i > 0) out->push_back(',');
    out->append("{\"name\":");
    AppendJsonString(*out, file.name);
    out->append(",\"size\":");
    AppendJsonNumber(*out, file.size);
    // Four words of 8 digits, 3 spaces, 2 quotes and the closing zero need 38 bytes. The quotes
    // are in the format itself, as hexadecimal digits and spaces need no escaping.
    char hash[48];
    snprintf(hash, sizeof(hash), "\"%08X %08X %08X %08X\"", LoadU32(file.hash),
             LoadU32(file.hash + 4), LoadU32(file.hash + 8), LoadU32(file.hash + 12));
    out->append(",\"hash\":").append(hash).append("}");
  }
  out->append("]");
}

}  // namespace

std::string ListJson(const ArchiveIndex& index, const std::string& archiveName,
                     const TypeFilter& firstFilter, const std::vector<std::string>& firstNames) {
  std::string out = "{\"archive\":";
  AppendJsonString(out, archiveName);
  out.append(",\"warnings\":");
  AppendStrings(&out, index.warnings());
  out.append(",\"types\":[");
  // No type may be skipped here, because the "type" column, "imageTypes" and "firstTypes" all
  // refer to positions in this array.
  for (uint32_t i = 0; i < kResourceTypeCount; ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, ResourceTypeRegistry[i].name);
  }
  // The types whose preview is their image rather than text.
  out.append("],\"imageTypes\":[");
  // A flag is needed because types are skipped: if the first image type had index 3, a test for i
  // > 0 would put a comma before it.
  bool firstImage = true;
  for (uint32_t i = 0; i < kResourceTypeCount; ++i) {
    if (KindOf(i).edit.imageHeaderSize == 0) continue;
    if (!firstImage) out.push_back(',');
    firstImage = false;
    AppendJsonNumber(out, i);
  }
  out.append("],\"count\":");
  AppendJsonNumber(out, index.entries().size());
  AppendColumn(&out, "type", index, [](std::string* o, const IndexedEntry& e) {
    AppendJsonNumber(*o, e.registryIndex);
  });
  AppendColumn(&out, "name", index, [](std::string* o, const IndexedEntry& e) {
    AppendNameOrNull(o, e.hasName, e.name);
  });
  AppendColumn(&out, "stored", index, [](std::string* o, const IndexedEntry& e) {
    AppendNameOrNull(o, e.hasStoredName, e.storedName);
  });
  AppendColumn(&out, "size", index, [](std::string* o, const IndexedEntry& e) {
    AppendJsonNumber(*o, e.payloadSize());
  });
  AppendColumn(&out, "chunks", index, [](std::string* o, const IndexedEntry& e) {
    // The enum's numeric value goes out as it is, so renumbering the enum would change what the
    // page reads.
    AppendJsonNumber(*o, static_cast<uint64_t>(e.storage));
  });
  AppendColumn(&out, "script", index, [](std::string* o, const IndexedEntry& e) {
    // Null says that the entry is no directory, which [] could not tell apart from a directory
    // without names.
    if (!IsDirectory(e)) return AppendJsonNull(*o);
    AppendStrings(o, e.scriptNames);
  });
  out.append(",\"firstTypes\":");
  // A filter that accepts every type is written as null; an empty array would instead mean that it
  // accepts none.
  if (firstFilter.AcceptsEveryType()) {
    out.append("null");
  } else {
    out.push_back('[');
    bool first = true;
    for (uint32_t i = 0; i < kResourceTypeCount; ++i) {
      if (!firstFilter.TypeAccepted(i)) continue;
      if (!first) out.push_back(',');
      first = false;
      AppendJsonNumber(out, i);
    }
    out.push_back(']');
  }
  out.append(",\"firstNames\":");
  AppendStrings(&out, firstNames);
  out.append("}");
  return out;
}

Result<std::string> FactsJson(const ArchiveIndex& index, size_t number) {
  // This check must come before the entry is looked up: with 5 entries the numbers 0 to 4 pass,
  // and 5 is answered with NotFound.
  if (number >= index.entries().size()) return Status::NotFound("There is no such resource.");
  const IndexedEntry& entry = index.entries()[number];
  std::string facts;
  std::string* out = &facts;
  out->append("{\"index\":");
  AppendJsonNumber(*out, number);
  out->append(",\"type\":");
  AppendJsonString(*out, TypeName(entry.registryIndex));
  // Values of different widths are widened to 64 bits, so that one loop can write them all.
  const struct {
    const char* key;
    uint64_t value;
  } numbers[] = {
      {"typeId", entry.header.typeId},
      {"version", entry.header.version},
      {"offset", entry.start},
      {"entrySize", entry.header.size},
      {"payloadSize", entry.payloadSize()},
      {"checksum", entry.checksum},
      {"chunks", static_cast<uint64_t>(entry.storage)},
  };
  for (const auto& field : numbers) {
    out->append(",\"").append(field.key).append("\":");
    AppendJsonNumber(*out, field.value);
  }
  out->append(",\"memory\":[");
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out->push_back(',');
    AppendJsonNumber(*out, entry.header.memory[i]);
  }
  out->append("],\"name\":");
  AppendNameOrNull(out, entry.hasName, entry.name);
  out->append(",\"stored\":");
  AppendNameOrNull(out, entry.hasStoredName, entry.storedName);
  out->append(",\"descriptor\":");
  std::string descriptor = index.DescriptorEntry(entry);
  // An empty text stands for having no descriptor entry, and so becomes null.
  AppendNameOrNull(out, !descriptor.empty(), descriptor);
  // Other kinds get neither "directory" nor "files", not even as null.
  if (IsDirectory(entry)) AppendScriptFiles(out, index, entry);
  out->append("}");
  return facts;
}

}  // namespace morvane
