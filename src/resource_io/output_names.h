// The names of the files one extraction writes into its output folder.
// Stored names come from the archive, so they are checked before they become
// paths: no name may leave the output folder, and no file is written twice
// in one run.
#ifndef MORVANE_RESOURCE_IO_OUTPUT_NAMES_H_
#define MORVANE_RESOURCE_IO_OUTPUT_NAMES_H_

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace morvane {

// The part of a stored name after its last "/", or the whole name when it
// has none. A backslash is not a separator here.
std::string LastPathComponent(const std::string& storedName);

// True when the name, with backslashes read as separators, has a ".."
// component or is an absolute path, and so could lead out of the output
// folder (and a creation from the stream map out of the map's folder).
bool IsUnsafeFileName(const std::string& name);

// True when no file can be made under `name` as it stands (backslashes read
// as separators): its last component is empty or "." (the name ends in a
// separator, or names the folder it lies in), or one of its components is
// longer than the file system takes (kLongestFileName). Used for names the
// user gives, which are refused rather than renamed.
bool CannotNameAFile(const std::string& name);

// `name` with every component that the file system cannot hold as it is
// changed to a form it can hold (HoldableFileName); the separators stay as
// the name has them. Only Windows changes any name.
std::string HoldableName(const std::string& name);

// The path that `e -k` wants for a stored name: the name with one leading
// separator ('/' or '\\') dropped, so that "/tables/t.tbl" lies inside the
// output folder as "tables/t.tbl".
std::string KeptPath(const std::string& storedName);

// True when extraction takes `path` as it stands: it is UTF-8 (a file
// name Windows can hold at all, and a path every reader of the stream map
// reads alike), it cannot leave the output folder (IsUnsafeFileName), the
// file system holds it unchanged (HoldableName) and it names a file (its
// last component is neither empty nor "."). A component longer than the file system takes does not
// count against it: OutputNames cuts it as it cuts any name.
bool TakenUnchanged(const std::string& path);

// The relative path from the folder that `name` (a safe name inside the
// output folder) lies in back to the output folder: ".." and a separator
// once per folder the name leads into; empty for a bare file name.
std::string PathBackFromFolderOf(const std::string& name);

// "<stem>_<n><ext>": the extension runs from the last '.' of the last path
// component when that '.' is not the component's first character. The stem
// is cut at a character boundary where the component would be longer than
// the file system takes (kLongestFileName).
std::string NumberedFileName(const std::string& name, unsigned number);

// Whether something that is no folder stands at `name` inside the output
// folder already, from before the run.
using StandsAsFile = std::function<bool(const std::string& name)>;

// The file names used so far in one run, and the folders their names lead
// into. Names are compared as the file system sees them: backslashes as
// separators, empty and "." components dropped, case kept where the file
// system keeps names of different case apart (not on Windows).
class OutputNames {
 public:
  // Marks `name` as used, and every folder it leads into as made.
  void Reserve(const std::string& name);
  bool Used(const std::string& name) const;
  // A name under which a file can be saved, `name` itself when it can be:
  // a folder of it that is a file of this run, or that `standsAsFile`
  // (when given) reports, takes the first free numbered form of that
  // folder ("a/b" becomes "a_1/b"); a last component that is used, or is a
  // folder of this run, takes the first free numbered form of the name
  // ("c" becomes "c_1"); an empty or "." last component names no file and
  // becomes the first free "_<n>" ("dir/" becomes "dir/_1"). A component
  // longer than the file system takes (kLongestFileName) is first cut at a
  // character boundary before its extension, and then numbered as any
  // other when it is taken, so that names which differ only beyond the cut
  // are saved apart. The separators stay as the name has them. Marks
  // nothing.
  std::string FirstFree(const std::string& name, const StandsAsFile& standsAsFile = nullptr);

 private:
  // True when `name` is a file or a folder of this run.
  bool Taken(const std::string& name) const;
  // `name` with each folder that cannot be one renamed (see FirstFree).
  std::string FreeFolders(const std::string& name, const StandsAsFile& standsAsFile) const;

  std::unordered_set<std::string> used_;
  std::unordered_set<std::string> folders_;
  // Per name: every number below this one is known to be used, so that many
  // resources of one name do not search from 1 each time.
  std::unordered_map<std::string, unsigned> firstCandidate_;
};

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_OUTPUT_NAMES_H_
