#include "xml/xml_text.h"

#include <cstdint>
#include <cstring>

namespace morvane {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Code points up to U+1FFFFF in UTF-8 (surrogates too, as they come);
// nothing for larger ones.
void AppendCodePoint(uint32_t point, std::string* out) {
  if (point < 0x80) {
    out->push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (point >> 6)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x200000) {
    out->push_back(static_cast<char>(0xF0 | (point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A numeric reference at `at` ("&#65;", "&#x41;"; no digits stand for 0):
// its length, with its code point in `point`; 0 when it is none, and the
// text then stops there. As references have always been read here, the
// digits are those behind the last 'x' (or '#') before the ';'.
size_t NumericReference(std::string_view text, size_t at, uint32_t* point) {
  if (at + 2 >= text.size()) return 0;
  bool hexadecimal = text[at + 2] == 'x';
  size_t end = text.find(';', at + 2 + (hexadecimal ? 1 : 0));
  if (end == std::string_view::npos) return 0;
  size_t digits = text.rfind(hexadecimal ? 'x' : '#', end - 1) + 1;
  uint64_t value = 0;
  for (size_t i = digits; i < end; ++i) {
    int digit = DigitValue(text[i], hexadecimal);
    if (digit < 0) return 0;
    // Beyond any code point: appended as nothing, however large.
    value = value > 0xFFFFFFF ? value : value * (hexadecimal ? 16 : 10) + digit;
  }
  *point = value > 0x1FFFFF ? 0x200000 : static_cast<uint32_t>(value);
  return end + 1 - at;
}

struct NamedEntity {
  const char* text;
  size_t length;
  char character;
};
const NamedEntity kNamedEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// Appends the character at `at` and returns the position behind it; 0 at
// a broken numeric reference, where reading stops.
size_t AppendCharacter(std::string_view text, size_t at, XmlEncoding encoding, std::string* out) {
  char c = text[at];
  if (c == '&') {
    if (at + 1 < text.size() && text[at + 1] == '#') {
      uint32_t point = 0;
      size_t length = NumericReference(text, at, &point);
      if (length == 0) return 0;
      AppendCodePoint(point, out);
      return at + length;
    }
    for (const NamedEntity& entity : kNamedEntities) {
      if (text.compare(at, entity.length, entity.text) == 0) {
        out->push_back(entity.character);
        return at + entity.length;
      }
    }
    // An unknown entity loses its '&'; the rest reads as text.
    return at + 1;
  }
  if (encoding == XmlEncoding::kLatin1 && static_cast<unsigned char>(c) >= 0x80) {
    AppendCodePoint(static_cast<unsigned char>(c), out);
  } else {
    out->push_back(c);
  }
  return at + 1;
}

// White space only: a byte-order mark in a text is one of its characters
// (a name may begin with U+FEFF and must come back whole).
size_t SkipLeadingSpace(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

bool StartsWithNoCase(std::string_view text, const char* prefix) {
  size_t length = strlen(prefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view text, const char* other) {
  return text.size() == strlen(other) && StartsWithNoCase(text, other);
}

// The value of the declaration's `encoding`; `found` false when it has none.
std::string_view DeclaredEncoding(std::string_view declaration, bool* found) {
  *found = false;
  size_t at = 0;
  while ((at = declaration.find("encoding", at)) != std::string_view::npos) {
    size_t i = at + 8;
    at = i;
    while (i < declaration.size() && IsSpace(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') continue;
    ++i;
    while (i < declaration.size() && IsSpace(declaration[i])) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) continue;
    size_t end = declaration.find(declaration[i], i + 1);
    if (end == std::string_view::npos) continue;
    *found = true;
    return declaration.substr(i + 1, end - i - 1);
  }
  return std::string_view();
}

}  // namespace

XmlEncoding DetectXmlEncoding(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return XmlEncoding::kUtf8;
  size_t at = SkipLeadingSpace(head);
  if (head.compare(at, 5, "<?xml") != 0 || at + 5 >= head.size() ||
      !(IsSpace(head[at + 5]) || head[at + 5] == '?')) {
    return XmlEncoding::kUnknown;
  }
  size_t end = head.find('>', at);
  bool found = false;
  std::string_view encoding = DeclaredEncoding(head.substr(at, end - at), &found);
  if (!found || encoding.empty() || StartsWithNoCase(encoding, "UTF-8") ||
      StartsWithNoCase(encoding, "UTF8")) {
    return XmlEncoding::kUtf8;
  }
  for (const char* latin1 :
       {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1", "L1", "US-ASCII", "ASCII"}) {
    if (EqualsNoCase(encoding, latin1)) return XmlEncoding::kLatin1;
  }
  return XmlEncoding::kLegacy;
}

bool DecodeXmlText(std::string_view raw, XmlSpace space, XmlEncoding encoding, std::string* out) {
  if (space == XmlSpace::kExact) {
    for (size_t at = 0; at < raw.size();) {
      at = AppendCharacter(raw, at, encoding, out);
      if (at == 0) return false;
    }
    return true;
  }
  bool blank = false;
  for (size_t at = SkipLeadingSpace(raw); at < raw.size();) {
    if (IsSpace(raw[at])) {
      blank = true;
      ++at;
      continue;
    }
    if (blank) out->push_back(' ');
    blank = false;
    at = AppendCharacter(raw, at, encoding, out);
    if (at == 0) return false;
  }
  return true;
}

bool HasBrokenXmlReference(std::string_view raw) {
  // As the text is read: a reference takes the bytes up to its ';'.
  for (size_t at = raw.find("&#"); at != std::string_view::npos; at = raw.find("&#", at)) {
    uint32_t point = 0;
    size_t length = NumericReference(raw, at, &point);
    if (length == 0) return true;
    at += length;
  }
  return false;
}

bool IsBlankXmlText(std::string_view raw) { return SkipLeadingSpace(raw) == raw.size(); }

}  // namespace morvane
