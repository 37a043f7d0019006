// JSON text for the machine-readable listings: one object per line, made
// into a string the caller owns and reuses, so that a line costs no
// allocation once the string has grown to the longest line.
//
// Names in an archive are bytes, mostly UTF-8 but not always. A string
// value is always valid JSON: a byte sequence that is not well-formed
// UTF-8 becomes U+FFFD in it (one for each maximal ill-formed part, as
// Unicode recommends), and whoever needs the exact bytes reads them from
// a `<key>_hex` field beside it (`JsonObjectWriter::Name`).
#ifndef MORVANE_REPORT_JSON_TEXT_H_
#define MORVANE_REPORT_JSON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// True when `bytes` is well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(std::string_view bytes);

// Two lower-case hexadecimal digits per byte, high nibble first.
std::string HexText(std::string_view bytes);
void AppendHexText(std::string& out, std::string_view bytes);

// Appends `bytes` as a JSON string literal, quotes included. `"` and `\`
// are escaped, so are the control characters (\b \f \n \r \t, the others
// as \u00XX) and U+2028 and U+2029, which some readers take as line ends;
// everything else of valid UTF-8 passes as it is.
void AppendJsonString(std::string& out, std::string_view bytes);
void AppendJsonNumber(std::string& out, uint64_t value);
void AppendJsonBool(std::string& out, bool value);
void AppendJsonNull(std::string& out);

// Writes one JSON object, with objects and arrays inside it, onto the end
// of `out`: `{"index":3,"name":"a.dds","figures":{...},"files":[{...}]}`.
// Members come in the order they are written. Inside an object every
// value takes a key; inside an array none does (the key-less calls). The
// caller closes what it opens; `Finish` closes the outermost object and
// whatever is still open, after which nothing more may be written. Keys
// are escaped as every string is. Nesting deeper than 32 levels is a
// mistake of the caller (an assertion in debug builds).
class JsonObjectWriter {
 public:
  // Opens the object.
  explicit JsonObjectWriter(std::string& out);

  void String(std::string_view key, std::string_view bytes);
  // `bytes` as a string under `key` and, when they are not valid UTF-8,
  // their hexadecimal text under `<key>_hex` too.
  void Name(std::string_view key, std::string_view bytes);
  void Number(std::string_view key, uint64_t value);
  void Bool(std::string_view key, bool value);
  void Null(std::string_view key);
  void BeginObject(std::string_view key);
  void BeginArray(std::string_view key);

  // The values of an array.
  void String(std::string_view bytes);
  void Number(uint64_t value);
  void BeginObject();

  void EndObject();
  void EndArray();
  void Finish();

 private:
  static constexpr int kDeepest = 32;

  // A comma before every member or element but the first of its level.
  void Separate();
  void Member(std::string_view key);
  void Open(char bracket, bool array);
  void Close(char bracket);

  std::string& out_;
  int depth_ = 0;            // levels open; 0 once finished
  uint32_t hasMembers_ = 0;  // bit d: level d has a member already
  uint32_t isArray_ = 0;     // bit d: level d is an array
};

}  // namespace morvane

#endif  // MORVANE_REPORT_JSON_TEXT_H_
