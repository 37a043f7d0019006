#include "format/name_pattern.h"

#include <algorithm>
#include <cstdint>

namespace morvane {

namespace {

bool IsSeparator(uint8_t byte) { return byte == '/' || byte == '\\'; }

uint8_t Folded(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

std::string_view WithoutLeadingSeparator(std::string_view text) {
  if (!text.empty() && IsSeparator(static_cast<uint8_t>(text.front()))) text.remove_prefix(1);
  return text;
}

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 sequence at the front of `text`
// (no overlong forms, no surrogates, nothing above U+10FFFF), or 1 where
// there is none: a stray byte is a character of its own.
size_t CharacterLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 1;
  uint8_t low = 0x80;  // the range of the second byte
  uint8_t high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 1 || text.size() < length || !InRange(byte(1), low, high)) return 1;
  for (size_t i = 2; i < length; ++i) {
    if (!InRange(byte(i), 0x80, 0xBF)) return 1;
  }
  return length;
}

}  // namespace

NamePattern::NamePattern(std::string_view text) {
  text = WithoutLeadingSeparator(text);
  for (size_t i = 0; i < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte == '*') {
      const size_t end = std::min(text.find_first_not_of('*', i), text.size());
      steps_.push_back({end - i == 1 ? Kind::kRunInPart : Kind::kRunAcrossParts, 0});
      i = end;
      continue;
    }
    if (byte == '?') {
      steps_.push_back({Kind::kOneCharacter, 0});
    } else if (IsSeparator(byte)) {
      steps_.push_back({Kind::kSeparator, 0});
    } else {
      steps_.push_back({Kind::kByte, Folded(byte)});
    }
    ++i;
  }
}

// A run may match nothing: the step after it is active with it.
void NamePattern::PassRuns(std::vector<uint8_t>& active) const {
  for (size_t p = 0; p < steps_.size(); ++p) {
    const Kind kind = steps_[p].kind;
    if (active[p] && (kind == Kind::kRunInPart || kind == Kind::kRunAcrossParts)) {
      active[p + 1] = 1;
    }
  }
}

// A character of several bytes matches as many byte steps in a row.
bool NamePattern::BytesMatch(size_t p, std::string_view character) const {
  if (steps_.size() - p < character.size()) return false;
  for (size_t k = 0; k < character.size(); ++k) {
    const Step& step = steps_[p + k];
    if (step.kind != Kind::kByte || step.byte != Folded(static_cast<uint8_t>(character[k]))) {
      return false;
    }
  }
  return true;
}

size_t NamePattern::StepAfter(size_t p, std::string_view character) const {
  const bool separator = IsSeparator(static_cast<uint8_t>(character.front()));
  switch (steps_[p].kind) {
    case Kind::kByte:
      return BytesMatch(p, character) ? p + character.size() : kNowhere;
    case Kind::kSeparator:
      return separator ? p + 1 : kNowhere;
    case Kind::kOneCharacter:
      return separator ? kNowhere : p + 1;
    case Kind::kRunInPart:  // a run stays at its own step
      return separator ? kNowhere : p;
    case Kind::kRunAcrossParts:
      return p;
  }
  return kNowhere;
}

// A simulation of the pattern as an automaton: `active[p]` says that the
// name read so far can leave the pattern at step p still to match. Each
// character of the name moves every active step at once, so no choice is
// ever tried twice.
bool NamePattern::Matches(std::string_view name) const {
  name = WithoutLeadingSeparator(name);
  std::vector<uint8_t> active(steps_.size() + 1, 0);
  std::vector<uint8_t> next(steps_.size() + 1, 0);
  active[0] = 1;
  PassRuns(active);
  while (!name.empty()) {
    const std::string_view character = name.substr(0, CharacterLength(name));
    name.remove_prefix(character.size());
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t p = 0; p < steps_.size(); ++p) {
      const size_t to = active[p] ? StepAfter(p, character) : kNowhere;
      if (to == kNowhere) continue;
      next[to] = 1;
      any = true;
    }
    if (!any) return false;
    PassRuns(next);
    active.swap(next);
  }
  return active[steps_.size()] != 0;
}

bool NamePatterns::MatchesAny(std::string_view name) const {
  return std::any_of(patterns_.begin(), patterns_.end(),
                     [&](const NamePattern& pattern) { return pattern.Matches(name); });
}

}  // namespace morvane
