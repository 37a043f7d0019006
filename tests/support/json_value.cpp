/*
 * Reads JSON by recursive descent, with one position moving forward over the caller's text. Value
 * looks at the next character and hands over to the routine for that kind, and arrays and objects
 * call back into Value for what they hold. Results are written straight into the target as they
 * are read, so a target must start out fresh, and after a failure it may be half filled. The first
 * violation ends the parse and its message is the one reported.
 */
#include "support/json_value.h"

namespace morvane_test {

namespace {

class Parser {
 public:
  // Keeps a reference, so the text must outlive the parser.
  explicit Parser(const std::string& text) : text_(text) {}

  bool Whole(JsonValue* value) {
    Blanks();
    if (!Value(value, 0)) return false;
    Blanks();
    return at_ == text_.size() || Fail("text behind the value");
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first message only: the innermost routine fails first and knows the exact place,
  // while callers such as Object may call Fail again on the way out.
  bool Fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  bool More() const { return at_ < text_.size(); }
  // The end of the text reads as a NUL, which matches no JSON token, so callers can test the next
  // character without a bounds check. String asks More() first to tell a cut string from a raw
  // NUL.
  char Peek() const { return More() ? text_[at_] : '\0'; }
  void Blanks() {
    while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }
  bool Literal(const char* word) {
    std::string w = word;
    if (text_.compare(at_, w.size(), w) != 0) return Fail("an unknown word");
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue* value, int depth) {
    // Bounds the recursion, and so the stack, on deeply nested input. The outermost value has
    // depth 0, so depth 64 is the last one accepted.
    if (depth > 64) return Fail("nesting too deep");
    switch (Peek()) {
      case '{':
        return Object(value, depth);
      case '[':
        return Array(value, depth);
      case '"':
        value->kind = JsonValue::Kind::kString;
        return String(&value->text);
      case 't':
        value->kind = JsonValue::Kind::kBool;
        value->boolean = true;
        return Literal("true");
      case 'f':
        // The boolean and, for null, the kind already have the right defaults in a fresh value.
        value->kind = JsonValue::Kind::kBool;
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return Number(value);
    }
  }

  bool Number(JsonValue* value) {
    if (Peek() < '0' || Peek() > '9') return Fail("no value");
    // A single 0 passes, 07 does not. A sign fails above as no value; in 1.5 the number ends at
    // the point, which the caller then refuses.
    if (Peek() == '0' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' && text_[at_ + 1] <= '9')
      return Fail("a leading zero");
    value->kind = JsonValue::Kind::kNumber;
    while (Peek() >= '0' && Peek() <= '9') {
      uint64_t digit = static_cast<uint64_t>(Peek() - '0');
      // Tests before multiplying, so nothing wraps: with 1844674407370955161 read so far, a digit
      // 5 gives exactly UINT64_MAX and is taken, while a 6 is refused.
      if (value->number > (UINT64_MAX - digit) / 10) return Fail("a number past 64 bits");
      value->number = value->number * 10 + digit;
      ++at_;
    }
    return true;
  }

  bool Array(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kArray;
    ++at_;
    Blanks();
    if (Peek() == ']') return ++at_, true;
    for (;;) {
      JsonValue item;
      Blanks();
      // After a trailing comma this meets the closing bracket and fails with no value.
      if (!Value(&item, depth + 1)) return false;
      value->items.push_back(std::move(item));
      Blanks();
      if (Peek() == ']') return ++at_, true;
      if (Peek() != ',') return Fail("no comma in an array");
      ++at_;
    }
  }

  bool Object(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kObject;
    ++at_;
    Blanks();
    if (Peek() == '}') return ++at_, true;
    for (;;) {
      Blanks();
      std::string key;
      if (Peek() != '"' || !String(&key)) return Fail("no key");
      Blanks();
      if (Peek() != ':') return Fail("no colon");
      ++at_;
      Blanks();
      JsonValue member;
      if (!Value(&member, depth + 1)) return false;
      // Checked before either container changes, so `keys` and `members` hold the same set of
      // names.
      if (value->members.count(key) != 0) return Fail("a duplicate key");
      value->keys.push_back(key);
      value->members.emplace(key, std::move(member));
      Blanks();
      if (Peek() == '}') return ++at_, true;
      if (Peek() != ',') return Fail("no comma in an object");
      ++at_;
    }
  }

  bool Hex4(uint32_t* unit) {
    if (at_ + 4 > text_.size()) return Fail("a cut \\u escape");
    *unit = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                       : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                              : 16;
      if (digit == 16) return Fail("a bad \\u escape");
      *unit = *unit * 16 + digit;
    }
    return true;
  }

  static void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (code >> 18));
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Escape(std::string* out) {
    char c = Peek();
    ++at_;
    // The two strings run in parallel: the letter at an index in the first stands for the
    // character at that index in the second.
    const std::string simple = "\"\\/bfnrt";
    const std::string meaning = "\"\\/\b\f\n\r\t";
    size_t which = simple.find(c);
    if (c != 'u') {
      if (which == std::string::npos) return Fail("an unknown escape");
      *out += meaning[which];
      return true;
    }
    uint32_t unit = 0;
    if (!Hex4(&unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail("a lone low surrogate");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      uint32_t low = 0;
      if (text_.compare(at_, 2, "\\u") != 0) return Fail("a lone high surrogate");
      at_ += 2;
      if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
      // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(unit, out);
    return true;
  }

  // One UTF-8 character, checked as strictly as JSON asks.
  bool Character(std::string* out) {
    unsigned char lead = static_cast<unsigned char>(Peek());
    // C0 and C1 could only start overlong forms, and leads from F5 up would pass 10FFFF; they get
    // length 0, as do stray continuation bytes.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at_ + length > text_.size()) return Fail("invalid UTF-8");
    // The mask strips the length bits from the lead: 0x1F, 0x0F and 0x07 for two, three and four
    // bytes.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      unsigned char next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return Fail("invalid UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as E0 80 80, which decodes to 0 where three bytes need at least
    // 0x800, and surrogates encoded directly, such as ED A0 80.
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return Fail("invalid UTF-8");
    out->append(text_, at_, length);
    at_ += length;
    return true;
  }

  bool String(std::string* out) {
    ++at_;  // the opening quote
    for (;;) {
      if (!More()) return Fail("an open string");
      char c = Peek();
      if (c == '"') return ++at_, true;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a raw control character");
      if (c == '\\') {
        ++at_;
        if (!Escape(out)) return false;
      } else if (!Character(out)) {
        return false;
      }
    }
  }

  const std::string& text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  // One shared null value lets lookups be chained through missing keys or non-objects. A missing
  // key thus looks like a null member; Has tells them apart.
  static const JsonValue kNone;
  auto found = members.find(key);
  return found == members.end() ? kNone : found->second;
}

bool ParseJson(const std::string& text, JsonValue* value, std::string* error) {
  Parser parser(text);
  *value = JsonValue();
  bool parsed = parser.Whole(value);
  if (!parsed && error != nullptr) *error = parser.error();
  return parsed;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the newline, so "a\n" gives one line and "a\n\nb" gives three, the middle one
    // empty.
    start = end + 1;
  }
  return lines;
}

}  // namespace morvane_test
