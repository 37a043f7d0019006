/*
 * Turns raw bytes, numbers and nested members into JSON text on the end of a caller's string. Both
 * the UTF-8 check and the string escaping walk their input by taking one sequence at a time from
 * its front, so they agree on what is ill-formed. The object writer builds on these functions and
 * keeps one bit per open level to decide on commas and to tell arrays from objects. Its output is
 * complete only after `Finish`, since no destructor closes the open levels.
 */
#include "report/json_text.h"

#include <cassert>

namespace morvane {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The sequence at the front of `text` (not empty): a well-formed character
// (`length` its bytes), or else the maximal part of one that a reader must
// replace by one U+FFFD: a byte that begins no character, or a lead byte
// with the continuation bytes that were still right for it.
struct Sequence {
  size_t length;
  bool wellFormed;
};

// For an ill-formed part the length stops before the first byte that does not fit, and that byte
// is then examined afresh. E2 82 22 gives {2, false}, so the quote after the cut character is
// still escaped as a quote.
Sequence FrontSequence(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true};
  size_t length = 0;
  // Only the second byte has a range that depends on the lead; the loop below holds later bytes to
  // 80..BF.
  uint8_t low = 0x80;  // the range of the second byte (Unicode's table 3-7)
  uint8_t high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // above are the surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // above is beyond U+10FFFF
  } else {
    return {1, false};
  }
  for (size_t i = 1; i < length; ++i) {
    // The size test must come first, because indexing a string_view is unchecked. As `i` starts at
    // 1, a failure still consumes at least one byte and the callers' loops always advance.
    const bool right =
        i < text.size() && (i == 1 ? InRange(byte(i), low, high) : InRange(byte(i), 0x80, 0xBF));
    if (!right) return {i, false};
  }
  return {length, true};
}

// The short escapes JSON has for control characters; 0 where it has none.
char ShortEscape(uint8_t byte) {
  switch (byte) {
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

// Writes exactly four digits and makes no surrogate pairs, so the code point must not exceed
// 0xFFFF.
void AppendUnicodeEscape(std::string& out, uint32_t codePoint) {
  const char escape[] = {'\\',
                         'u',
                         kHexDigits[(codePoint >> 12) & 0xF],
                         kHexDigits[(codePoint >> 8) & 0xF],
                         kHexDigits[(codePoint >> 4) & 0xF],
                         kHexDigits[codePoint & 0xF]};
  // The array has no terminating zero, hence the explicit length.
  out.append(escape, sizeof(escape));
}

// Expects a byte below 0x80; a higher one would pass through unescaped. 0x7F passes too, as JSON
// does not require it to be escaped.
void AppendAsciiByte(std::string& out, uint8_t byte) {
  if (byte == '"' || byte == '\\') {
    out += '\\';
    out += static_cast<char>(byte);
  } else if (byte >= 0x20) {
    out += static_cast<char>(byte);
  } else if (char escape = ShortEscape(byte)) {
    out += '\\';
    out += escape;
  } else {
    AppendUnicodeEscape(out, byte);
  }
}

bool IsLineOrParagraphSeparator(std::string_view character) {
  return character == "\xE2\x80\xA8" || character == "\xE2\x80\xA9";
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Sequence sequence = FrontSequence(bytes);
    if (!sequence.wellFormed) return false;
    bytes.remove_prefix(sequence.length);
  }
  return true;
}

std::string HexText(std::string_view bytes) {
  std::string text;
  AppendHexText(text, bytes);
  return text;
}

// `bytes` must not point into `out`, since the reserve may move its storage.
void AppendHexText(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + 2 * bytes.size());
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  while (!bytes.empty()) {
    const Sequence sequence = FrontSequence(bytes);
    const std::string_view character = bytes.substr(0, sequence.length);
    bytes.remove_prefix(sequence.length);
    if (!sequence.wellFormed) {
      out += "\xEF\xBF\xBD";
    } else if (sequence.length == 1) {
      AppendAsciiByte(out, static_cast<uint8_t>(character.front()));
    } else if (IsLineOrParagraphSeparator(character)) {
      // The two separators differ only in their last byte, A8 or A9.
      AppendUnicodeEscape(out, character.back() == '\xA8' ? 0x2028 : 0x2029);
    } else {
      out += character;
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, uint64_t value) {
  // Twenty digits are enough for the largest 64-bit value, 18446744073709551615.
  char digits[20];
  size_t count = 0;
  // Digits come out lowest first and are then copied backwards. Testing after the body lets zero
  // produce one digit.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

void AppendJsonBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void AppendJsonNull(std::string& out) { out += "null"; }

// Keeps a reference, so `out` must outlive the writer.
JsonObjectWriter::JsonObjectWriter(std::string& out) : out_(out) { Open('{', false); }

void JsonObjectWriter::String(std::string_view key, std::string_view bytes) {
  Member(key);
  AppendJsonString(out_, bytes);
}

// The bytes a, FF under the key `n` give the replaced text first, then `"n_hex":"61ff"`.
void JsonObjectWriter::Name(std::string_view key, std::string_view bytes) {
  String(key, bytes);
  if (IsValidUtf8(bytes)) return;
  Separate();
  // `Member` cannot be used here, because it would end the key with its quote and colon before the
  // suffix is added.
  AppendJsonString(out_, key);
  out_.pop_back();  // the key's closing quote
  out_ += "_hex\":\"";
  AppendHexText(out_, bytes);
  out_ += '"';
}

void JsonObjectWriter::Number(std::string_view key, uint64_t value) {
  Member(key);
  AppendJsonNumber(out_, value);
}

void JsonObjectWriter::Bool(std::string_view key, bool value) {
  Member(key);
  AppendJsonBool(out_, value);
}

void JsonObjectWriter::Null(std::string_view key) {
  Member(key);
  AppendJsonNull(out_);
}

void JsonObjectWriter::BeginObject(std::string_view key) {
  Member(key);
  Open('{', false);
}

void JsonObjectWriter::BeginArray(std::string_view key) {
  Member(key);
  Open('[', true);
}

void JsonObjectWriter::String(std::string_view bytes) {
  Separate();
  AppendJsonString(out_, bytes);
}

void JsonObjectWriter::Number(uint64_t value) {
  Separate();
  AppendJsonNumber(out_, value);
}

void JsonObjectWriter::BeginObject() {
  Separate();
  Open('{', false);
}

void JsonObjectWriter::EndObject() { Close('}'); }

void JsonObjectWriter::EndArray() { Close(']'); }

// Closes from the innermost level outwards, choosing each bracket by that level's array bit. With
// nothing open it writes nothing.
void JsonObjectWriter::Finish() {
  while (depth_ > 0) Close((isArray_ >> (depth_ - 1)) & 1u ? ']' : '}');
}

void JsonObjectWriter::Separate() {
  assert(depth_ > 0);
  // Level d uses bit d - 1, so at least one level must be open for the shift to be valid.
  const uint32_t bit = 1u << (depth_ - 1);
  if (hasMembers_ & bit) out_ += ',';
  hasMembers_ |= bit;
}

void JsonObjectWriter::Member(std::string_view key) {
  assert(depth_ > 0 && !((isArray_ >> (depth_ - 1)) & 1u));
  Separate();
  AppendJsonString(out_, key);
  out_ += ':';
}

void JsonObjectWriter::Open(char bracket, bool array) {
  assert(depth_ < kDeepest);
  // Taken before the depth grows, so the shift is at most 31 and fits the 32-bit masks.
  const uint32_t bit = 1u << depth_;
  ++depth_;
  // An earlier sibling at this depth may have left its bits set. Without the reset, a new array
  // could begin with a comma, as in `[,3`.
  hasMembers_ &= ~bit;
  isArray_ = array ? isArray_ | bit : isArray_ & ~bit;
  out_ += bracket;
}

// The enclosing level needs no update: its member bit was set before this one was opened, so a
// following sibling gets its comma.
void JsonObjectWriter::Close(char bracket) {
  assert(depth_ > 0 && ((isArray_ >> (depth_ - 1)) & 1u) == (bracket == ']'));
  --depth_;
  out_ += bracket;
}

}  // namespace morvane
