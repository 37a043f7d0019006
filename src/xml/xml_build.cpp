/*
 * Prints XML piece by piece onto the end of a caller's string, keeping no state between calls, so
 * the caller must pair start and end tags and pass the right depth. Element text goes through one
 * escaping loop, whether it is gathered whole or handed over in pieces on the way. Names and
 * attributes are appended unescaped.
 */
#include "xml/xml_build.h"

#include <cstddef>

namespace morvane {

namespace {

constexpr std::string_view kIndent = "    ";

void AppendIndent(int depth, std::string* out) {
  for (int i = 0; i < depth; ++i) out->append(kIndent);
}

// Two digits always, the high one first: a line feed (0x0A) becomes &#x0A; and a blank &#x20;.
void AppendReference(unsigned char byte, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char reference[] = {'&', '#', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F], ';'};
  out->append(reference, sizeof(reference));
}

// Appends the run of `count` blanks that starts at `start` in a text of
// `length` bytes.
void AppendBlanks(size_t start, size_t count, size_t length, Blanks blanks, std::string* out) {
  // In "a b" the blank has start 1, count 1 and length 3, so it stays; in "a " the sum 1 + 1 is
  // not below 2, so it becomes a reference.
  bool safe = blanks == Blanks::kAsTheyAre || (count == 1 && start > 0 && start + count < length);
  if (safe) {
    out->append(count, ' ');
    return;
  }
  for (size_t i = 0; i < count; ++i) AppendReference(' ', out);
}

}  // namespace

namespace {

// AppendEscaped, handing `out` over whenever it holds `pieceSize` bytes or
// more (`handOver` may be nullptr: never).
void Escape(std::string_view text, Blanks blanks, std::string* out, size_t pieceSize,
            const PieceSink* handOver) {
  size_t i = 0;
  while (i < text.size()) {
    // Tested before each character or run of blanks, so `out` can pass `pieceSize` by one escaped
    // step, and a long run is never split. What it held before the text counts too. The sink has
    // to clear `out`, or it is called again at every step.
    if (handOver != nullptr && out->size() >= pieceSize) (*handOver)(out);
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      // The whole run is taken at once, because whether a blank may stay depends on its neighbours
      // and on the text's ends.
      size_t end = text.find_first_not_of(' ', i);
      if (end == std::string_view::npos) end = text.size();
      AppendBlanks(i, end - i, text.size(), blanks, out);
      i = end;
      continue;
    }
    switch (c) {
      case '&':
        out->append("&amp;");
        break;
      case '<':
        out->append("&lt;");
        break;
      case '>':
        out->append("&gt;");
        break;
      case '"':
        out->append("&quot;");
        break;
      case '\'':
        out->append("&apos;");
        break;
      default:
        // `c` is unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters and
        // pass through unchanged.
        if (c < 0x20) {
          AppendReference(c, out);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
}

// Ends without a line feed, unlike AppendStartTag: one here would become part of the element's
// text.
void AppendElementStart(int depth, std::string_view name, std::string_view attributes,
                        std::string* out) {
  AppendIndent(depth, out);
  out->append("<").append(name);
  if (!attributes.empty()) out->append(" ").append(attributes);
  out->append(">");
}

}  // namespace

void AppendEscaped(std::string_view text, Blanks blanks, std::string* out) {
  // With no sink the piece size is not looked at, so 0 has no effect.
  Escape(text, blanks, out, 0, nullptr);
}

void AppendStartTag(int depth, std::string_view name, std::string* out) {
  AppendIndent(depth, out);
  out->append("<").append(name).append(">\n");
}

void AppendEndTag(int depth, std::string_view name, std::string* out) {
  AppendIndent(depth, out);
  out->append("</").append(name).append(">\n");
}

void AppendEmptyElement(int depth, std::string_view name, std::string* out) {
  AppendIndent(depth, out);
  out->append("<").append(name).append(" />\n");
}

void AppendTextElement(int depth, std::string_view name, std::string_view text, Blanks blanks,
                       std::string* out, std::string_view attributes) {
  AppendElementStart(depth, name, attributes, out);
  AppendEscaped(text, blanks, out);
  out->append("</").append(name).append(">\n");
}

void AppendTextElementInPieces(int depth, std::string_view name, std::string_view text,
                               Blanks blanks, std::string* out, size_t pieceSize,
                               const PieceSink& handOver) {
  AppendElementStart(depth, name, std::string_view(), out);
  // The text's last stretch and the end tag stay in `out` afterwards, for the caller to write.
  Escape(text, blanks, out, pieceSize, &handOver);
  out->append("</").append(name).append(">\n");
}

}  // namespace morvane
