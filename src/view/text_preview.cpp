/*
 * Turns one archive entry's payload into JSON, either as text or as a page of hex digits. For
 * text, the payload is first divided into byte ranges by its type's layout; their total is checked
 * against the limit before any is read, then each is read, checked as UTF-8 and appended. The hex
 * path needs no layout and reads one page straight from the payload. Refusals on both paths share
 * one JSON shape.
 */
#include "view/text_preview.h"

#include <vector>

#include "kinds/kinds.h"
#include "report/json_text.h"
#include "view/payload_source.h"

namespace morvane {

namespace {

std::string NoPreview(const char* reason) {
  std::string out = "{\"kind\":\"none\",\"reason\":";
  AppendJsonString(out, reason);
  out += "}";
  return out;
}

}  // namespace

Result<std::vector<TextPart>> TextPartsOf(const ArchiveIndex& index, const IndexedEntry& entry) {
  std::vector<TextPart> parts;
  const uint32_t size = entry.payloadSize();
  switch (KindOf(entry.registryIndex).view.text) {
    case TextForm::kItsFiles: {
      PayloadLayout layout;
      // A layout that was read without error but is not known is refused too, since its offsets
      // could not be used.
      if (!ReadLayout(index, entry, &layout).ok() || !layout.known) {
        return Status::Corruption("Its head cannot be read as its type lays it out.");
      }
      // A memory file's contents lie behind its stored name; a script
      // directory's files are its records.
      if (layout.hasStoredName) {
        parts.push_back(TextPart{true, layout.storedName, layout.headEnd, size});
      }
      for (const ScriptRecord& record : layout.records()) {
        parts.push_back(TextPart{true, record.head.name, record.contentBegin, record.contentEnd});
      }
      return parts;
    }
    case TextForm::kNone:
      return Status::Invalid("Textures and sounds have no text preview.");
    case TextForm::kWholePayload:
      break;
  }
  // Only kWholePayload gets here, as the other cases return; the part has no name, which the JSON
  // shows as null.
  parts.push_back(TextPart{false, {}, 0, size});
  return parts;
}

std::string TextPreviewJson(const ArchiveIndex& index, const IndexedEntry& entry) {
  Result<std::vector<TextPart>> found = TextPartsOf(index, entry);
  if (!found.ok()) return NoPreview(found.status().message().c_str());
  const std::vector<TextPart>& parts = found.value();
  // Summed in 64 bits because 32 would wrap: two parts of 2^31 bytes would total 0 and pass the
  // limit.
  uint64_t total = 0;
  for (const TextPart& part : parts) total += part.end - part.begin;
  if (total > kMaxPreviewText) return NoPreview("The text is too large for a preview.");
  std::string out = "{\"kind\":\"text\",\"files\":[";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string text;
    // One part that fails to read or is not UTF-8 refuses the whole preview; the files already in
    // `out` are dropped.
    if (!ReadPayloadPart(index, entry, parts[i].begin, parts[i].end - parts[i].begin, &text).ok()) {
      return NoPreview("The data stream is damaged inside it.");
    }
    if (!IsValidUtf8(text)) return NoPreview("It is not text: not valid UTF-8.");
    if (i > 0) out += ",";
    out += "{\"name\":";
    if (parts[i].named) {
      AppendJsonString(out, parts[i].name);
    } else {
      out += "null";
    }
    out += ",\"text\":";
    AppendJsonString(out, text);
    out += "}";
  }
  out += "]}";
  return out;
}

std::string HexPageJson(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t page) {
  // Widened before multiplying: page 1048576 times 4096 is 2^32, which in 32 bits would wrap to 0
  // and show the first page.
  const uint64_t offset = uint64_t{page} * kHexPageSize;
  std::string bytes;
  // A page at or past the payload's end reads nothing and answers with empty hex, not a refusal.
  // The test comes first so that the cast to 32 bits loses nothing.
  if (offset < entry.payloadSize() &&
      !ReadPayloadPart(index, entry, static_cast<uint32_t>(offset), kHexPageSize, &bytes).ok()) {
    return NoPreview("The data stream is damaged inside it.");
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "{\"kind\":\"hex\",\"offset\":";
  AppendJsonNumber(out, offset);
  out += ",\"size\":";
  AppendJsonNumber(out, entry.payloadSize());
  out += ",\"page\":";
  AppendJsonNumber(out, page);
  out += ",\"pageSize\":";
  AppendJsonNumber(out, kHexPageSize);
  out += ",\"hex\":\"";
  // Unsigned, so that both indexes stay within 0 to 15: byte 0xC3 gives "c3".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  out += "\"}";
  return out;
}

}  // namespace morvane
