#include "xml/xml_parse.h"

#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "xml/xml_shape.h"

namespace morvane {

namespace {

// "\r\n" and a lone "\r" become "\n", up to the first zero byte, where the
// text then ends.
void NormalizeLineEnds(std::string* text) {
  size_t out = 0;
  for (size_t in = 0; in < text->size() && (*text)[in] != '\0'; ++in) {
    char c = (*text)[in];
    if (c == '\r') {
      c = '\n';
      if (in + 1 < text->size() && (*text)[in + 1] == '\n') ++in;
    }
    (*text)[out++] = c;
  }
  text->resize(out);
}

// Reads the file's text into `document`. An error of the library's stays in
// `document`; a refusal of the measure is told in `error`.
bool LoadMeasuredText(FileSystem& files, const char* path, TiXmlDocument* document,
                      XmlLoadError* error) {
  File file;
  if (!files.IsRegularFile(path) || !file.Open(files, path, "rb")) {
    document->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                       TIXML_ENCODING_UNKNOWN);
    return false;
  }
  int64_t size = file.Size();
  if (size <= 0) {
    document->SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr,
                       TIXML_ENCODING_UNKNOWN);
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  if (!file.ReadExact(&text[0], text.size())) {
    document->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                       TIXML_ENCODING_UNKNOWN);
    return false;
  }
  NormalizeLineEnds(&text);
  text.append(kXmlParseSlack, '\0');
  // The library parses nested elements by recursion: a text nested deeper
  // than any stream map needs would run the stack out. Its time grows with
  // the square of an element's attributes.
  XmlDepth depth = MeasureXmlDepth(text.c_str(), kMaxXmlDepth);
  if (!depth.withinBound) {
    error->description = depth.reason;
    error->row = depth.row;
    return false;
  }
  document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  return !document->Error();
}

}  // namespace

bool LoadXmlFile(FileSystem& files, const char* path, TiXmlDocument* document,
                 XmlLoadError* error) {
  *error = XmlLoadError();
  if (LoadMeasuredText(files, path, document, error)) return true;
  if (error->description[0] == '\0') {
    error->description = document->ErrorDesc();
    error->row = static_cast<unsigned>(document->ErrorRow());
  }
  return false;
}

const char* ElementText(const TiXmlElement* element) {
  const TiXmlNode* child = element->FirstChild();
  if (child == nullptr || child->ToText() == nullptr) return nullptr;
  return child->Value();
}

}  // namespace morvane
