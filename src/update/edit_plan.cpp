#include "update/edit_plan.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "update/resource_names.h"

namespace morvane {

namespace {

bool SameFile(FileSystem& files, const char* a, const char* b) { return files.SameFile(a, b); }

// Checks one edit file before anything is written.
bool CheckEditFile(const UpdateOptions& options, FileSystem& files, const char* outputPath,
                   const char* file, Reporter& reporter) {
  if (!files.IsRegularFile(file)) {
    reporter.Stopped("Unable to open file \"%s\"!\n", file);
    return false;
  }
  if (SameFile(files, file, options.input) || SameFile(files, file, outputPath)) {
    reporter.Stopped("Refusing to update sds file \"%s\": it is the input \"%s\"!\n", outputPath,
                     file);
    return false;
  }
  return true;
}

bool PlanAdd(const UpdateOptions& options, FileSystem& files, const char* outputPath,
             const ResourceEdit& edit, std::vector<uint32_t>* types, Reporter& reporter) {
  uint32_t index = LookupType(edit.type);
  if (index == kNoType) {
    reporter.Stopped("Unknown resource type %s!\n", edit.type);
    return false;
  }
  if (!KindOf(index).edit.addable && !options.raw) {
    reporter.Stopped("A Script cannot be added with u; create the archive with c!\n");
    return false;
  }
  if (!CheckEditFile(options, files, outputPath, edit.file, reporter)) return false;
  bool known = false;
  for (uint32_t type : *types) known = known || type == index;
  if (!known) types->push_back(index);
  return true;
}

// Whether an earlier edit of the run already changes what a -w or -d of
// `target` names: the resource, the file, or (for a whole resource) any
// of its files. New figures go with new contents, but not with a removal.
bool ChangedBefore(const ResourceChange& change, const EditTarget& target, bool removing) {
  if (change.removed || change.replacement != nullptr) return true;
  if (removing && target.whole() && change.memory.has_value()) return true;
  if (change.files.empty()) return false;
  return target.whole() || change.files[target.file].changed();
}

// The names that the -a edits of the run give, which -g takes beside the
// archive's own; sorted when first asked, so that many -g cost a lookup
// each.
class AddedNames {
 public:
  explicit AddedNames(const std::vector<ResourceEdit>& edits) : edits_(edits) {}

  // How many -a edits give `name`, with the position of the first in
  // `found` when there is one.
  unsigned Count(const char* name, size_t* found) {
    if (!sorted_) Sort();
    std::string_view key(name);
    auto first = std::lower_bound(rows_.begin(), rows_.end(), key,
                                  [](const std::pair<std::string_view, size_t>& row,
                                     std::string_view k) { return row.first < k; });
    auto last = first;
    while (last != rows_.end() && last->first == key) ++last;
    if (first != last) *found = first->second;
    return static_cast<unsigned>(last - first);
  }

 private:
  void Sort() {
    for (size_t i = 0; i < edits_.size(); ++i) {
      if (edits_[i].kind == ResourceEdit::Kind::kAdd) rows_.emplace_back(edits_[i].name, i);
    }
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted_ = true;
  }

  const std::vector<ResourceEdit>& edits_;
  bool sorted_ = false;
  std::vector<std::pair<std::string_view, size_t>> rows_;  // by name, then in edit order
};

// Marks the figures that a -g edit gives a resource of the archive, or one
// that an -a of the run adds under the name the edit gives.
bool PlanFigures(const ResourceEdit& edit, ResourceNames* names, AddedNames* addedNames,
                 ByEntry<ResourceChange>* changes, AddedFigures* addedFigures, Reporter& reporter) {
  EditTarget target;
  size_t addedEdit = 0;
  unsigned inArchive = names->Count(edit.name, &target);
  unsigned added = addedNames->Count(edit.name, &addedEdit);
  if (inArchive + added == 0) {
    reporter.Stopped("No resource named \"%s\"!\n", edit.name);
    return false;
  }
  if (inArchive + added > 1) {
    if (added == 0) {
      reporter.Stopped("Name \"%s\" matches %u resources; choose one with #N!\n", edit.name,
                       inArchive);
    } else {
      reporter.Stopped(
          "Name \"%s\" of a resource that -a adds matches %u resources; give it a name of its "
          "own!\n",
          edit.name, inArchive + added);
    }
    return false;
  }
  if (added == 1) {
    if (!addedFigures->emplace(addedEdit, edit.memory).second) {
      reporter.Stopped("Resource \"%s\" is changed by an earlier edit!\n", edit.name);
      return false;
    }
    return true;
  }
  if (!target.whole()) {
    reporter.Stopped(
        "Resource \"%s\" is a script file, which has no memory figures of its own; name its "
        "directory!\n",
        edit.name);
    return false;
  }
  ResourceChange& change = changes->Make(target.entry);
  if (change.removed || change.memory.has_value()) {
    reporter.Stopped("Resource \"%s\" is changed by an earlier edit!\n", edit.name);
    return false;
  }
  change.memory = edit.memory;
  return true;
}

// Marks what a -w or -d edit of `target` does.
bool PlanChange(const UpdateOptions& options, FileSystem& files, const char* outputPath,
                const ResourceEdit& edit, const OldEntry& entry, const EditTarget& target,
                ResourceChange* change, Reporter& reporter) {
  bool writing = edit.kind == ResourceEdit::Kind::kWrite;
  if (!target.whole() && writing && options.raw) {
    reporter.Stopped(
        "Resource \"%s\" is a script file, which -r cannot replace; name its "
        "directory!\n",
        edit.name);
    return false;
  }
  if (target.whole() && writing && !options.raw && !HasFileForm(entry)) {
    reporter.Stopped("Resource \"%s\" is replaced only as its whole payload; give -r!\n",
                     edit.name);
    return false;
  }
  if (writing && !CheckEditFile(options, files, outputPath, edit.file, reporter)) return false;
  if (target.whole()) {
    change->removed = !writing;
    change->replacement = writing ? edit.file : nullptr;
    return true;
  }
  change->files.resize(entry.layout.records().size());
  FileChange& file = change->files[target.file];
  file.removed = !writing;
  file.replacement = writing ? edit.file : nullptr;
  return true;
}

}  // namespace

Status PlanEdits(const UpdateOptions& options, FileSystem& files, const char* outputPath,
                 const std::vector<OldEntry>& entries, ByEntry<ResourceChange>* changes,
                 AddedFigures* addedFigures, std::vector<uint32_t>* types, Reporter& reporter) {
  const Status refused = Status::Invalid("the edits refuse the run");
  ResourceNames names(entries);
  AddedNames addedNames(options.edits);
  for (const ResourceEdit& edit : options.edits) {
    if (edit.kind == ResourceEdit::Kind::kAdd) {
      if (!PlanAdd(options, files, outputPath, edit, types, reporter)) return refused;
      continue;
    }
    if (edit.kind == ResourceEdit::Kind::kFigures) {
      if (!PlanFigures(edit, &names, &addedNames, changes, addedFigures, reporter)) return refused;
      continue;
    }
    EditTarget target;
    Status found = names.Find(edit.name, &target, reporter);
    if (!found.ok()) return found;
    ResourceChange& change = changes->Make(target.entry);
    if (ChangedBefore(change, target, edit.kind == ResourceEdit::Kind::kDelete)) {
      reporter.Stopped("Resource \"%s\" is changed by an earlier edit!\n", edit.name);
      return refused;
    }
    if (!PlanChange(options, files, outputPath, edit, entries[target.entry], target, &change,
                    reporter)) {
      return refused;
    }
  }
  return Status::Ok();
}

}  // namespace morvane
