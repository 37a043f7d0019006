/*
 * Turns the edits of a run into marks on the old entries, checking each edit before it is
 * accepted. PlanEdits takes them in the order given: an add checks its type and file and extends
 * the type list, while a write or delete is resolved by name, compared with the marks earlier
 * edits left, and then marked itself. The first failure ends the walk and leaves the marks made so
 * far in place, so the plan holds only when the result is Ok.
 */
#include "transfer/edit_plan.h"

#include "format/resource_types.h"
#include "resources/kinds.h"
#include "transfer/resource_names.h"

namespace morvane {

namespace {

bool SameFile(FileSystem& files, const char* a, const char* b) { return files.SameFile(a, b); }

// Checks one edit file before anything is written.
bool CheckEditFile(const Settings& settings, FileSystem& files, const char* outputPath,
                   const char* file, Reporter& reporter) {
  if (!files.IsRegularFile(file)) {
    reporter.Stopped("Unable to open file \"%s\"!\n", file);
    return false;
  }
  if (SameFile(files, file, settings.inputPath) || SameFile(files, file, outputPath)) {
    reporter.Stopped("Refusing to update sds file \"%s\": it is the input \"%s\"!\n", outputPath,
                     file);
    return false;
  }
  return true;
}

bool PlanAdd(const Settings& settings, FileSystem& files, const char* outputPath,
             const ResourceEdit& edit, std::vector<uint32_t>* types, Reporter& reporter) {
  uint32_t index = LookupType(edit.type);
  if (index == kNoType) {
    reporter.Stopped("Unknown resource type %s!\n", edit.type);
    return false;
  }
  // With raw processing a type that is not addable passes too.
  if (!KindOf(index).edit.addable && !settings.rawProcessing) {
    reporter.Stopped("A Script cannot be added with u; create the archive with c!\n");
    return false;
  }
  if (!CheckEditFile(settings, files, outputPath, edit.file, reporter)) return false;
  // Each type is appended at most once: two adds of a type not yet listed lengthen the list by
  // one.
  bool known = false;
  for (uint32_t type : *types) known = known || type == index;
  if (!known) types->push_back(index);
  return true;
}

// Whether an earlier edit of the run already changes what `target` names:
// the resource, the file, or (for a whole resource) any of its files.
bool ChangedBefore(const ResourceChange& change, const EditTarget& target) {
  // `files` stays empty until a file of the resource is edited, so it must be tested before it is
  // indexed. After an edit of file 2 among 5 records it has 5 elements: an edit of file 3 is still
  // accepted, one of the whole resource is not.
  if (change.removed || change.replacement != nullptr) return true;
  if (change.files.empty()) return false;
  return target.whole() || change.files[target.file].changed();
}

// Marks what a -w or -d edit of `target` does.
bool PlanChange(const Settings& settings, FileSystem& files, const char* outputPath,
                const ResourceEdit& edit, const OldEntry& entry, const EditTarget& target,
                ResourceChange* change, Reporter& reporter) {
  bool writing = edit.kind == ResourceEdit::Kind::kWrite;
  if (!target.whole() && writing && settings.rawProcessing) {
    reporter.Stopped(
        "Resource \"%s\" is a script file, which -r cannot replace; name its "
        "directory!\n",
        edit.name);
    return false;
  }
  // Only a write needs a file form; a delete of the whole resource passes without one.
  if (target.whole() && writing && !settings.rawProcessing && !HasFileForm(entry)) {
    reporter.Stopped("Resource \"%s\" is replaced only as its whole payload; give -r!\n",
                     edit.name);
    return false;
  }
  if (writing && !CheckEditFile(settings, files, outputPath, edit.file, reporter)) return false;
  if (target.whole()) {
    change->removed = !writing;
    change->replacement = writing ? edit.file : nullptr;
    return true;
  }
  // One element per record of the layout. A second file edit of the same resource resizes to the
  // same count, which keeps the earlier marks.
  change->files.resize(entry.layout.records().size());
  FileChange& file = change->files[target.file];
  file.removed = !writing;
  file.replacement = writing ? edit.file : nullptr;
  return true;
}

}  // namespace

Status PlanEdits(const Settings& settings, FileSystem& files, const char* outputPath,
                 const std::vector<OldEntry>& entries, ByEntry<ResourceChange>* changes,
                 std::vector<uint32_t>* types, Reporter& reporter) {
  const Status refused = Status::Invalid("the edits refuse the run");
  // The names come from the old entries alone, so a later edit cannot name a resource that this
  // run adds.
  ResourceNames names(entries);
  for (const ResourceEdit& edit : settings.edits) {
    if (edit.kind == ResourceEdit::Kind::kAdd) {
      if (!PlanAdd(settings, files, outputPath, edit, types, reporter)) return refused;
      continue;
    }
    EditTarget target;
    Status found = names.Find(edit.name, &target, reporter);
    if (!found.ok()) return found;
    ResourceChange& change = changes->Make(target.entry);
    // This must come before PlanChange, which overwrites the marks without looking at them.
    if (ChangedBefore(change, target)) {
      reporter.Stopped("Resource \"%s\" is changed by an earlier edit!\n", edit.name);
      return refused;
    }
    if (!PlanChange(settings, files, outputPath, edit, entries[target.entry], target, &change,
                    reporter)) {
      return refused;
    }
  }
  return Status::Ok();
}

}  // namespace morvane
