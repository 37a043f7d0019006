/*
 * Turns requests under /api/edit into a list of pending changes and, on a save, into runs of the
 * update engine. An upload goes to a staged file first, is checked against the archive shown, and
 * joins the list through Put, which drops what it supersedes; Save hands copies of the list to
 * Write, which calls RunUpdate once or twice. The list, the archive path, the staging area and the
 * generation count are shared between requests and change under mutex_, while the atomic saving_
 * turns away edits during a save. Answer builds its reply with StateJson, which takes mutex_
 * itself, so a handler must let go of the lock before it answers.
 */
#include "view/edit_service.h"

#include <cstdlib>
#include <utility>

#include "format/memory_figure.h"
#include "format/resource_types.h"
#include "kinds/kinds.h"
#include "platform/platform.h"
#include "replacement/change_warnings.h"
#include "replacement/texture_from_png.h"
#include "report/json_text.h"
#include "report/reporter.h"
#include "resource_io/change_lock.h"
#include "update/update_archive.h"
#include "view/payload_source.h"
#include "view/staged_image.h"
#include "view/text_preview.h"

namespace morvane {

namespace {

constexpr char kJson[] = "application/json; charset=utf-8";
// Longer names are no name a person gives.
constexpr size_t kMaxName = 4096;
// A PNG is decoded in memory: larger ones are no texture of a game.
constexpr uint64_t kMaxPng = 256u << 20;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

const char kChangedOnDisk[] =
    "The archive on disk is no longer the one this page opened: another program changed it. "
    "Nothing was saved; save the changes under another name with Save as, or quit and open "
    "the archive again.";

std::string QueryOr(const HttpRequest& request, const char* name) {
  const std::string* value = request.Query(name);
  return value == nullptr ? std::string() : *value;
}

// The length is counted in bytes: 4096 pass, 4097 do not. An empty name is refused as well.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  for (char c : name) {
    // The cast matters where char is signed: the byte 0xC3 that begins a UTF-8 "é" would read as
    // -61 and be taken for a control character. With it, only 0x00 to 0x1F and 0x7F are refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

const char* KindWord(StagedChange::Kind kind) {
  switch (kind) {
    case StagedChange::Kind::kReplace:
      return "replace";
    case StagedChange::Kind::kAdd:
      return "add";
    case StagedChange::Kind::kRemove:
      return "remove";
    case StagedChange::Kind::kFigures:
      return "figures";
  }
  return "";
}

// Whether both changes are of one target, so that the later takes the
// earlier's place: a resource, or one file of a script directory.
bool SameTarget(const StagedChange& a, const StagedChange& b) {
  // An addition has no number in the archive yet, so it displaces nothing: two additions of one
  // name both stay in the list.
  if (a.kind == StagedChange::Kind::kAdd || b.kind == StagedChange::Kind::kAdd) return false;
  if (a.number != b.number) return false;
  // A removal takes the place of every change of the resource.
  if (a.kind == StagedChange::Kind::kRemove || b.kind == StagedChange::Kind::kRemove) return true;
  // New figures join a new content, as -g joins a -w.
  if (a.kind != b.kind) return false;
  // Figures carry no file name, so a resource has at most one set of them staged and the later set
  // wins.
  if (a.kind == StagedChange::Kind::kFigures) return true;
  // An empty file stands for the whole resource and so overlaps each of its files. With a.lua and
  // b.lua of #5 staged, a raw replacement of #5 displaces both, while a new a.lua displaces only
  // the old a.lua.
  return a.file == b.file || a.file.empty() || b.file.empty();
}

// A kind that holds an image keeps header bytes in front of it.
bool IsImage(const IndexedEntry& entry) {
  return KindOf(entry.registryIndex).edit.imageHeaderSize != 0;
}

// The messages of one run of the engine, as the page shows them.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// The staging area is built from the parameter, not from archivePath_: members are initialised in
// the order of their declaration, and archivePath_ comes after staging_.
EditService::EditService(FileSystem& files, const std::string& archivePath, uint64_t processId,
                         CurrentIndex current, Reopen reopen)
    : files_(files),
      current_(std::move(current)),
      reopen_(std::move(reopen)),
      processId_(processId),
      staging_(std::make_shared<StagingArea>(files, archivePath, processId)),
      archivePath_(archivePath) {
  Result<FileInfo> info = files_.Describe(archivePath_);
  // A look that could not be taken does not stop the service. It leaves openedKnown_ false, and
  // OpenedUnchanged then refuses a save over the archive, while Save as stays possible.
  openedKnown_ = info.ok();
  if (openedKnown_) opened_ = info.value();
}

EditService::~EditService() = default;

bool EditService::Handles(const HttpRequest& request) {
  const size_t length = sizeof(kEditPrefix) - 1;
  // The prefix has 9 characters, sizeof counting its closing zero too. "/api/edit" and
  // "/api/edit/save" match, while "/api/editor" fails on the 'o' at index 9. A path shorter than
  // the prefix already fails the compare, so path[length] is not reached for it.
  return request.path.compare(0, length, kEditPrefix) == 0 &&
         (request.path.size() == length || request.path[length] == '/');
}

bool EditService::HasChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !changes_.empty();
}

// The text goes under "message" for status 200 and under "error" for any other, with the whole
// state behind it, so the page can redraw from a refusal as well as from a success. Must not be
// called with mutex_ held: StateJson locks it, and the mutex is not recursive.
void EditService::Answer(HttpResponse* response, int status, const std::string& message) const {
  response->status = status;
  response->contentType = kJson;
  std::string body = "{\"error\":";
  if (status == 200) body = "{\"message\":";
  AppendJsonString(body, message);
  body += ",\"state\":";
  body += StateJson();
  body += "}";
  response->body = std::move(body);
}

// Matches method and path together: a GET of a path that changes something, or a POST of one that
// only reads, falls through to the 404 at the end. Upload paths are not known here; Upload answers
// those.
void EditService::Handle(const HttpRequest& request, HttpResponse* response) {
  if (request.method == "GET" || request.method == "HEAD") {
    if (request.path == "/api/edit") {
      response->contentType = kJson;
      response->body = StateJson();
      return;
    }
    if (request.path == "/api/edit/text") return ServeStagedText(request, response);
    if (request.path == "/api/edit/image") return ServeStagedImage(request, response);
  } else if (request.method == "POST") {
    if (request.path == "/api/edit/remove") return Remove(request, response);
    if (request.path == "/api/edit/figures") return SetFigures(request, response);
    if (request.path == "/api/edit/undo") return Undo(request, response);
    if (request.path == "/api/edit/discard") return Discard(response);
    if (request.path == "/api/edit/save") return Save(request, response);
  }
  response->status = 404;
  response->body = "Not found\n";
}

// GET /api/edit/text?id=K: the staged content of change K as the text
// preview shows a resource's, under the name of the file it came from.
void EditService::ServeStagedText(const HttpRequest& request, HttpResponse* response) {
  uint32_t id = 0;
  std::string staged, name;
  if (request.QueryNumber("id", &id)) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the path and the name are copied under the lock; the file is read after it is released,
    // so a slow disk does not hold up other requests. A removal or a change of figures has no
    // staged file and ends in the 404, as an unknown id does.
    for (const StagedChange& change : changes_) {
      if (change.id != id) continue;
      staged = change.staged;
      name = change.file.empty() ? change.source : change.file;
    }
  }
  if (staged.empty()) {
    response->status = 404;
    response->body = "Not found\n";
    return;
  }
  response->contentType = kJson;
  auto none = [response](const char* reason) {
    response->body = "{\"kind\":\"none\",\"reason\":";
    AppendJsonString(response->body, reason);
    response->body += "}";
  };
  // The size is asked before anything is loaded, so an overlong file takes no memory. A file of
  // exactly kMaxPreviewText bytes is still shown.
  if (files_.RegularFileSize(staged) > kMaxPreviewText) return none("It is too long to show.");
  Result<std::unique_ptr<RandomAccessFile>> file = files_.OpenForReading(staged);
  if (!file.ok()) return none("The staged file cannot be read.");
  std::string text(static_cast<size_t>(files_.RegularFileSize(staged)), '\0');
  if (file.value()->ReadAt(0, &text[0], text.size()) != text.size()) {
    return none("The staged file cannot be read.");
  }
  if (!IsValidUtf8(text)) return none("It is not text: not valid UTF-8.");
  std::string& out = response->body;
  out = "{\"kind\":\"text\",\"files\":[{\"name\":";
  AppendJsonString(out, name);
  out += ",\"text\":";
  AppendJsonString(out, text);
  out += "}]}";
}

// GET /api/edit/image?id=K: the largest level of the image change K
// stages for a texture or mipmap, as PNG; else why there is none.
void EditService::ServeStagedImage(const HttpRequest& request, HttpResponse* response) {
  uint32_t id = 0;
  std::string staged;
  if (request.QueryNumber("id", &id)) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const StagedChange& change : changes_) {
      // Additions are passed over even though they have staged bytes, so the id of one is answered
      // with 404 here.
      if (change.id == id && change.kind == StagedChange::Kind::kReplace) staged = change.staged;
    }
  }
  if (staged.empty()) {
    response->status = 404;
    response->body = "Not found\n";
    return;
  }
  Result<std::string> png = StagedImagePng(files_, staged);
  if (png.ok()) {
    response->body = std::move(png).value();
    response->contentType = "image/png";
    return;
  }
  response->contentType = kJson;
  response->body = "{\"kind\":\"none\",\"reason\":";
  AppendJsonString(response->body, png.status().message());
  response->body += "}";
}

// Kept apart from Handle because the body comes through `read` piece by piece instead of with the
// request. Both paths share StageUpload and differ only in the flag for adding.
void EditService::Upload(const HttpRequest& request, const HttpBodyReader& read,
                         HttpResponse* response) {
  if (request.path == "/api/edit/upload/replace") {
    return StageUpload(request, read, false, response);
  }
  if (request.path == "/api/edit/upload/add") return StageUpload(request, read, true, response);
  response->status = 404;
  response->body = "Not found\n";
}

// An addition is judged by its type and name alone; the other kinds are judged by the resource
// they number. An empty return is the go-ahead, so each refusal must carry a text.
std::string EditService::Refusal(const ArchiveIndex& index, const StagedChange& change) const {
  if (change.kind == StagedChange::Kind::kAdd) {
    uint32_t type = LookupType(change.type.c_str());
    if (type == kNoType) return "Unknown resource type " + change.type + "!";
    if (!KindOf(type).edit.addable) {
      return "A " + change.type + " cannot be added here; create the archive with c!";
    }
    if (!PlainName(change.name)) return "The new resource needs a name, on one line.";
    return {};
  }
  // This bound guards the entries() access below and also the one StageUpload makes later with the
  // same index.
  if (change.number >= index.entries().size()) return "There is no such resource.";
  const IndexedEntry& entry = index.entries()[change.number];
  // Only a script directory records each of its files; they are edited one by one.
  const bool script = KindOf(entry.registryIndex).mapRecord == MapRecord::kEachFile;
  if (change.kind == StagedChange::Kind::kRemove) return {};
  if (!change.file.empty()) {
    // The search begins at 1, so a name that stands only in slot 0 does not count as a file of the
    // directory.
    for (size_t i = 1; i < entry.scriptNames.size(); ++i) {
      if (entry.scriptNames[i] == change.file) return {};
    }
    return "Resource #" + std::to_string(change.number) + " has no file " + change.file + ".";
  }
  if (script && !change.raw) {
    return "A script directory is replaced one file at a time, or as its whole payload "
           "raw.";
  }
  if (!script && change.raw) return "Only a script directory is replaced raw.";
  return {};
}

// One new change can displace several. With a replacement and figures staged for #5, a removal of
// #5 erases both; a later replacement of #5 then erases the removal. The files of displaced
// changes are forgotten here because nothing else keeps their paths.
void EditService::Put(StagedChange change) {
  for (auto at = changes_.begin(); at != changes_.end();) {
    if (SameTarget(*at, change)) {
      if (!at->staged.empty()) staging_->Forget(at->staged);
      at = changes_.erase(at);
    } else {
      ++at;
    }
  }
  // Ids begin at 1 and are not reused, not even after a discard. Staging a target again gives a
  // new id at the end of the list, so a page still holding the old id cannot undo the newer change
  // by mistake.
  change.id = ++nextId_;
  changes_.push_back(std::move(change));
}

// POST /api/edit/upload/replace?n=N[&file=stored name][&raw=1]&source=F,
// or /api/edit/upload/add?type=T&name=X&source=F, with the file's bytes as
// the body.
void EditService::StageUpload(const HttpRequest& request, const HttpBodyReader& read, bool adding,
                              HttpResponse* response) {
  StagedChange change;
  change.source = QueryOr(request, "source");
  if (adding) {
    change.kind = StagedChange::Kind::kAdd;
    change.type = QueryOr(request, "type");
    change.name = QueryOr(request, "name");
  } else {
    change.kind = StagedChange::Kind::kReplace;
    if (!request.QueryNumber("n", &change.number)) {
      return Answer(response, 400, "The replacement names no resource.");
    }
    change.file = QueryOr(request, "file");
    change.raw = QueryOr(request, "raw") == "1";
  }
  // One index serves the whole request. The shared pointer keeps it alive while the body arrives,
  // even if a save makes the page show another archive, so the number checked by Refusal still
  // fits entries() further down.
  std::shared_ptr<const ArchiveIndex> index = current_();
  std::string refused = Refusal(*index, change);
  // Refusing before the body is read spares writing a file that could not be staged anyway.
  if (!refused.empty()) return Answer(response, 400, refused);
  if (saving_) return Answer(response, 409, "A save is under way; stage the change after it.");
  std::shared_ptr<StagingArea> staging;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    staging = staging_;
    // Taken together with the staging area, so that both belong to the same batch of changes. The
    // copied pointer also keeps that area alive if a save under a new name puts another in
    // staging_.
    generation = generation_;
  }
  Result<std::unique_ptr<StagedUpload>> begun = staging->BeginUpload();
  if (!begun.ok()) {
    return Answer(response, 500,
                  "Editing is not possible here: the staging folder " + staging->folder() +
                      " cannot be made or written into (" + begun.status().message() + ").");
  }
  std::unique_ptr<StagedUpload> upload = std::move(begun).value();
  Status written = Status::Ok();
  // The callback returns false once a write fails, which tells the reader to stop. Keeping
  // `written` apart from `whole` tells the two failures from each other: 500 when the staging file
  // could not be written, 400 when the body broke off.
  bool whole = read([&](const char* data, size_t size) {
    written = upload->Write(data, size);
    return written.ok();
  });
  if (!written.ok() || !whole) {
    // The upload goes, and its file with it.
    return Answer(response, written.ok() ? 400 : 500,
                  written.ok() ? "The upload did not arrive whole." : written.message());
  }
  Status finished = upload->Finish();
  if (!finished.ok()) return Answer(response, 500, finished.message());
  change.staged = upload->path();
  change.size = upload->size();
  if (!adding) {
    const IndexedEntry& entry = index->entries()[change.number];
    // Must run before WarningsOf: for a PNG it swaps change.staged for the encoded image and fills
    // in the warnings itself, and WarningsOf compares image headers, not PNG bytes.
    std::string refusal = EncodePng(*index, entry, *staging, &change);
    if (!refusal.empty()) {
      // A refusal can come after the upload was finished, so its file has to be given up here; no
      // change in the list refers to it yet.
      staging->Forget(change.staged);
      return Answer(response, 400, refusal);
    }
    if (change.warnings.empty()) change.warnings = WarningsOf(*index, entry, change);
  }
  {
    // A save or discard while the file arrived took the folder it went to.
    std::lock_guard<std::mutex> lock(mutex_);
    // If the upload began at generation 3 and a discard came meanwhile, the count is now 4 and the
    // file is dropped instead of joining a list that was ended.
    if (generation != generation_) {
      staging->Forget(change.staged);
      refused = "The changes were saved or discarded while the file arrived; stage it again.";
    } else {
      Put(std::move(change));
    }
  }
  // The refusal is kept in a string and answered only here, after the lock is released, since
  // Answer locks mutex_ again.
  if (!refused.empty()) return Answer(response, 409, refused);
  Answer(response, 200, "Staged.");
}

// POST /api/edit/remove?n=N
void EditService::Remove(const HttpRequest& request, HttpResponse* response) {
  StagedChange change;
  change.kind = StagedChange::Kind::kRemove;
  if (!request.QueryNumber("n", &change.number)) {
    return Answer(response, 400, "The removal names no resource.");
  }
  std::shared_ptr<const ArchiveIndex> index = current_();
  // For a removal this comes down to the bound on the number, since it needs neither a type nor a
  // name nor a file.
  std::string refused = Refusal(*index, change);
  if (!refused.empty()) return Answer(response, 400, refused);
  if (saving_) return Answer(response, 409, "A save is under way; stage the change after it.");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Put(std::move(change));
  }
  Answer(response, 200, "Staged.");
}

// "a,b,c,d" as the four figures, each checked as `c` and `u -g` check
// them; empty, or why not.
std::string ParseFigures(const std::string& text, MemoryFigures* memory) {
  // Works from comma to comma. On an error the earlier slots of `memory` may already be set, so a
  // caller must not use it unless the returned text is empty.
  size_t at = 0;
  for (size_t i = 0; i < memory->size(); ++i) {
    size_t end = text.find(',', at);
    // A comma has to be missing exactly at the last figure. "1,2,3" fails at the third, where none
    // follows though a fourth is due, and "1,2,3,4,5" fails at the fourth, where one still
    // follows.
    if ((end == std::string::npos) != (i + 1 == memory->size())) {
      return "Give the four memory figures, each a decimal from 0 to 4294967295.";
    }
    if (end == std::string::npos) end = text.size();
    const std::string figure = text.substr(at, end - at);
    Result<uint32_t> parsed = ParseMemoryFigure(figure);
    if (!parsed.ok()) {
      return "Invalid memory figure \"" + figure + "\"! Give a decimal from 0 to 4294967295.";
    }
    (*memory)[i] = parsed.value();
    // Steps over the comma. After the last figure this points past the end of the text, which does
    // no harm because the loop is over.
    at = end + 1;
  }
  return {};
}

// POST /api/edit/figures?n=N&figures=a,b,c,d sets the memory figures of
// resource N; with id=K in place of n, those of the resource change K
// adds.
void EditService::SetFigures(const HttpRequest& request, HttpResponse* response) {
  MemoryFigures memory;
  std::string refused = ParseFigures(QueryOr(request, "figures"), &memory);
  if (!refused.empty()) return Answer(response, 400, refused);
  if (saving_) return Answer(response, 409, "A save is under way; stage the change after it.");
  uint32_t id = 0;
  // An id wins over n when both are given. It amends the staged addition in place, so that change
  // keeps its id, its position and its uploaded file.
  if (request.QueryNumber("id", &id)) {
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (StagedChange& change : changes_) {
        if (change.id != id || change.kind != StagedChange::Kind::kAdd) continue;
        change.hasFigures = true;
        change.memory = memory;
        found = true;
      }
    }
    if (!found) return Answer(response, 400, "No such resource is staged for adding.");
    return Answer(response, 200, "Staged.");
  }
  StagedChange change;
  change.kind = StagedChange::Kind::kFigures;
  change.hasFigures = true;
  change.memory = memory;
  if (!request.QueryNumber("n", &change.number)) {
    return Answer(response, 400, "The figures name no resource.");
  }
  std::shared_ptr<const ArchiveIndex> index = current_();
  // The bound is checked directly and not through Refusal, whose rule for whole script directories
  // would turn away figures for one: they carry neither a file nor the raw flag.
  if (change.number >= index->entries().size()) {
    return Answer(response, 400, "There is no such resource.");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Put(std::move(change));
  }
  Answer(response, 200, "Staged.");
}

// POST /api/edit/undo?id=K
void EditService::Undo(const HttpRequest& request, HttpResponse* response) {
  uint32_t id = 0;
  if (!request.QueryNumber("id", &id)) return Answer(response, 400, "No change named.");
  if (saving_) return Answer(response, 409, "A save is under way.");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto at = changes_.begin(); at != changes_.end(); ++at) {
      // An id that is not in the list leaves it as it is and still gets a 200, so undoing the same
      // change twice is harmless.
      if (at->id != id) continue;
      if (!at->staged.empty()) staging_->Forget(at->staged);
      changes_.erase(at);
      // The erase made `at` invalid, so the loop must not go on to advance it. Ids are unique, so
      // there is nothing further to find.
      break;
    }
  }
  Answer(response, 200, "Undone.");
}

// POST /api/edit/discard: every staged change goes, and the staging
// folder with them.
void EditService::Discard(HttpResponse* response) {
  if (saving_) return Answer(response, 409, "A save is under way.");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.clear();
    staging_->Clear();
    // Lets an upload that began before the discard notice that its batch has ended.
    ++generation_;
  }
  Answer(response, 200, "Discarded.");
}

bool EditService::OpenedUnchanged() const {
  Result<FileInfo> now = files_.Describe(archivePath_);
  // now.ok() has to be tested before now.value() is used. A path that now leads to something other
  // than a regular file counts as changed, and so does an archive whose look at opening is
  // unknown.
  return openedKnown_ && now.ok() && now.value().kind == FileKind::kRegular &&
         now.value().identity == opened_.identity && now.value().size == opened_.size &&
         now.value().modified == opened_.modified;
}

// POST /api/edit/save[?as=path]: over the archive, or into a new one at
// `path` (relative to the archive's folder), which the page then shows.
void EditService::Save(const HttpRequest& request, HttpResponse* response) {
  bool idle = false;
  // Test and set are one atomic step: of two saves posted together, one turns false into true and
  // the other gets the 409. A separate load and store could let both through.
  if (!saving_.compare_exchange_strong(idle, true)) {
    return Answer(response, 409, "A save is under way.");
  }
  // Clears the flag on every return below, so a refused or failed save does not block the edits
  // that follow it.
  struct Saved {
    std::atomic<bool>& saving;
    ~Saved() { saving = false; }
  } saved{saving_};
  std::string archive;
  bool nothing = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nothing = changes_.empty();
    archive = archivePath_;
  }
  if (nothing) return Answer(response, 400, "There is nothing to save.");
  std::string output = archive;
  const std::string as = QueryOr(request, "as");
  if (!as.empty()) {
    output = PathInFolder(FolderOf(archive), as);
    // Compares the files and not the spelling of the paths: another path to the same archive would
    // otherwise get past the OpenedUnchanged check that a save in place has to pass.
    if (files_.SameFile(output, archive)) {
      return Answer(response, 400, "That is the archive itself; save it with Save.");
    }
    // Save as does not overwrite: whatever is found at the new path is left alone and the page has
    // to give another name.
    if (files_.Describe(output).ok()) {
      return Answer(response, 409,
                    "There is a file at " + output + " already; choose another name.");
    }
  } else if (!OpenedUnchanged()) {
    return Answer(response, 409, kChangedOnDisk);
  }
  // On failure the list and its staged files are untouched, so the same changes can be saved
  // again, for example under another name.
  std::string failed = Write(archive, output);
  if (!failed.empty()) return Answer(response, 500, failed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list, the folder, the count and the path change in one hold of the lock, so no request
    // sees the new archive with the old changes.
    changes_.clear();
    staging_->Clear();
    ++generation_;
    archivePath_ = output;
    // The look is taken anew because the save itself altered it. With the old one kept, the next
    // save in place would take this save's own output for a change by another program.
    Result<FileInfo> info = files_.Describe(output);
    openedKnown_ = info.ok();
    if (openedKnown_) opened_ = info.value();
    // The old area was cleared above, before it is let go. An upload still writing into it holds
    // its own pointer, and the generation count turns that upload away at its end.
    if (output != archive) staging_ = std::make_shared<StagingArea>(files_, output, processId_);
  }
  // By now the archive is written and the changes are gone. A failure here is about showing the
  // result only, which is why the 500 below still says that the file was saved.
  Status shown = reopen_(output);
  saving_ = false;  // before the answer, which tells it
  if (!shown.ok()) {
    return Answer(response, 500,
                  "Saved " + output + ", but it cannot be shown: " + shown.message());
  }
  Answer(response, 200, "Saved " + output + ".");
}

// One run of the engine of `u`; empty when it wrote the output, else what
// it said.
std::string EditService::RunUpdate(const std::string& input, const std::string& output,
                                   const std::vector<StagedChange>& changes, bool raw) {
  std::vector<std::string> names;  // the texts the edits borrow
  // The edits hold c_str() pointers into these strings. If the vector grew, short strings, which
  // keep their characters inside the object, would move and leave those pointers dangling. Each
  // change adds at most one name, so this reservation suffices; code that adds more must raise it.
  names.reserve(changes.size());
  UpdateOptions options;
  options.input = input.c_str();
  // A null output stands for a save in place.
  options.output = output == input ? nullptr : output.c_str();
  options.raw = raw;
  // Names refer to the archive as read, and additions go behind it, so
  // that each #N stays the resource the page showed.
  for (bool adding : {false, true}) {
    // With an addition X that has figures, a replacement of #3 and a removal of #7 staged in that
    // order, the edits become: write #3, delete #7, add X, then the figures of X from the loop
    // further down.
    for (const StagedChange& change : changes) {
      if ((change.kind == StagedChange::Kind::kAdd) != adding) continue;
      ResourceEdit edit;
      switch (change.kind) {
        case StagedChange::Kind::kReplace:
          edit.kind = ResourceEdit::Kind::kWrite;
          // One file of a script directory is addressed by its stored name, without the number of
          // its directory; a whole resource is addressed as "#N".
          names.push_back(change.file.empty() ? "#" + std::to_string(change.number) : change.file);
          edit.name = names.back().c_str();
          edit.file = change.staged.c_str();
          break;
        case StagedChange::Kind::kAdd:
          edit.kind = ResourceEdit::Kind::kAdd;
          edit.type = change.type.c_str();
          edit.name = change.name.c_str();
          edit.file = change.staged.c_str();
          break;
        case StagedChange::Kind::kRemove:
          edit.kind = ResourceEdit::Kind::kDelete;
          names.push_back("#" + std::to_string(change.number));
          edit.name = names.back().c_str();
          break;
        case StagedChange::Kind::kFigures:
          edit.kind = ResourceEdit::Kind::kFigures;
          names.push_back("#" + std::to_string(change.number));
          edit.name = names.back().c_str();
          edit.memory = change.memory;
          break;
      }
      options.edits.push_back(edit);
    }
  }
  // The figures of added resources, named as -a names them.
  for (const StagedChange& change : changes) {
    // Figures of an existing resource went in with the first pass. Those of an addition need an
    // edit of their own behind it, and go by name because the resource has no #N in the archive as
    // read.
    if (change.kind != StagedChange::Kind::kAdd || !change.hasFigures) continue;
    ResourceEdit edit;
    edit.kind = ResourceEdit::Kind::kFigures;
    edit.name = change.name.c_str();
    edit.memory = change.memory;
    options.edits.push_back(edit);
  }
  RecordingReporter reporter;
  UpdateArchive(options, files_, reporter);
  if (reporter.outcome() == Outcome::kDone) return {};
  std::string said = Trimmed(reporter.text());
  // Callers take an empty string for success, so a run that failed without a word must still
  // return some text.
  return said.empty() ? "The archive could not be written." : said;
}

// A whole script directory replaced raw takes `u -r`, which reads every
// other replacement raw too: those go first, into a file of the staging
// folder that the other changes then start from (a replacement changes no
// #N). In place, the archive stays locked across both.
std::string EditService::Write(const std::string& archive, const std::string& output) {
  std::vector<StagedChange> raw, plain;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copies are made so that the engine runs without the lock and the page can still ask for the
    // state during a long save. The split keeps the staging order within each group.
    for (const StagedChange& change : changes_) (change.raw ? raw : plain).push_back(change);
  }
  // A single group needs only one run and no file in between. Save has already turned away an
  // empty list.
  if (raw.empty()) return RunUpdate(archive, output, plain, false);
  if (plain.empty()) return RunUpdate(archive, output, raw, true);
  std::unique_ptr<FileLock> lock;
  RecordingReporter locking;
  // Only a save in place takes this lock, since the raw run writes elsewhere and the archive
  // itself changes in the second run. For a new output `lock` stays null.
  if (output == archive && !LockForChange(files_, archive.c_str(), &lock, locking).ok()) {
    return Trimmed(locking.text());
  }
  Result<std::string> between = staging_->NewFilePath(".sds");
  if (!between.ok()) return between.status().message();
  // With #4 replaced raw and #6 removed, this run writes the archive with the new #4 into the file
  // in between, and the next one removes #6 from that file and writes the output.
  std::string failed = RunUpdate(archive, between.value(), raw, true);
  if (failed.empty()) {
    if (lock != nullptr) lock->ReleaseForReplacement();
    // Input and output differ here even for a save in place, so this run is given the archive as
    // an explicit output path.
    failed = RunUpdate(between.value(), output, plain, false);
  }
  // Reached whether the runs succeeded or failed, so the file in between is given up either way.
  staging_->Forget(between.value());
  return failed;
}

// A file shorter than the limit is no error: with a limit of 8, a file of 5 bytes gives 5. Callers
// that need the full length must check it themselves.
Result<std::string> EditService::ReadStaged(const std::string& path, uint64_t limit) {
  Result<std::unique_ptr<RandomAccessFile>> file = files_.OpenForReading(path);
  if (!file.ok()) return file.status();
  Result<uint64_t> known = file.value()->Size();
  if (!known.ok()) return known.status();
  const uint64_t size = known.value();
  // The limit is applied before the cast, so a huge file cannot be cut to a wrong length where
  // size_t has 32 bits.
  std::string bytes(static_cast<size_t>(size < limit ? size : limit), '\0');
  if (file.value()->ReadAt(0, &bytes[0], bytes.size()) != bytes.size()) {
    return Status::IoError("The staged file is shorter than its size.");
  }
  return bytes;
}

std::string EditService::EncodePng(const ArchiveIndex& index, const IndexedEntry& entry,
                                   StagingArea& staging, StagedChange* change) {
  // An empty return has two meanings: nothing had to be encoded, or the PNG was encoded.
  // change->fromPng tells them apart.
  if (!IsImage(entry) || !change->file.empty()) return {};
  Result<std::string> signature = ReadStaged(change->staged, sizeof(kPngSignature));
  // The length is passed because the signature has no closing zero. A file shorter than the 8
  // bytes compares unequal, and it is left as uploaded, as is one that cannot be read, to be
  // staged as it is.
  if (!signature.ok() ||
      signature.value().compare(0, std::string::npos, reinterpret_cast<const char*>(kPngSignature),
                                sizeof(kPngSignature)) != 0) {
    return {};
  }
  // Has to come before the full read: ReadStaged cuts at its limit without an error, so a larger
  // PNG would reach the decoder truncated. 256 << 20 is 268435456 bytes, and a file of exactly
  // that size passes.
  if (change->size > kMaxPng) return "The PNG is too large to be read here.";
  std::string old;
  const uint32_t headerSize = KindOf(entry.registryIndex).edit.imageHeaderSize;
  Result<std::string> read = ReadStaged(change->staged, kMaxPng);
  if (!read.ok() || !ReadPayloadPart(index, entry, 0, headerSize + kDdsLongestHeader, &old).ok()) {
    return "The texture or the PNG cannot be read.";
  }
  const std::string& png = read.value();
  Result<PngReplacement> made =
      TexturePayloadFromPng(reinterpret_cast<const uint8_t*>(old.data()), old.size(), headerSize,
                            reinterpret_cast<const uint8_t*>(png.data()), png.size());
  if (!made.ok()) return made.status().message();
  const std::vector<uint8_t>& payload = made.value().payload;
  Result<std::unique_ptr<StagedUpload>> begun = staging.BeginUpload();
  if (!begun.ok()) return begun.status().message();
  std::unique_ptr<StagedUpload> image = std::move(begun).value();
  // The form `u -w` takes: the image behind the header bytes it keeps.
  Status written = image->Write(reinterpret_cast<const char*>(payload.data()) + headerSize,
                                payload.size() - headerSize);
  if (written.ok()) written = image->Finish();
  if (!written.ok()) return written.message();
  // The PNG is given up only once the image is complete. Until then change->staged still names it,
  // so after any earlier failure the caller forgets the right file.
  staging.Forget(change->staged);
  change->staged = image->path();
  // The size becomes that of the encoded image while change->source keeps the name of the PNG, so
  // the page shows the user's file with the size that will be stored.
  change->size = image->size();
  change->fromPng = true;
  const std::string what = "#" + std::to_string(change->number) + ": ";
  for (const std::string& line : made.value().warnings.mayBreakGame) {
    change->warnings.push_back(what + line);
  }
  if (!made.value().warnings.memoryFigures.empty()) {
    change->warnings.push_back(what + made.value().warnings.memoryFigures);
    // Kept without the "#N: " prefix, since it is shown beside the resource it concerns; the list
    // of warnings holds the same text with the prefix.
    change->figuresNote = made.value().warnings.memoryFigures;
  }
  return {};
}

std::vector<std::string> EditService::WarningsOf(const ArchiveIndex& index,
                                                 const IndexedEntry& entry, StagedChange& change) {
  ChangeWarnings found;
  // A whole image is compared by its header, anything else by its size. If either side cannot be
  // read, the result is simply no warnings: they advise and do not decide whether a change is
  // staged.
  if (IsImage(entry) && change.file.empty()) {
    const uint32_t headerSize = KindOf(entry.registryIndex).edit.imageHeaderSize;
    std::string old;
    // The read starts behind the kept header bytes, because the staged file begins with the image
    // itself; both buffers then start at the same point of the image.
    if (!ReadPayloadPart(index, entry, headerSize, kDdsLongestHeader, &old).ok()) return {};
    Result<std::string> staged = ReadStaged(change.staged, kDdsLongestHeader);
    if (!staged.ok()) return {};
    const std::string& now = staged.value();
    found = ImageReplacementWarnings(reinterpret_cast<const uint8_t*>(old.data()), old.size(),
                                     reinterpret_cast<const uint8_t*>(now.data()), now.size());
  } else {
    // For one script file the record's size replaces that of the whole payload. If the directory
    // has 9000 bytes, the file 400 and the upload 1000, the growth is measured from 400 to 1000;
    // against 9000 it would look like a shrinking.
    uint64_t old = entry.payloadSize();
    if (!change.file.empty()) {
      PayloadLayout layout;
      if (!ReadLayout(index, entry, &layout).ok()) return {};
      for (const ScriptRecord& record : layout.records()) {
        if (record.head.name == change.file) old = record.head.size;
      }
    }
    found = GrowthWarnings(old, change.size);
  }
  const std::string what =
      "#" + std::to_string(change.number) + (change.file.empty() ? "" : " " + change.file) + ": ";
  std::vector<std::string> lines;
  for (const std::string& line : found.mayBreakGame) lines.push_back(what + line);
  if (!found.memoryFigures.empty()) {
    lines.push_back(what + found.memoryFigures);
    change.figuresNote = found.memoryFigures;
  }
  return lines;
}

std::string EditService::StateJson() const {
  std::shared_ptr<const ArchiveIndex> index = current_();
  std::vector<StagedChange> changes;
  std::string archive;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock and formatted after it, so building a long reply does not hold up
    // other requests, and the list and the archive name belong to the same moment.
    changes = changes_;
    archive = archivePath_;
  }
  std::string out = "{\"archive\":";
  AppendJsonString(out, FileNameOf(archive));
  out += ",\"saving\":";
  out += saving_ ? "true" : "false";
  out += ",\"changes\":[";
  for (size_t i = 0; i < changes.size(); ++i) {
    const StagedChange& change = changes[i];
    if (i > 0) out += ",";
    out += "{\"id\":";
    AppendJsonNumber(out, change.id);
    out += ",\"kind\":";
    AppendJsonString(out, KindWord(change.kind));
    if (change.kind == StagedChange::Kind::kAdd) {
      out += ",\"type\":";
      AppendJsonString(out, change.type);
      out += ",\"name\":";
      AppendJsonString(out, change.name);
    } else {
      out += ",\"n\":";
      AppendJsonNumber(out, change.number);
    }
    out += ",\"file\":";
    AppendJsonString(out, change.file);
    out += ",\"raw\":";
    out += change.raw ? "true" : "false";
    out += ",\"source\":";
    AppendJsonString(out, change.source);
    out += ",\"size\":";
    AppendJsonNumber(out, change.size);
    out += ",\"memory\":";
    // null means that no figures were given, which differs from [0,0,0,0], where zeros were asked
    // for.
    if (change.hasFigures) {
      out += "[";
      for (size_t i = 0; i < change.memory.size(); ++i) {
        if (i > 0) out += ",";
        AppendJsonNumber(out, change.memory[i]);
      }
      out += "]";
    } else {
      out += "null";
    }
    out += ",\"figuresNote\":";
    AppendJsonString(out, change.figuresNote);
    out += ",\"png\":";
    out += change.fromPng ? "true" : "false";
    out += "}";
  }
  out += "],\"warnings\":[";
  std::vector<std::string> warnings;
  // The warnings are joined in staging order into one list beside the changes. They need no id, as
  // each line already names its resource.
  for (const StagedChange& change : changes) {
    warnings.insert(warnings.end(), change.warnings.begin(), change.warnings.end());
  }
  for (size_t i = 0; i < warnings.size(); ++i) {
    if (i > 0) out += ",";
    AppendJsonString(out, warnings[i]);
  }
  out += "]}";
  return out;
}

}  // namespace morvane
