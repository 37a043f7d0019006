#include "platform/wide_text_windows.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace morvane {

bool WideFromUtf8(const char* text, std::wstring* wide) {
  wide->clear();
  size_t length = strlen(text);
  if (length == 0) return true;
  if (length > INT_MAX) return false;
  int size = static_cast<int>(length);
  int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
  if (needed <= 0) return false;
  wide->resize(static_cast<size_t>(needed));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, &(*wide)[0], needed) ==
         needed;
}

std::string Utf8FromWide(const wchar_t* wide, size_t length) {
  if (length == 0 || length > INT_MAX) return std::string();
  int size = static_cast<int>(length);
  int needed = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, size, &text[0], needed, nullptr, nullptr);
  return text;
}

std::string Utf8FromWide(const std::wstring& wide) {
  return Utf8FromWide(wide.data(), wide.size());
}

}  // namespace morvane
