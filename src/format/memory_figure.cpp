#include "format/memory_figure.h"

namespace morvane {

namespace {

// The callers name the figure and where it stood; this says what it lacks.
Status NoFigure() { return Status::Invalid("not a decimal from 0 to 4294967295"); }

}  // namespace

Result<uint32_t> ParseMemoryFigure(std::string_view text) {
  if (text.empty()) return NoFigure();
  uint64_t figure = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return NoFigure();
    figure = figure * 10 + static_cast<uint64_t>(c - '0');
    // Checked at every digit, so that no length of text can wrap it.
    if (figure > UINT32_MAX) return NoFigure();
  }
  return static_cast<uint32_t>(figure);
}

}  // namespace morvane
