/*
 * Reads a whole XML file into memory, brings its line ends into one form and has TinyXML parse it.
 * Each failure is recorded in the document's own error state, so a caller can ask the document why
 * loading returned false.
 */
#include "descriptor/xml_parse.h"

#include <string>

#include "platform/file.h"
#include "platform/platform.h"

namespace morvane {

namespace {

// "\r\n" and a lone "\r" become "\n", up to the first zero byte, where the
// text then ends.
void NormalizeLineEnds(std::string* text) {
  // Rewrites in place, which works because out never passes in: "a\r\nb" shrinks from 4 characters
  // to "a\nb" with 3.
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

}  // namespace

bool LoadXmlFile(const char* path, TiXmlDocument* document) {
  File file;
  if (!IsRegularFile(path) || !file.Open(path, "rb")) {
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
  // The zero bytes must come after NormalizeLineEnds, which cuts the text at its first zero byte
  // and would drop them again.
  text.append(kXmlParseSlack, '\0');
  document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  return !document->Error();
}

}  // namespace morvane
