#include "view/download.h"

#include "archive/byte_order.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "resource_io/output_names.h"
#include "view/image_preview.h"
#include "view/payload_source.h"

namespace morvane {

namespace {

constexpr char kBinary[] = "application/octet-stream";

// "<type>_<running number>.bin", the name `e` gives a file of the whole
// payload (counted per type of the archive, as the walk of `e` counts).
std::string NumberedName(const ArchiveIndex& index, uint32_t number) {
  const IndexedEntry& entry = index.entries()[number];
  uint32_t running = 0;
  for (uint32_t i = 0; i < number; ++i) {
    if (index.entries()[i].header.typeId == entry.header.typeId) ++running;
  }
  return std::string(ResourceTypeRegistry[entry.registryIndex].name) + "_" +
         std::to_string(running) + ".bin";
}

// A texture's file is named after its descriptor name.
std::string ImageName(const ArchiveIndex& index, uint32_t number) {
  const IndexedEntry& entry = index.entries()[number];
  return entry.hasName ? SafeFileName(entry.name) : NumberedName(index, number);
}

Status Read(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t begin, uint32_t end,
            Download* download) {
  if (ReadPayloadPart(index, entry, begin, end - begin, &download->body).ok()) return Status::Ok();
  return Status::Corruption("The data stream is damaged inside it.");
}

// The bytes of a kind that keeps a stored name, behind its head: a sound's
// bank and a memory file's contents, whose heads end with their size, and
// audio-sector data, which runs to the end.
Status ReadStoredFile(const ArchiveIndex& index, const IndexedEntry& entry, const ViewForms& forms,
                      const PayloadLayout& layout, Download* download) {
  const uint32_t size = entry.payloadSize();
  uint32_t end = size;
  if (forms.saved == SavedFile::kStoredFile) {
    std::string sizeField;
    if (layout.headEnd < 4 ||
        !ReadPayloadPart(index, entry, layout.headEnd - 4, 4, &sizeField).ok()) {
      return Status::Corruption("The data stream is damaged inside it.");
    }
    const uint32_t stated = LoadU32(reinterpret_cast<const uint8_t*>(sizeField.data()));
    // Cut at the payload's end, as `e` writes what there is.
    if (stated < size - layout.headEnd) end = layout.headEnd + stated;
  }
  download->fileName = SafeFileName(LastPathComponent(layout.storedName) + forms.nameExtension);
  return Read(index, entry, layout.headEnd, end, download);
}

Status AsExtracted(const ArchiveIndex& index, uint32_t number, Download* download) {
  const IndexedEntry& entry = index.entries()[number];
  const uint32_t size = entry.payloadSize();
  download->contentType = kBinary;
  const ResourceKind& kind = KindOf(entry.registryIndex);
  switch (kind.view.saved) {
    case SavedFile::kImage: {
      const uint32_t imageStart = kind.edit.imageHeaderSize;
      if (size < imageStart) break;
      download->fileName = kind.view.namePrefix + ImageName(index, number);
      return Read(index, entry, imageStart, size, download);
    }
    case SavedFile::kStoredFile:
    case SavedFile::kStoredFileToEnd: {
      PayloadLayout layout;
      if (ReadLayout(index, entry, &layout).ok() && layout.known && layout.hasStoredName) {
        return ReadStoredFile(index, entry, kind.view, layout, download);
      }
      break;
    }
    case SavedFile::kWholePayload:
      break;
  }
  // Every other kind, a script directory and a head that cannot be read
  // come whole, as `e -r` writes them.
  download->fileName = NumberedName(index, number);
  return Read(index, entry, 0, size, download);
}

Status ScriptFile(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t file,
                  Download* download) {
  PayloadLayout layout;
  if (KindOf(entry.registryIndex).mapRecord != MapRecord::kEachFile ||
      !ReadLayout(index, entry, &layout).ok() || file >= layout.records().size()) {
    return Status::NotFound("The resource has no such script file.");
  }
  const ScriptRecord& record = layout.records()[file];
  download->fileName = SafeFileName(record.head.name);
  download->contentType = kBinary;
  return Read(index, entry, record.contentBegin, record.contentEnd, download);
}

}  // namespace

std::string SafeFileName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  std::string out = slash == std::string::npos ? name : name.substr(slash + 1);
  for (char& c : out) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_' || c == ' ';
    if (!plain) c = '_';
  }
  if (!out.empty() && out[0] == '.') out[0] = '_';
  return out.empty() ? "download" : out;
}

Result<Download> MakeDownload(const ArchiveIndex& index, uint32_t number, DownloadForm form,
                              uint32_t file) {
  const IndexedEntry& entry = index.entries()[number];
  Download download;
  Status made;
  switch (form) {
    case DownloadForm::kAsExtracted:
      made = AsExtracted(index, number, &download);
      break;
    case DownloadForm::kScriptFile:
      made = ScriptFile(index, entry, file, &download);
      break;
    case DownloadForm::kPng: {
      Result<std::string> png = ImagePng(index, entry, 0, true);
      if (!png.ok()) return png.status();
      download.body = std::move(png).value();
      std::string name = ImageName(index, number);
      const size_t dot = name.find_last_of('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
      download.fileName = name + ".png";
      download.contentType = "image/png";
      break;
    }
  }
  if (!made.ok()) return made;
  return download;
}

}  // namespace morvane
