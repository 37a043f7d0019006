// A search for a text inside the payloads the page previews as text
// (script files, memory files, XML, other resources that are valid UTF-8),
// ASCII letters in either case, run on every processor while the page asks
// for the matches found so far.
#ifndef MORVANE_VIEW_PAYLOAD_SEARCH_H_
#define MORVANE_VIEW_PAYLOAD_SEARCH_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "view/archive_index.h"

namespace morvane {

// The matches one search keeps: the page shows no more, and memory stays
// bounded whatever the archive holds; the answer says when more were left.
constexpr size_t kMaxSearchMatches = 10000;
// A line longer than this is shown cut, at a character's start.
constexpr size_t kMaxMatchLine = 200;

struct SearchMatch {
  uint32_t number = 0;  // the resource's index
  uint32_t part = 0;    // the text part (file) of its preview
  uint32_t line = 0;    // from 1
  std::string text;     // the line, cut to kMaxMatchLine bytes
  std::string file;     // the stored name of its file, empty for a whole payload
};

// Lines of `text` holding `lowered` (ASCII lower case) in any ASCII case,
// each added to `out` until `out` holds `limit`; false when one was left.
bool FindLines(const std::string& text, const std::string& lowered, uint32_t number, uint32_t part,
               size_t limit, std::vector<SearchMatch>* out);

class PayloadSearch {
 public:
  // Searches for `text` (not empty) with up to `threads` threads.
  PayloadSearch(const ArchiveIndex& index, const std::string& text, unsigned threads);
  // Cancels the search and waits for its threads.
  ~PayloadSearch();
  PayloadSearch(const PayloadSearch&) = delete;
  PayloadSearch& operator=(const PayloadSearch&) = delete;

  // Starts the threads; where the system refuses every one, searches on
  // the calling thread before it returns.
  void Start();
  // Waits until the threads have ended (the search is done or cancelled);
  // from the thread that started them.
  void Wait();
  // Ends the search soon, from any thread.
  void Cancel() { cancelled_ = true; }

  struct Progress {
    std::vector<SearchMatch> matches;  // those from `from` on
    uint64_t searched = 0, total = 0;  // payload bytes
    bool done = false, cancelled = false, truncated = false;
  };
  Progress From(size_t from) const;

 private:
  void Work();
  void SearchEntry(uint32_t number);

  const ArchiveIndex& index_;
  std::string lowered_;
  unsigned threads_;
  uint64_t total_ = 0;
  std::atomic<uint32_t> next_{0};
  std::atomic<uint64_t> searched_{0};
  // Counted from the start, so that a search asked about before its
  // threads run is not taken for done.
  std::atomic<unsigned> running_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  std::vector<SearchMatch> matches_;
  bool truncated_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace morvane

#endif  // MORVANE_VIEW_PAYLOAD_SEARCH_H_
