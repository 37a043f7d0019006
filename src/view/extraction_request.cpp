/*
 * Parses the line-based body of an extraction request into an ExtractionRequest. Each line is
 * split at its first equals sign and handled by field name, with number lists expanded from
 * ranges. The first fault ends the parse with a message, so a caller never gets a half-filled
 * request.
 */
#include "view/extraction_request.h"

#include <cstdlib>

#include "format/resource_types.h"

namespace morvane {

namespace {

// A decimal number of at most nine digits, the whole text.
bool ParseNumber(const std::string& text, uint32_t* value) {
  // Nine digits reach 999999999 at most, which fits uint32_t, so the conversion below cannot
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
  return true;
}

// "0-4,7,9": each range or number above the one before and below `count`.
bool ParseNumbers(const std::string& text, uint32_t count, std::vector<uint32_t>* numbers) {
  size_t at = 0;
  // The bound includes the end of the text, so an empty text or a trailing comma, as in "1,",
  // yields an empty item, which ParseNumber refuses.
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const size_t dash = item.find('-');
    uint32_t first = 0;
    uint32_t last = 0;
    if (!ParseNumber(item.substr(0, dash), &first)) return false;
    if (dash == std::string::npos) {
      last = first;
    } else if (!ParseNumber(item.substr(dash + 1), &last) || last < first) {
      return false;
    }
    // Checked before the loop, so a huge range adds nothing. In "0-3,3" the last number held is 3,
    // and a first of 3 is not above it.
    if (last >= count || (!numbers->empty() && first <= numbers->back())) return false;
    for (uint32_t number = first; number <= last; ++number) numbers->push_back(number);
    at = end + 1;
  }
  return true;
}

}  // namespace

Result<ExtractionRequest> ParseExtractionRequest(const std::string& body, uint32_t resourceCount) {
  ExtractionRequest asked;
  ExtractionRequest* request = &asked;
  bool numbered = false;
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    const std::string line = body.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // Only the first equals sign splits, so "folder=out/a=b c" keeps "out/a=b c" whole.
    const size_t equals = line.find('=');
    const std::string field = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    // A zero byte would end the path or pattern early.
    if (equals == std::string::npos || line.find('\0') != std::string::npos) {
      return Status::Invalid("Unreadable line \"" + line.substr(0, line.find('\0')) + "\".");
    }
    if (field == "folder") {
      request->folder = value;
    } else if (field == "type") {
      uint32_t type = LookupType(value.c_str());
      if (type == kNoType) return Status::Invalid("Unknown resource type " + value + "!");
      request->types.push_back(type);
    } else if (field == "pattern") {
      request->patterns.push_back(value);
    } else if (field == "numbers" && !numbered) {
      // A second numbers line fails the condition above and is refused as an unknown field.
      numbered = true;
      if (!ParseNumbers(value, resourceCount, &request->numbers)) {
        return Status::Invalid("The numbers must ascend and name resources of the archive.");
      }
    } else {
      return Status::Invalid("Unknown field \"" + field + "\".");
    }
  }
  // Tested after the loop because the fields may come in any order.
  if (request->folder.empty()) return Status::Invalid("Type the folder to extract into.");
  return asked;
}

}  // namespace morvane
