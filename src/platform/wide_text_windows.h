// Names are UTF-8 everywhere inside the tool and UTF-16 in every call of
// the Windows API; these convert between the two.
#ifndef MORVANE_PLATFORM_WIDE_TEXT_WINDOWS_H_
#define MORVANE_PLATFORM_WIDE_TEXT_WINDOWS_H_

#include <string>

#include "platform/status.h"

namespace morvane {

// `text` as UTF-16; Invalid when it is not valid UTF-8, so that a name that
// cannot be spelt on Windows is never opened under a garbled spelling.
Result<std::wstring> WideFromUtf8(const char* text);

// `path` as the UTF-16 path that the system's calls take, of any length:
// when its absolute, normalised form is too long for the classic calls
// (248 characters and more, as folders are limited), that form with the
// prefix that lifts the limit ("\\?\C:\...", "\\?\UNC\server\share\...");
// else `path` itself, which the system resolves as it always does. Invalid
// when it is not valid UTF-8 or empty.
Result<std::wstring> SystemPath(const std::string& path);

// `wide` as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const wchar_t* wide, size_t length);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_WIDE_TEXT_WINDOWS_H_
