/*
 * Writes strings and numbers as JSON and checks UTF-8. Utf8SequenceLength does the decoding for
 * both IsValidUtf8 and AppendJsonString, so they agree on which bytes are valid; a 0 from it ends
 * the first and makes the second replace a single byte and go on.
 */
#include "view/json_text.h"

#include <cstdio>

namespace morvane {

size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return 1;
  size_t length = 0;
  uint32_t least = 0;  // the smallest value a sequence of this length may carry
  uint32_t value = 0;
  if ((first & 0xE0) == 0xC0) {
    length = 2, least = 0x80, value = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, least = 0x800, value = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, value = first & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[i]);
    // A continuation byte has the form 10xxxxxx and adds six bits: E2 82 AC gives 0x2, then 0x82,
    // then 0x20AC.
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // The bit patterns alone would let these through: C0 AF carries 0x2F, below the 0x80 that two
  // bytes must reach, and ED A0 80 carries the surrogate 0xD800.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    size_t length = Utf8SequenceLength(text);
    // Without this return, a length of 0 would remove nothing and the loop would not end.
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void AppendJsonString(std::string* out, std::string_view text) {
  out->push_back('"');
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out->append("\xEF\xBF\xBD");  // U+FFFD for the byte that starts nothing
      length = 1;
    } else if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      // The escape takes six characters and the closing zero, seven of the eight bytes.
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out->append(escaped);
    } else {
      out->append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out->push_back('"');
}

void AppendJsonNumber(std::string* out, uint64_t value) { out->append(std::to_string(value)); }

}  // namespace morvane
