// Opens an address in the user's default browser, for `v`.
#ifndef MORVANE_PLATFORM_BROWSER_H_
#define MORVANE_PLATFORM_BROWSER_H_

#include <string>

#include "platform/status.h"

namespace morvane {

// Hands `url` to the desktop's opener and returns without waiting for the
// browser: xdg-open here, only where a display is there (DISPLAY or
// WAYLAND_DISPLAY; on a console there is no browser to show it), the
// shell's default on Windows. NotFound where there is no display; IoError
// when the opener cannot be started. What the opener prints is dropped,
// so that it never mixes with the program's own lines.
[[nodiscard]] Status OpenInBrowser(const std::string& url);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_BROWSER_H_
