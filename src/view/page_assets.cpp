/*
 * Answers a path by a linear, case-sensitive scan of the built-in table, returning a pointer into
 * it.
 */
#include "view/page_assets.h"

namespace morvane {

const PageAsset* FindPageAsset(const std::string& path) {
  const std::string wanted = path == "/" ? "/index.html" : path;
  for (size_t i = 0; i < kPageAssetCount; ++i) {
    if (wanted == kPageAssets[i].path) return &kPageAssets[i];
  }
  return nullptr;
}

}  // namespace morvane
