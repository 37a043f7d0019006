// The `v` operation: serves a page that shows what the archive holds, on
// 127.0.0.1 alone, to whoever has the address it prints (with its random
// token), and opens it in the browser; serves until Ctrl-C or the page's
// Quit.
#ifndef MORVANE_VIEW_VIEW_ARCHIVE_H_
#define MORVANE_VIEW_VIEW_ARCHIVE_H_

#include "platform/file_system.h"
#include "report/reporter.h"
#include "view/view_options.h"

namespace morvane {

// Every message goes to `reporter`; the outcome is done once serving ends
// as asked, left out when the archive is damaged (its lines as `l` prints
// them), stopped when it cannot be read or served.
void ViewArchive(const ViewOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_VIEW_VIEW_ARCHIVE_H_
