#include "format/memory_figure.h"

namespace morvane {

bool ParseMemoryFigure(std::string_view text, uint32_t* value) {
  if (text.empty()) return false;
  uint64_t figure = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    figure = figure * 10 + static_cast<uint64_t>(c - '0');
    // Checked at every digit, so that no length of text can wrap it.
    if (figure > UINT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(figure);
  return true;
}

}  // namespace morvane
