#include "resource_io/output_names.h"

#include <vector>

#include "platform/platform.h"
#include "report/json_text.h"

namespace morvane {

namespace {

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
  std::string key;
  for (const std::string& component : Components(name)) {
    if (component.empty() || component == ".") continue;
    if (!key.empty()) key += kPathSeparator;
    key += component;
  }
  return FileNameKey(key);
}

// The length of `text` as the file system counts a name.
size_t NameLength(const std::string& text) { return FileNameLength(text.data(), text.size()); }

// `component` (one part of a path) with `suffix` put in front of its
// extension (as NumberedFileName does), and the part before the extension
// cut at a UTF-8 character boundary where the whole would be longer than
// the file system takes: no such file could be created. An extension that
// leaves no room for a character before it is cut with the rest. Linear in
// the component's length, which the archive alone bounds.
std::string FittedComponent(const std::string& component, const std::string& suffix) {
  size_t dot = component.rfind('.');
  size_t cut = (dot != std::string::npos && dot > 0) ? dot : component.size();
  std::string body = component.substr(0, cut);
  std::string extension = component.substr(cut);
  size_t fixed = NameLength(suffix) + NameLength(extension);
  if (NameLength(body) + fixed <= kLongestFileName) return body + suffix + extension;
  if (fixed >= kLongestFileName) {
    body += extension;
    extension.clear();
    fixed = NameLength(suffix);
  }
  size_t budget = kLongestFileName - fixed;
  size_t kept = 0;
  size_t units = 0;
  while (kept < body.size()) {
    size_t next = kept + 1;
    while (next < body.size() && (static_cast<unsigned char>(body[next]) & 0xC0) == 0x80) ++next;
    size_t characterUnits = FileNameLength(body.data() + kept, next - kept);
    if (units + characterUnits > budget) break;
    units += characterUnits;
    kept = next;
  }
  body.resize(kept);
  // The cut may leave an end that Windows would trim (a dot, a blank).
  return HoldableFileName(body + suffix + extension);
}

// Where the last component of `name` starts.
size_t LastComponentStart(const std::string& name) {
  size_t separator = NativePath(name).rfind(kPathSeparator);
  return separator == std::string::npos ? 0 : separator + 1;
}

// `name` with its last component fitted (FittedComponent) around `suffix`.
std::string WithFittedLastComponent(const std::string& name, const std::string& suffix) {
  size_t start = LastComponentStart(name);
  return name.substr(0, start) + FittedComponent(name.substr(start), suffix);
}

}  // namespace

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

bool CannotNameAFile(const std::string& name) {
  std::vector<std::string> components = Components(name);
  if (components.back().empty() || components.back() == ".") return true;
  for (const std::string& component : components) {
    if (NameLength(component) > kLongestFileName) return true;
  }
  return false;
}

std::string HoldableName(const std::string& name) {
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

std::string KeptPath(const std::string& storedName) {
  bool leadingSeparator = !storedName.empty() && (storedName[0] == '/' || storedName[0] == '\\');
  return leadingSeparator ? storedName.substr(1) : storedName;
}

bool TakenUnchanged(const std::string& path) {
  if (!IsValidUtf8(path) || IsUnsafeFileName(path) || HoldableName(path) != path) return false;
  const std::string last = Components(path).back();
  return !last.empty() && last != ".";
}

std::string PathBackFromFolderOf(const std::string& name) {
  std::vector<std::string> components = Components(name);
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
  return WithFittedLastComponent(name, "_" + std::to_string(number));
}

void OutputNames::Reserve(const std::string& name) {
  std::string key = FileSystemKey(name);
  for (size_t end = key.find(kPathSeparator); end != std::string::npos;
       end = key.find(kPathSeparator, end + 1)) {
    folders_.insert(key.substr(0, end));
  }
  used_.insert(key);
}

bool OutputNames::Used(const std::string& name) const {
  return used_.count(FileSystemKey(name)) != 0;
}

bool OutputNames::Taken(const std::string& name) const {
  std::string key = FileSystemKey(name);
  return used_.count(key) != 0 || folders_.count(key) != 0;
}

std::string OutputNames::FreeFolders(const std::string& name,
                                     const StandsAsFile& standsAsFile) const {
  std::string path = NativePath(name);
  std::string result;
  size_t start = 0;
  for (size_t end = path.find(kPathSeparator); end != std::string::npos;
       end = path.find(kPathSeparator, start)) {
    std::string component = name.substr(start, end - start);
    if (NameLength(component) > kLongestFileName) component = FittedComponent(component, "");
    // A folder cannot be where a file of this run is, or where one stood
    // before it (unless this run made the folder there).
    auto blocked = [&](const std::string& folder) {
      std::string key = FileSystemKey(folder);
      if (used_.count(key) != 0) return true;
      return folders_.count(key) == 0 && standsAsFile != nullptr && standsAsFile(folder);
    };
    if (!component.empty() && component != "." && blocked(result + component)) {
      unsigned number = 1;
      while (blocked(result + NumberedFileName(component, number))) ++number;
      component = NumberedFileName(component, number);
    }
    result += component;
    result += name[end];  // the separator as the name has it
    start = end + 1;
  }
  return result + name.substr(start);
}

std::string OutputNames::FirstFree(const std::string& name, const StandsAsFile& standsAsFile) {
  std::string free = WithFittedLastComponent(FreeFolders(name, standsAsFile), "");
  size_t componentStart = LastComponentStart(free);
  std::string last = free.substr(componentStart);
  bool namesFile = !last.empty() && last != ".";
  if (!namesFile) {
    free.resize(componentStart);  // numbered below: "dir/" becomes "dir/_1"
  } else if (!Taken(free)) {
    return free;
  }
  // "dir/" numbers apart from a file "dir".
  std::string cacheKey = FileSystemKey(free) + (namesFile ? "" : "/");
  unsigned& number = firstCandidate_.emplace(cacheKey, 1).first->second;
  for (;; ++number) {
    std::string candidate = NumberedFileName(free, number);
    if (!Taken(candidate)) return candidate;
  }
}

}  // namespace morvane
