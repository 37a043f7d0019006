#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include "platform/browser.h"
#include "platform/wide_text_windows.h"

namespace morvane {

Status OpenInBrowser(const std::string& url) {
  Result<std::wstring> address = WideFromUtf8(url.c_str());
  if (!address.ok()) return Status::Invalid("the address is no UTF-8");
  HINSTANCE result =
      ShellExecuteW(nullptr, L"open", address.value().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW tells success by a value above 32.
  if (reinterpret_cast<INT_PTR>(result) <= 32)
    return Status::IoError("no browser could be started");
  return Status::Ok();
}

}  // namespace morvane
