// The differential check of the XML reader: the classic library (TinyXML,
// linked into the fuzz targets and tests alone, on Linux) and the tool's
// reader read the same text, and what they yield must agree: the names of
// a descriptor, the records of a stream map. The differences that are
// mends of the tool's reader, or faults of the classic library it does not
// copy, are recognised and passed over; any other aborts.
#ifndef MORVANE_FUZZ_XML_DIFF_H_
#define MORVANE_FUZZ_XML_DIFF_H_

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "descriptor/descriptor_reader.h"
#include "format/resource_types.h"
#include "stream_map/stream_map_reader.h"
#include "xml/xml_text.h"

namespace morvane_fuzz {

// The classic library parses nested elements by recursion: a text that may
// nest deeper than it survives is not given to it.
inline bool ClassicSurvives(const std::string& text) {
  return std::count(text.begin(), text.end(), '<') < 4000;
}

// Texts in which the classic library's reading is a fault that the tool's
// reader does not copy: in UTF-8 a lead byte takes the bytes behind it,
// '<' and '&' too, whatever they are.
inline bool HasBrokenUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) return true;
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (int k = 1; k < length; ++k) {
      if (i + k >= text.size()) return true;
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return true;
    }
  }
  return false;
}

// Whether `declaration` is "<?xml", blank-separated name="value" (or
// 'value') pairs without '<' or '>' in the values, blanks and "?>". Read
// by hand: a regular expression of the library recurses per character and
// overflows the stack on a long declaration.
inline bool IsPlainDeclaration(const std::string& declaration) {
  auto blank = [&declaration](size_t at) {
    return at < declaration.size() && isspace(static_cast<unsigned char>(declaration[at]));
  };
  if (declaration.compare(0, 5, "<?xml") != 0) return false;
  size_t at = 5;
  for (;;) {
    size_t start = at;
    while (blank(at)) ++at;
    if (declaration.compare(at, std::string::npos, "?>") == 0) return true;
    if (at == start) return false;  // a pair must follow a blank
    size_t name = at;
    while (at < declaration.size() && isalpha(static_cast<unsigned char>(declaration[at]))) ++at;
    if (at == name) return false;
    while (blank(at)) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return false;
    ++at;
    while (blank(at)) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
      return false;
    }
    size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string::npos || declaration.find_first_of("<>", at + 1) < close) {
      return false;
    }
    at = close + 1;
  }
}

// What the tool's reader reads differently on purpose somewhere in `text`:
// references in a text that is not UTF-8 become UTF-8, ISO-8859-1 is
// converted, and broken UTF-8 is read byte by byte.
inline bool HasDeliberateDifference(const std::string& text) {
  // The classic library ends a declaration at its first '>', wherever it
  // stands; the tool's reader at "?>".
  for (size_t at = text.find("<?"); at != std::string::npos; at = text.find("<?", at + 1)) {
    size_t end = text.find('>', at);
    if (end != std::string::npos && text[end - 1] != '?') return true;
    // Quotes in it that do not pair: the classic library reads a value on.
    std::string declaration = text.substr(at, end == std::string::npos ? end : end - at);
    if (std::count(declaration.begin(), declaration.end(), '"') % 2 != 0 ||
        std::count(declaration.begin(), declaration.end(), '\'') % 2 != 0) {
      return true;
    }
  }
  // A declaration the classic library reads otherwise than the tool's
  // reader skips it: other than blank-separated name="value" pairs, or
  // one that stands anywhere but at the start (a node to the library,
  // none to the tool's reader).
  for (size_t at = text.find("<?xml"); at != std::string::npos; at = text.find("<?xml", at + 1)) {
    size_t end = text.find("?>", at);
    size_t first = text.find_first_not_of(" \t\r\n");
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) first = text.find_first_not_of(" \t\r\n", 3);
    if (end == std::string::npos || at != first ||
        !IsPlainDeclaration(text.substr(at, end + 2 - at))) {
      return true;
    }
  }
  // A reference whose ';' lies behind the next '<': the classic library
  // reads it over the markup between.
  for (size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 1)) {
    if (text.find(';', at) > text.find('<', at)) return true;
  }
  // Control characters inside a tag: the two read names differently.
  bool inTag = false;
  for (char c : text) {
    if (c == '<') inTag = true;
    if (c == '>') inTag = false;
    unsigned char u = static_cast<unsigned char>(c);
    if (inTag && ((u < 0x20 && c != ' ' && c != '\t' && c != '\n' && c != '\r') || u == 0x7F)) {
      return true;
    }
  }
  // An attribute value without quotes: the classic library reads it up to
  // a blank or the tag's end, the tool's reader refuses it (XML has none).
  char quote = 0;
  inTag = false;
  for (size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (inTag && (c == '"' || c == '\'')) {
      quote = c;
    } else if (inTag && c == '=') {
      size_t value = text.find_first_not_of(" \t\r\n", at + 1);
      if (value == std::string::npos || (text[value] != '"' && text[value] != '\'')) return true;
    }
  }
  // Markup the classic library reads as an unknown node up to its first
  // '>' ("<!x", "< x", "<1") is an error to the tool's reader.
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    std::string rest = text.substr(at + 1, 8);
    if (rest.empty()) return true;
    char c = rest[0];
    if (c == '?') {
      // A processing instruction whose name runs into other characters.
      size_t end = at + 2;
      while (end < text.size() &&
             (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
              text[end] == ':' || text[end] == '-' || text[end] == '.' || (text[end] & 0x80))) {
        ++end;
      }
      if (end >= text.size() ||
          !(isspace(static_cast<unsigned char>(text[end])) || text[end] == '?')) {
        return true;
      }
    } else if (c == '!') {
      if (rest.compare(1, 2, "--") != 0 && rest.compare(1, 7, "[CDATA[") != 0) return true;
    } else if (c != '/' && c != '?' && c != '_' && c != ':' &&
               !isalpha(static_cast<unsigned char>(c)) && !(c & 0x80)) {
      return true;
    }
  }
  morvane::XmlEncoding encoding = morvane::DetectXmlEncoding(text);
  // In UTF-8 the classic library skips U+FEFF, U+FFFE and U+FFFF where it
  // skips white space; the tool's reader keeps them as characters.
  if (encoding == morvane::XmlEncoding::kUtf8) {
    return HasBrokenUtf8(text) || text.find("\xEF\xBB\xBF", 3) != std::string::npos ||
           text.find("\xEF\xBF\xBE") != std::string::npos ||
           text.find("\xEF\xBF\xBF") != std::string::npos;
  }
  return text.find("&#") != std::string::npos ||
         (encoding == morvane::XmlEncoding::kLatin1 &&
          std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }));
}

// Whether the classic library read a node of `text` as an unknown one
// ("<!x ...>", "<?pi ...>", "< x>", an end tag outside any element, a
// DOCTYPE): the tool's reader reads a processing instruction and a DOCTYPE
// to their own ends, and refuses the others as errors.
inline bool ClassicHasUnknown(const std::string& text) {
  std::string padded = text + std::string(8, '\0');
  TiXmlDocument classic;
  classic.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlNode* node = classic.FirstChild();
  while (node != nullptr) {
    if (node->ToUnknown() != nullptr) return true;
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      continue;
    }
    while (node != nullptr && node->NextSibling() == nullptr) node = node->Parent();
    if (node != nullptr) node = node->NextSibling();
  }
  return false;
}

// Whether the classic library stops in the middle of `text` without an
// error (at a declaration or an attribute it cannot read, at a text
// outside the root): it then reads nothing of what follows, silently.
inline bool ClassicEndsEarly(const std::string& text) {
  std::string padded = text + std::string(8, '\0');
  TiXmlDocument classic;
  const char* end = classic.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (classic.Error()) return false;
  if (end == nullptr) return true;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  return *end != '\0';
}

inline bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

// A value as the classic library gives it, and as the tool's reader does:
// the same, or one of the mends: a text of blanks written as references
// (the classic library drops it), a text holding a zero byte (the classic
// library cuts it there; the tool's reader takes it as none).
inline bool SameValue(const TiXmlNode* classicText, bool classicHas, const char* ours) {
  if (!classicHas) return ours == nullptr || IsBlank(ours);
  if (classicText != nullptr && classicText->ValueStr().find('\0') != std::string::npos) {
    return true;
  }
  return ours != nullptr && strcmp(classicText->Value(), ours) == 0;
}

inline const TiXmlNode* ClassicText(const TiXmlElement* element) {
  const TiXmlNode* child = element->FirstChild();
  return child != nullptr && child->ToText() != nullptr ? child : nullptr;
}

[[noreturn]] inline void Differ(const char* what, const std::string& detail) {
  fprintf(stderr, "xml_diff: %s: %s\n", what, detail.c_str());
  abort();
}

inline std::string Normalized(std::string text) {
  size_t out = 0;
  for (size_t in = 0; in < text.size() && text[in] != '\0'; ++in) {
    char c = text[in];
    if (c == '\r') {
      c = '\n';
      if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
    }
    text[out++] = c;
  }
  text.resize(out);
  return text;
}

// The stream map: the records of both, one by one.
inline void CompareMaps(const std::string& input) {
  std::string text = Normalized(input);
  if (!ClassicSurvives(text) || HasDeliberateDifference(text)) return;
  if (ClassicEndsEarly(text) || ClassicHasUnknown(text)) return;
  morvane::StreamMapReader ours;
  ours.LoadText(text);
  text.append(8, '\0');  // the classic library reads up to three bytes past a cut sequence
  TiXmlBase::SetCondenseWhiteSpace(true);
  TiXmlDocument classic;
  classic.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = classic.FirstChildElement("StreamMap");
  const TiXmlElement* resource = root != nullptr ? root->FirstChildElement("Resource") : nullptr;
  morvane::ResourceDefinition definition;
  for (int index = 0;; ++index) {
    morvane::StreamMapReader::Step step = ours.Next(&definition);
    if (step == morvane::StreamMapReader::Step::kFailed) {
      const char* why = ours.error().description;
      // The bounds are the tool's own; a text the classic library refuses
      // may be refused for another reason.
      if (ours.outOfMemory() || strstr(why, ":") != nullptr || classic.Error()) return;
      Differ("the tool's reader refuses a map the classic library reads", why);
    }
    if (classic.Error()) {
      // The classic library refuses what the tool's reader reads: a fault
      // of the classic library's that is not copied.
      if (step == morvane::StreamMapReader::Step::kEnd) return;
      continue;
    }
    if (step == morvane::StreamMapReader::Step::kEnd) {
      if (resource != nullptr) Differ("the classic library reads more records", "");
      return;
    }
    if (resource == nullptr) Differ("the tool's reader reads more records", std::to_string(index));
    // The record as the classic library gave it to creation.
    uint32_t type = morvane::kNoType;
    const TiXmlNode* path = nullptr;
    bool hasPath = false, hasName = false, hasHeader = false, raw = false;
    const TiXmlNode *name = nullptr, *header = nullptr;
    for (const TiXmlElement* child = resource->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      const TiXmlNode* value = ClassicText(child);
      std::string tag = child->ValueStr();
      if (tag == "Type" && value != nullptr) type = morvane::LookupType(value->Value());
      if (tag == "Flag" && value != nullptr && strcmp(value->Value(), "raw") == 0) raw = true;
      if (tag == "Path") path = value, hasPath = value != nullptr;
      if (tag == "Name") name = value, hasName = value != nullptr;
      if (tag == "Header") header = value, hasHeader = value != nullptr;
    }
    std::string where = "record " + std::to_string(index);
    if (type != definition.type &&
        !(type == morvane::kNoType && definition.type == morvane::kNoType)) {
      // A Type of blanks written as references, or cut at a zero byte, names no type either way.
      Differ("the type differs", where);
    }
    if (raw != definition.raw()) Differ("the raw flag differs", where);
    if (!SameValue(path, hasPath, definition.path)) Differ("the path differs", where);
    if (!SameValue(name, hasName, definition.name)) Differ("the name differs", where);
    if (!SameValue(header, hasHeader, definition.header)) Differ("the header differs", where);
    resource = resource->NextSiblingElement("Resource");
  }
}

// The descriptor: the names of its first entries, white space kept.
inline void CompareDescriptors(const std::string& input) {
  const int kNames = 64;
  std::string text = input.substr(0, input.find('\0'));
  if (!ClassicSurvives(text) || HasDeliberateDifference(text)) return;
  // The classic library ends a document silently where it cannot read a
  // declaration: it has no root where the tool's reader finds one.
  if (ClassicEndsEarly(text) || ClassicHasUnknown(text)) return;
  morvane::DescriptorReader ours;
  ours.ReadText(text, kNames);
  text.append(8, '\0');
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument classic;
  classic.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  TiXmlBase::SetCondenseWhiteSpace(true);
  const TiXmlElement* root = classic.FirstChildElement("xml");
  const TiXmlNode* entry = root != nullptr ? root->FirstChildElement("ResourceInfo") : nullptr;
  for (int i = 0; i < kNames; ++i) {
    const TiXmlElement* source =
        entry != nullptr ? entry->FirstChildElement("SourceDataDescription") : nullptr;
    const TiXmlNode* value = source != nullptr ? ClassicText(source) : nullptr;
    std::string name = ours.NextResourceName();
    const char* oursName = name == morvane::kNotAvailable ? nullptr : name.c_str();
    if (!SameValue(value, value != nullptr, oursName)) {
      // Beyond an error of the classic library's, its names are cut short
      // or missing where the tool's reader goes on.
      if (!classic.Error()) Differ("a name differs", "entry " + std::to_string(i) + ": " + name);
      return;
    }
    if (entry != nullptr) entry = entry->NextSibling();
  }
}

}  // namespace morvane_fuzz

#endif  // MORVANE_FUZZ_XML_DIFF_H_
