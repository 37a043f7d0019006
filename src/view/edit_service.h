// The changes the page stages and saves: replacements of resources (or of
// one file of a script directory), additions and removals, each kept until
// it is undone, discarded or saved; their uploads in the StagingArea; the
// save through the engine of `u` (every unchanged chunk copied as stored,
// a temporary file renamed into place, the lock of `u`), over the archive
// or as a new one, after which the page shows what was saved.
//
// Answers the requests under /api/edit; every one that changes anything
// is a POST, which the AccessGate admits only with the token and the
// page's Origin.
#ifndef MORVANE_VIEW_EDIT_SERVICE_H_
#define MORVANE_VIEW_EDIT_SERVICE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "update/update_options.h"
#include "view/archive_index.h"
#include "view/http_server.h"
#include "view/staging_area.h"

namespace morvane {

// The path every request of the service begins with, and the path of
// uploads, whose bodies are read as they arrive.
constexpr char kEditPrefix[] = "/api/edit";
constexpr char kUploadPrefix[] = "/api/edit/upload/";

struct StagedChange {
  enum class Kind { kReplace, kAdd, kRemove, kFigures };
  uint32_t id = 0;
  Kind kind = Kind::kReplace;
  uint32_t number = 0;  // kReplace, kRemove: the resource, as #N of the archive shown
  std::string file;     // kReplace: a script file's stored name; empty: the whole resource
  bool raw = false;     // kReplace: the whole payload as it stands (a script directory)
  std::string type;     // kAdd: the registry type's name
  std::string name;     // kAdd: the new resource's name
  std::string source;   // the name of the file the user gave, as the page shows it
  std::string staged;   // kReplace, kAdd: the staged bytes
  uint64_t size = 0;
  // kFigures, and a kAdd given them: SlotRam, SlotVram, OtherRam, OtherVram.
  bool hasFigures = false;
  MemoryFigures memory = {0, 0, 0, 0};
  bool fromPng = false;  // kReplace: a texture's image encoded from a PNG
  // What may break the game, each "#N: ..." (change_warnings.h), found as
  // it was staged.
  std::vector<std::string> warnings;
  // The one of them shown beside the resource's memory figures: they may
  // need changing.
  std::string figuresNote;
};

class EditService {
 public:
  // The archive the page shows now (it changes after a save).
  using CurrentIndex = std::function<std::shared_ptr<const ArchiveIndex>()>;
  // Shows the archive at `path` from now on: read anew, ok or the reason.
  using Reopen = std::function<Status(const std::string& path)>;

  // `files` writes the saves (a test seam may hold them); `archivePath` is
  // the archive opened, whose look on disk (identity, size, time) a save
  // over it must find unchanged.
  EditService(FileSystem& files, const std::string& archivePath, uint64_t processId,
              CurrentIndex current, Reopen reopen);
  ~EditService();

  static bool Handles(const HttpRequest& request);
  // Answers a request under kEditPrefix (not an upload).
  void Handle(const HttpRequest& request, HttpResponse* response);
  // Answers an upload, reading its body from `read` into the staging area.
  void Upload(const HttpRequest& request, const HttpBodyReader& read, HttpResponse* response);

  // Whether changes wait for a save (for Quit and the page's leaving).
  bool HasChanges() const;

  // The state the page shows: {"archive": the file name, "changes": [...],
  // "warnings": [...], "saving": bool}.
  std::string StateJson() const;

 private:
  void StageUpload(const HttpRequest& request, const HttpBodyReader& read, bool adding,
                   HttpResponse* response);
  // Why the change cannot be staged on the archive shown; empty when it
  // can.
  std::string Refusal(const ArchiveIndex& index, const StagedChange& change) const;
  void ServeStagedText(const HttpRequest& request, HttpResponse* response);
  void ServeStagedImage(const HttpRequest& request, HttpResponse* response);
  void Remove(const HttpRequest& request, HttpResponse* response);
  void SetFigures(const HttpRequest& request, HttpResponse* response);
  void Undo(const HttpRequest& request, HttpResponse* response);
  void Discard(HttpResponse* response);
  void Save(const HttpRequest& request, HttpResponse* response);
  // Writes the staged changes of `archive` into `output` (the archive
  // itself or a new one); empty on success, else the messages that say why
  // not.
  std::string Write(const std::string& archive, const std::string& output);
  std::string RunUpdate(const std::string& input, const std::string& output,
                        const std::vector<StagedChange>& changes, bool raw);
  // Takes the place of a change of the same target (its file removed),
  // then appends `change`. Under the lock.
  void Put(StagedChange change);
  // The warnings of a replacement of `entry` by what `change` staged
  // (its note on the memory figures kept in it too).
  std::vector<std::string> WarningsOf(const ArchiveIndex& index, const IndexedEntry& entry,
                                      StagedChange& change);
  // A PNG staged for a texture or mipmap, encoded into the DDS file that
  // takes its image's place (staged anew); empty, or why it cannot be.
  std::string EncodePng(const ArchiveIndex& index, const IndexedEntry& entry, StagingArea& staging,
                        StagedChange* change);
  // The first `limit` bytes of the staged file at `path` (all of a shorter one).
  Result<std::string> ReadStaged(const std::string& path, uint64_t limit);
  bool OpenedUnchanged() const;
  void Answer(HttpResponse* response, int status, const std::string& message) const;

  FileSystem& files_;
  CurrentIndex current_;
  Reopen reopen_;
  uint64_t processId_;
  std::shared_ptr<StagingArea> staging_;  // beside the archive shown, under the lock
  mutable std::mutex mutex_;
  std::string archivePath_;
  FileInfo opened_;  // how the archive looked when it was read
  bool openedKnown_ = false;
  std::vector<StagedChange> changes_;
  uint32_t nextId_ = 0;
  uint64_t generation_ = 0;  // counts the saves and discards, which end the staged changes
  std::atomic<bool> saving_{false};
};

}  // namespace morvane

#endif  // MORVANE_VIEW_EDIT_SERVICE_H_
