/*
 * Rewrites paths and text, character by character, into the platform's own spelling.
 */
#include "support/system.h"

namespace morvane_test {

std::string Native(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '/') c = kSeparator;
  }
  return native;
}

std::string TextFileBytes(const std::string& text) {
#ifdef _WIN32
  std::string bytes;
  for (char c : text) {
    // Text already holding CRLF gets a second carriage return.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
#else
  return text;
#endif
}

}  // namespace morvane_test
