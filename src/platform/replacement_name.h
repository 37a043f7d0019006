// How a ReplacementFile names its files, the same on every system: the
// target as an absolute path, the folder it lies in, and the temporary
// file beside it.
#ifndef MORVANE_PLATFORM_REPLACEMENT_NAME_H_
#define MORVANE_PLATFORM_REPLACEMENT_NAME_H_

#include <string>

namespace morvane {

// `path` independent of the current directory, so that a later change of
// it does not move the target: `path` behind `currentFolder`; unchanged
// when it is absolute already or the current folder is not known (empty).
std::string AbsolutePath(const std::string& path, const std::string& currentFolder);

// ".<name>.morvane-XXXXXX" in `folder` (which ends with a separator or is
// empty): six letters or digits, different in every call and every
// process. `name` is cut to 200 characters, so that the whole stays within
// the 255 a file name may have.
std::string TemporaryName(const std::string& folder, const std::string& name);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_REPLACEMENT_NAME_H_
