#include "report/progress.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/platform.h"

namespace morvane {

namespace {

double SteadySeconds() {
  using std::chrono::duration;
  using std::chrono::steady_clock;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Workload ReadingOf(FileReader* file) {
  Workload work;
  work.bytes = [file] { return file->Position(); };
  // A size that cannot be had shows as none.
  work.totalBytes = [file] {
    Result<uint64_t> size = file->Size();
    return size.ok() ? size.value() : 0;
  };
  return work;
}

Progress::Progress(Workload work)
    : Progress(IsTerminal(StandardStream::kError) ? stderr : nullptr, std::move(work),
               SteadySeconds) {}

Progress::Progress(FILE* terminal, Workload work, Clock clock)
    : terminal_(terminal), work_(std::move(work)), clock_(std::move(clock)) {
  if (terminal_ == nullptr) return;
  start_ = clock_();
  nextDraw_ = start_ + kFirstDrawAfter;
}

Progress::~Progress() {
  if (terminal_ == nullptr || drawnWidth_ == 0) return;
  fprintf(terminal_, "\r%*s\r", static_cast<int>(drawnWidth_), "");
  fflush(terminal_);
}

void Progress::Tick() {
  if (terminal_ == nullptr) return;
  double now = clock_();
  if (now < nextDraw_) return;
  Draw(now);
  nextDraw_ = now + kRedrawInterval;
}

// A total below what is done (a damaged count, a file that grew) gives way
// to it.
std::string Progress::Line(double now) const {
  uint64_t bytes = work_.bytes ? work_.bytes() : 0;
  std::string line = "  " + FormatByteCount(bytes);
  if (totalBytes_ > 0) line += " of " + FormatByteCount(std::max(bytes, totalBytes_));
  if (work_.resources) {
    uint64_t resources = work_.resources();
    line += ", resource " + std::to_string(resources) + " of " +
            std::to_string(std::max(resources, totalResources_));
  }
  double elapsed = now - start_;
  double rate = elapsed > 0 ? static_cast<double>(bytes) / elapsed : 0;
  return line + ", " + FormatByteCount(static_cast<uint64_t>(rate)) + "/s";
}

void Progress::Draw(double now) {
  if (drawnWidth_ == 0) {
    if (work_.totalBytes) totalBytes_ = work_.totalBytes();
    if (work_.totalResources) totalResources_ = work_.totalResources();
  }
  std::string line = Line(now);
  // Spaces cover what is left of a longer earlier line; no terminal
  // control sequences are needed.
  size_t width = line.size();
  if (width < drawnWidth_) line.append(drawnWidth_ - width, ' ');
  // Messages already printed come first on a shared screen. The cursor
  // goes back to the start of the line, so that a message printed while
  // the line stands writes over it instead of running on behind it.
  fflush(stdout);
  fprintf(terminal_, "\r%s\r", line.c_str());
  fflush(terminal_);
  if (width > drawnWidth_) drawnWidth_ = width;
}

std::string FormatByteCount(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace morvane
