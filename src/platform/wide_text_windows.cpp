/*
 * Converts text with pairs of Windows calls: the first, without a buffer, asks for the size and
 * the second fills it. SystemPath builds on WideFromUtf8 and changes the spelling of a path only
 * when its full form is too long.
 */
#include "platform/wide_text_windows.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace morvane {

Result<std::wstring> WideFromUtf8(const char* text) {
  std::wstring wide;
  size_t length = strlen(text);
  // The API treats a size of 0 as an error, yet empty text is a valid result.
  if (length == 0) return wide;
  const Status unspellable = Status::Invalid("no UTF-8 text");
  if (length > INT_MAX) return unspellable;
  int size = static_cast<int>(length);
  // Without MB_ERR_INVALID_CHARS malformed bytes would be replaced silently instead of failing the
  // call.
  int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
  if (needed <= 0) return unspellable;
  wide.resize(static_cast<size_t>(needed));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, &wide[0], needed) != needed) {
    return unspellable;
  }
  return wide;
}

namespace {

// Paths from here on are long: the classic calls stop at MAX_PATH (260,
// the terminating zero included), and a folder must leave room for a file
// name of 8.3 characters in it.
constexpr size_t kLongPath = MAX_PATH - 12;

bool HasPrefix(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

}  // namespace

Result<std::wstring> SystemPath(const std::string& path) {
  Result<std::wstring> spelt = WideFromUtf8(path.c_str());
  if (!spelt.ok()) return spelt;
  const std::wstring& wide = spelt.value();
  if (wide.empty()) return Status::Invalid("an empty path");
  // Already extended ("\\?\"), or a device ("\\.\"): taken as written.
  if (HasPrefix(wide, L"\\\\?\\") || HasPrefix(wide, L"\\\\.\\")) return spelt;
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // When the full form cannot be had, the path goes on as written and the call that uses it
  // reports the trouble.
  if (needed == 0) return spelt;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
  // `needed` counts the terminating zero, `length` does not, so success means length < needed.
  // Otherwise the full path grew between the calls.
  if (length == 0 || length >= needed) return spelt;
  full.resize(length);
  if (full.size() < kLongPath || HasPrefix(full, L"\\\\.\\")) return spelt;
  if (HasPrefix(full, L"\\\\?\\")) return full;
  // "\\server\share\x" loses its two backslashes and becomes "\\?\UNC\server\share\x".
  if (HasPrefix(full, L"\\\\")) return std::wstring(L"\\\\?\\UNC\\") + full.substr(2);
  return std::wstring(L"\\\\?\\") + full;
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
