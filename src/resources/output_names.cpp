/*
 * Turns stored names into names for output files, and keeps track of the names already taken.
 * OutputNames compares names by a key in which different spellings of one path coincide, and so do
 * its lookups and its counters. FirstFree only proposes a name: the caller must Reserve it, or the
 * next call may return it again.
 */
#include "resources/output_names.h"

#include <vector>

#include "platform/platform.h"

namespace morvane {

namespace {

// Empty components are kept: "dir/" gives "dir" and "", and an empty name gives one empty
// component, so the result has at least one element.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> components;
  std::string path = NativePath(name);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(kPathSeparator, start);
    if (end == std::string::npos) end = path.size();
    components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The name as the file system resolves it inside the output folder.
std::string FileSystemKey(const std::string& name) {
  // "./a//b" and "a/b" both become the key of a/b.
  std::string key;
  for (const std::string& component : Components(name)) {
    if (component.empty() || component == ".") continue;
    if (!key.empty()) key += kPathSeparator;
    key += component;
  }
  return FileNameKey(key);
}

}  // namespace

// Only '/' separates here; a name with backslashes alone comes back whole.
std::string LastPathComponent(const std::string& storedName) {
  size_t slash = storedName.rfind('/');
  return slash == std::string::npos ? storedName : storedName.substr(slash + 1);
}

bool IsUnsafeFileName(const std::string& name) {
  if (IsAbsolutePath(NativePath(name).c_str())) return true;
  for (const std::string& component : Components(name)) {
    if (component == "..") return true;
  }
  return false;
}

std::string HoldableName(const std::string& name) {
  // Positions found in the native form are used to cut the original name, so both must have the
  // same length, character for character.
  std::string path = NativePath(name);
  std::string holdable;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = path.find(kPathSeparator, start);
    if (end == std::string::npos) end = name.size();
    holdable += HoldableFileName(name.substr(start, end - start));
    // The separator as the name has it.
    if (end < name.size()) holdable += name[end];
    start = end + 1;
  }
  return holdable;
}

std::string PathBackFromFolderOf(const std::string& name) {
  std::vector<std::string> components = Components(name);
  // Cannot fail, because Components returns at least one element.
  components.pop_back();  // the file itself
  std::string back;
  for (const std::string& component : components) {
    if (component.empty() || component == ".") continue;
    back += "..";
    back += kPathSeparator;
  }
  return back;
}

std::string NumberedFileName(const std::string& name, unsigned number) {
  size_t componentStart = NativePath(name).rfind(kPathSeparator);
  componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
  size_t dot = name.rfind('.');
  // The dot must stand after the component's first character: in ".fsb" it starts the name, and in
  // "dir.d/file" it belongs to the folder, so the number goes to the end of both.
  size_t cut = (dot != std::string::npos && dot > componentStart) ? dot : name.size();
  return name.substr(0, cut) + "_" + std::to_string(number) + name.substr(cut);
}

void OutputNames::Reserve(const std::string& name) { used_.insert(FileSystemKey(name)); }

bool OutputNames::Used(const std::string& name) const {
  return used_.count(FileSystemKey(name)) != 0;
}

bool OutputNames::LeadsThroughUsedName(const std::string& name) const {
  // Every folder of the name is a leading part of its key.
  std::string key = FileSystemKey(name);
  // Tests only the parts that end before a separator; the whole name being used does not count.
  for (size_t end = key.find(kPathSeparator); end != std::string::npos;
       end = key.find(kPathSeparator, end + 1)) {
    if (used_.count(key.substr(0, end)) != 0) return true;
  }
  return false;
}

std::string OutputNames::FirstFree(const std::string& name) {
  if (!Used(name)) return name;
  // The counter is kept per key, so a later search resumes where the last one stopped. Numbers
  // passed over stay taken, since nothing here removes a used name.
  unsigned& number = firstCandidate_.emplace(FileSystemKey(name), 1).first->second;
  for (;; ++number) {
    std::string candidate = NumberedFileName(name, number);
    if (!Used(candidate)) return candidate;
  }
}

}  // namespace morvane
