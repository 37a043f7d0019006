// Name patterns, as `-p` takes them, that select resources by their
// descriptor or stored names.
//
// A pattern matches a whole name. In it `*` stands for any run of
// characters inside one part of the name (none too), `**` for any run at
// all, across parts, and `?` for one character other than a separator;
// every other character stands for itself, with no escapes. `/` and `\`
// both separate parts and match each other. One leading separator of the
// name and of the pattern is ignored, so `\textures\a.dds` and
// `textures/a.dds` name the same resource. ASCII letters match either case;
// every other byte matches only itself. A run of three or more stars is a
// `**`. `?` takes one UTF-8 character (the bytes of one well-formed
// sequence), or one byte where the name is not well-formed there.
//
// Matching costs at most (pattern length + 1) steps per character of the
// name and memory of the pattern's length: a hostile pattern such as
// `*a*a*a*a*b` cannot make it backtrack.
#ifndef MORVANE_FORMAT_NAME_PATTERN_H_
#define MORVANE_FORMAT_NAME_PATTERN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class NamePattern {
 public:
  // Every text is a pattern; the empty one matches only the empty name.
  explicit NamePattern(std::string_view text);

  bool Matches(std::string_view name) const;

 private:
  enum class Kind : uint8_t { kByte, kSeparator, kOneCharacter, kRunInPart, kRunAcrossParts };
  struct Step {
    Kind kind;
    uint8_t byte;  // kByte: the byte, ASCII letters in lower case
  };

  static constexpr size_t kNowhere = SIZE_MAX;

  void PassRuns(std::vector<uint8_t>& active) const;
  bool BytesMatch(size_t p, std::string_view character) const;
  // The step that `character` leads to from step p, or kNowhere.
  size_t StepAfter(size_t p, std::string_view character) const;

  std::vector<Step> steps_;
};

// What several patterns select together: a name that any of them matches.
class NamePatterns {
 public:
  void Add(std::string_view text) {
    patterns_.emplace_back(text);
    texts_.emplace_back(text);
  }
  // True while no pattern was added: the caller selects everything then.
  bool Empty() const { return patterns_.empty(); }
  // False for every name while Empty().
  bool MatchesAny(std::string_view name) const;
  // The patterns as they were added, for a page that matches them itself.
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<NamePattern> patterns_;
  std::vector<std::string> texts_;
};

}  // namespace morvane

#endif  // MORVANE_FORMAT_NAME_PATTERN_H_
