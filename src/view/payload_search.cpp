/*
 * Searches the text of the archive's payloads on several threads, ignoring ASCII case. Each worker
 * draws entry numbers from the shared counter next_, collects an entry's matches on its own and
 * adds them to matches_ under mutex_. From may be called meanwhile and copies what has been found
 * so far. A cancel, or a full list of matches, sets cancelled_, which workers check between
 * entries and between parts.
 */
#include "view/payload_search.h"

#include <algorithm>

#include "platform/threads.h"
#include "report/json_text.h"
#include "view/payload_source.h"
#include "view/text_preview.h"

namespace morvane {

namespace {

// Changes ASCII letters only, so bytes of longer UTF-8 characters keep their value: "É" does not
// match "é".
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The caller makes sure that at + lowered.size() does not pass the end of the text.
bool MatchesAt(const std::string& text, size_t at, const std::string& lowered) {
  for (size_t i = 0; i < lowered.size(); ++i) {
    if (Lower(text[at + i]) != lowered[i]) return false;
  }
  return true;
}

// The line from `begin` to `end`, without a closing '\r', cut where a
// character starts.
std::string ShownLine(const std::string& text, size_t begin, size_t end) {
  if (end > begin && text[end - 1] == '\r') --end;
  if (end - begin > kMaxMatchLine) {
    // text[end] is readable here, as the line was longer than the limit. Stepping back over
    // continuation bytes leaves out a character that the cut would split.
    end = begin + kMaxMatchLine;
    while (end > begin && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  return text.substr(begin, end - begin);
}

// Progress counts every payload, those without text passed at once.
uint64_t SearchedSize(const IndexedEntry& entry) { return entry.payloadSize(); }

}  // namespace

// Returns false only when a match beyond `limit` was met; exactly `limit` matches still count as
// complete.
bool FindLines(const std::string& text, const std::string& lowered, uint32_t number, uint32_t part,
               size_t limit, std::vector<SearchMatch>* out) {
  // Also keeps the unsigned subtraction for `last` from wrapping around.
  if (lowered.empty() || text.size() < lowered.size()) return true;
  uint32_t line = 1;
  size_t lineStart = 0;
  const size_t last = text.size() - lowered.size();
  for (size_t at = 0; at <= last; ++at) {
    if (text[at] == '\n') {
      ++line;
      lineStart = at + 1;
      continue;
    }
    if (!MatchesAt(text, at, lowered)) continue;
    size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    if (out->size() >= limit) return false;
    out->push_back(SearchMatch{number, part, line, ShownLine(text, lineStart, lineEnd), {}});
    // One match a line: the rest of it is passed.
    if (lineEnd == text.size()) break;
    at = lineEnd - 1;
  }
  return true;
}

// running_ starts at the full number of threads, so a poll before Start does not take the search
// for done.
PayloadSearch::PayloadSearch(const ArchiveIndex& index, const std::string& text, unsigned threads)
    : index_(index), threads_(std::max(threads, 1u)), running_(threads_) {
  for (char c : text) lowered_.push_back(Lower(c));
  for (const IndexedEntry& entry : index.entries()) total_ += SearchedSize(entry);
}

PayloadSearch::~PayloadSearch() {
  Cancel();
  Wait();
}

void PayloadSearch::Start() {
  for (unsigned i = 0; i < threads_; ++i) {
    std::thread worker;
    if (!StartThread([this] { Work(); }, &worker).ok()) {
      // The threads that started take the work; with none, this one does.
      if (i == 0) {
        running_ = 1;
        Work();
      } else {
        // Subtracts instead of assigning, since started workers may have ended already: refused at
        // i = 2 of 4, it takes off 2.
        running_ -= threads_ - i;
      }
      return;
    }
    workers_.push_back(std::move(worker));
  }
}

void PayloadSearch::Wait() {
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void PayloadSearch::Work() {
  const uint32_t count = static_cast<uint32_t>(index_.entries().size());
  while (!cancelled_) {
    uint32_t number = next_++;
    if (number >= count) break;
    SearchEntry(number);
    // Counted for skipped entries too, so an uncancelled search ends with searched_ equal to
    // total_.
    searched_ += SearchedSize(index_.entries()[number]);
  }
  // Comes after the last matches are stored, so running_ at 0 means that none will follow.
  --running_;
}

void PayloadSearch::SearchEntry(uint32_t number) {
  const IndexedEntry& entry = index_.entries()[number];
  Result<std::vector<TextPart>> textParts = TextPartsOf(index_, entry);
  // An entry that has no text parts or cannot be read is passed over without a message.
  if (!textParts.ok()) return;
  const std::vector<TextPart>& parts = textParts.value();
  uint64_t total = 0;
  for (const TextPart& part : parts) total += part.end - part.begin;
  // What the preview does not show as text is not searched either.
  if (total > kMaxPreviewText) return;
  std::vector<std::string> texts(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (cancelled_) return;
    const uint32_t size = parts[i].end - parts[i].begin;
    if (!ReadPayloadPart(index_, entry, parts[i].begin, size, &texts[i]).ok()) return;
    if (!IsValidUtf8(texts[i])) return;
  }
  std::vector<SearchMatch> found;
  bool whole = true;
  for (size_t i = 0; i < texts.size() && whole; ++i) {
    whole =
        FindLines(texts[i], lowered_, number, static_cast<uint32_t>(i), kMaxSearchMatches, &found);
  }
  for (SearchMatch& match : found) match.file = parts[match.part].name;
  if (found.empty() && whole) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Cannot wrap around, as matches_ never grows past the limit: with room for 3 and 5 found, 3 are
  // kept and the result is marked truncated.
  const size_t room = kMaxSearchMatches - matches_.size();
  if (found.size() > room || !whole) truncated_ = true;
  found.resize(std::min(found.size(), room));
  for (SearchMatch& match : found) matches_.push_back(std::move(match));
  // Full: nothing more would be kept.
  if (matches_.size() >= kMaxSearchMatches) cancelled_ = true;
}

PayloadSearch::Progress PayloadSearch::From(size_t from) const {
  Progress progress;
  progress.total = total_;
  // Read before the matches: the other way round, a poll could report done and miss matches added
  // in between.
  progress.done = running_ == 0;
  progress.searched = searched_;
  std::lock_guard<std::mutex> lock(mutex_);
  progress.truncated = truncated_;
  progress.cancelled = cancelled_ && !truncated_;
  if (from < matches_.size()) {
    progress.matches.assign(matches_.begin() + static_cast<long>(from), matches_.end());
  }
  return progress;
}

}  // namespace morvane
