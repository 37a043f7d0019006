// The few pieces of JSON the page's responses are made of. Texts from an
// archive are bytes of no promised encoding; JSON must be UTF-8, so every
// byte that is not part of a valid UTF-8 sequence is written as U+FFFD.
#ifndef MORVANE_VIEW_JSON_TEXT_H_
#define MORVANE_VIEW_JSON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string* out, std::string_view text);

// Appends `value` as a JSON number.
void AppendJsonNumber(std::string* out, uint64_t value);

// The length of the valid UTF-8 sequence at the start of `text`; 0 when
// its first byte starts none (a stray continuation byte, an overlong
// form, a surrogate, a value beyond U+10FFFF, a sequence cut short).
size_t Utf8SequenceLength(std::string_view text);

// Whether every byte of `text` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

}  // namespace morvane

#endif  // MORVANE_VIEW_JSON_TEXT_H_
