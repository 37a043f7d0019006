/*
 * Runs one extraction at a time on a worker thread while other threads poll it. Start checks the
 * folder, fills a Run with options, messages and progress, and hands its raw pointer to Work. Work
 * extracts, closes the messages, stores the status and sets done last; StateJson reads done first,
 * so a true value means the rest is complete. An ended Run stays readable until the next Start
 * joins its thread and replaces it.
 */
#include "view/page_extraction.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <utility>

#include "extract/extract_archive.h"
#include "paths/paths.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "report/json_text.h"
#include "report/outcome.h"
#include "report/reporter.h"

namespace morvane {

namespace {

// The messages of a run, kept as printed, while the page reads them from
// another thread.
class KeptMessages final : public Reporter {
 public:
  // The text from byte `from` on, and where it ends now.
  std::string From(size_t from, size_t* next) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *next = text_.size();
    // A `from` at or past the end gives an empty text, while `next` still tells the real end.
    return from < text_.size() ? text_.substr(from) : std::string();
  }

  // Tells of the messages that were not kept, once the run has ended.
  void Close() {
    if (dropped_ == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Appended directly, since Write could refuse the line when the text is close to the cap.
    text_ += "(" + std::to_string(dropped_) + " bytes of messages more are not shown.)\n";
  }

 protected:
  void Print(const char* format, va_list arguments) override {
    va_list again;
    // The first vsnprintf uses up `arguments`, so the second pass needs its own copy.
    va_copy(again, arguments);
    int length = vsnprintf(nullptr, 0, format, arguments);
    // One byte more than the text, for the null that vsnprintf writes: a length of 5 gives 6
    // bytes, and pop_back leaves 5. An empty or failed format ends as an empty message.
    std::string message(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) vsnprintf(&message[0], message.size(), format, again);
    va_end(again);
    message.pop_back();
    Write(message);
  }

  void Write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A message that would pass the cap is dropped whole, never cut; a later, shorter one may
    // still fit.
    if (text_.size() + bytes.size() > kMaxKeptMessages) {
      dropped_ += bytes.size();
      return;
    }
    text_.append(bytes.data(), bytes.size());
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  uint64_t dropped_ = 0;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

struct PageExtraction::Run {
  uint32_t id = 0;
  std::string folder;
  ExtractOptions options;  // its texts point into this run
  KeptMessages messages;
  ExtractionProgress progress;
  std::atomic<bool> done{false};
  // A plain int is enough: it is written before `done` is set and read only after `done` was seen
  // true.
  int status = 0;  // once done
  std::thread thread;
};

PageExtraction::PageExtraction(FileSystem& files, const char* archivePath)
    : files_(files), archivePath_(archivePath) {
  std::string archive = ResolvePath(archivePath, files.CurrentFolder());
  // When the folder stays empty, Start refuses every request, as it has nothing to resolve the
  // typed folder against.
  if (!archive.empty() && IsAbsolutePath(archive.c_str())) archiveFolder_ = ParentFolderOf(archive);
}

PageExtraction::~PageExtraction() { Wait(); }

// Joins with mutex_ held, so Start and StateJson block until the run ends. Work must therefore
// never take mutex_.
void PageExtraction::Wait() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (run_ && run_->thread.joinable()) run_->thread.join();
}

void PageExtraction::Work(FileSystem& files, Run* run) {
  ExtractArchive(run->options, files, run->messages, &run->progress);
  run->messages.Close();
  run->status = ExitStatus(run->messages.outcome());
  run->done = true;
}

Result<uint32_t> PageExtraction::Start(const ExtractionRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (run_ && !run_->done) {
    return Status::Locked("An extraction is running already: wait for it to end.");
  }
  // The ended thread is still joinable, and destroying a joinable std::thread with its Run would
  // terminate the program.
  if (run_ && run_->thread.joinable()) run_->thread.join();
  std::string folder;
  if (!archiveFolder_.empty()) folder = ResolvePath(request.folder.c_str(), archiveFolder_);
  if (folder.empty()) {
    return Status::Invalid("Unable to form the path of folder " + Quoted(request.folder) + "!");
  }
  // `e` writes into any folder; the page keeps what is there from being
  // mixed with what it extracts.
  Result<bool> empty = files_.IsEmptyFolder(folder);
  if (empty.ok() && !empty.value()) {
    return Status::Exists("Refusing to extract into " + Quoted(folder) +
                          ": the folder is not empty!");
  }
  // Other failures to look at the folder do not refuse the request; the extraction goes on with
  // that path.
  if (empty.status().code() == Status::Code::kInvalid) {
    return Status::Invalid("Refusing to extract into " + Quoted(folder) + ": it is no folder!");
  }
  auto run = std::make_unique<Run>();
  // Counted only after the checks, so a refused request uses up no number.
  run->id = ++lastId_;
  run->folder = std::move(folder);
  ExtractOptions& options = run->options;
  options.input = archivePath_;
  // Points into run->folder, which must not change from here on.
  options.output = run->folder.c_str();
  for (uint32_t type : request.types) options.selection.types.IncludeType(type);
  for (const std::string& pattern : request.patterns) options.selection.names.Add(pattern);
  options.numbers = request.numbers;
  Run* started = run.get();
  run_ = std::move(run);
  FileSystem& files = files_;
  // Without a thread the work is done here with mutex_ held, so StateJson waits until it has
  // ended.
  if (!StartThread([&files, started] { Work(files, started); }, &started->thread).ok()) {
    Work(files, started);
  }
  return started->id;
}

Result<std::string> PageExtraction::StateJson(uint32_t id, size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!run_ || run_->id != id) return Status::NotFound("No such extraction.");
  const Run& run = *run_;
  // Read first: once done, the messages and the status are complete.
  const bool done = run.done;
  size_t next = 0;
  std::string messages = run.messages.From(from, &next);
  std::string json = "{\"id\":";
  AppendJsonNumber(json, run.id);
  json += ",\"folder\":";
  AppendJsonString(json, run.folder);
  json += ",\"walked\":";
  AppendJsonNumber(json, run.progress.walked);
  json += ",\"total\":";
  AppendJsonNumber(json, run.progress.total);
  json += ",\"done\":";
  AppendJsonBool(json, done);
  json += ",\"status\":";
  if (done) {
    AppendJsonNumber(json, static_cast<uint64_t>(run.status));
  } else {
    AppendJsonNull(json);
  }
  json += ",\"messages\":";
  AppendJsonString(json, messages);
  json += ",\"next\":";
  AppendJsonNumber(json, next);
  json += "}";
  return json;
}

}  // namespace morvane
