// The files of the page `v` serves, built into the program by
// cmake/embed_page.cmake from src/view/page, so that the page needs
// nothing from outside the program.
#ifndef MORVANE_VIEW_PAGE_ASSETS_H_
#define MORVANE_VIEW_PAGE_ASSETS_H_

#include <cstddef>
#include <string>

namespace morvane {

struct PageAsset {
  const char* path;         // from the page's folder, with a leading '/': "/index.html"
  const char* contentType;  // with its charset for texts
  const unsigned char* bytes;
  size_t size;
};

// The table the build writes.
extern const PageAsset kPageAssets[];
extern const size_t kPageAssetCount;

// The file served at `path` ("/" is "/index.html"); nullptr for none. A
// path names a file only by its exact entry in the table: it never
// reaches the file system.
const PageAsset* FindPageAsset(const std::string& path);

}  // namespace morvane

#endif  // MORVANE_VIEW_PAGE_ASSETS_H_
