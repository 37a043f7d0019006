// An extraction that the page asks for, run by the code `e` runs
// (extract/extract_archive.h) with the selection said as `e` says it, on
// a thread of its own while the page asks how far it has come; one at a
// time. The messages `e` would print are kept for the page instead, with
// the exit status `e` would end with.
#ifndef MORVANE_VIEW_PAGE_EXTRACTION_H_
#define MORVANE_VIEW_PAGE_EXTRACTION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/file_system.h"
#include "view/extraction_request.h"

namespace morvane {

// The messages one extraction keeps for the page; those beyond are
// counted, so that a damaged archive of many resources cannot fill memory.
constexpr size_t kMaxKeptMessages = 1 << 20;

class PageExtraction {
 public:
  // `archivePath`: the archive served, as the command line named it; the
  // folders typed on the page start from its folder.
  PageExtraction(FileSystem& files, const char* archivePath);
  // Waits for the extraction under way.
  ~PageExtraction();
  PageExtraction(const PageExtraction&) = delete;
  PageExtraction& operator=(const PageExtraction&) = delete;

  // Starts the extraction `request` asks for and returns its number (from
  // 1). A refusal carries the message for the page: Locked while another
  // one runs, Exists for a folder that holds anything, Invalid for a path
  // that cannot be formed or a file. Where the system refuses a thread it
  // extracts before it returns.
  Result<uint32_t> Start(const ExtractionRequest& request);

  // How extraction `id` stands, as {"id", "folder" (its full path),
  // "walked", "total" (resources), "done", "status" (the exit status `e`
  // would give, null until done), "messages" (the text of its messages
  // from byte `from` on), "next" (the byte to ask from next)}. NotFound
  // when `id` is not the latest.
  Result<std::string> StateJson(uint32_t id, size_t from) const;

  // Waits until the extraction under way, if any, has ended.
  void Wait();

 private:
  struct Run;
  static void Work(FileSystem& files, Run* run);

  FileSystem& files_;
  const char* archivePath_;
  std::string archiveFolder_;  // full path; empty when it cannot be told
  mutable std::mutex mutex_;
  std::unique_ptr<Run> run_;  // the latest
  uint32_t lastId_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_VIEW_PAGE_EXTRACTION_H_
