// A small JSON reader for the tests of the JSON listings: one value (an
// object per line of JSON Lines) parsed strictly, so that a line the tool
// writes wrong fails to parse instead of being read kindly.
#ifndef MORVANE_TESTS_SUPPORT_JSON_VALUE_H_
#define MORVANE_TESTS_SUPPORT_JSON_VALUE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvane_test {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  uint64_t number = 0;  // only whole numbers from 0 up: all the listings write
  std::string text;     // a string's UTF-8 bytes, escapes decoded
  std::vector<JsonValue> items;
  std::vector<std::string> keys;  // an object's keys, in order
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // The member `key`; a null value when there is none.
  const JsonValue& operator[](const std::string& key) const;
};

// Parses `text` as exactly one JSON value with nothing else around it but
// blanks; false (and `error` says where) for anything that is not JSON:
// a raw control character or invalid UTF-8 in a string, a lone surrogate,
// a duplicate key, a trailing comma.
bool ParseJson(const std::string& text, JsonValue* value, std::string* error);

// The lines of `text`, each ended by "\n" (a last line without one is
// taken too).
std::vector<std::string> Lines(const std::string& text);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_JSON_VALUE_H_
