// The progress line of a long extraction or creation: one self-updating
// line on standard error with the bytes done, the total and the rate.
//
// It appears only when standard error is a terminal and only once the work
// has run for a second, and it is redrawn at most ten times a second, so a
// short run, a run into a pipe or a file, and standard output never see
// it. The copy routines call Tick() once per piece they move; a tick costs
// one clock reading, and the measure of the work done is asked for only
// when the line is drawn.
#ifndef MORVANE_REPORT_PROGRESS_H_
#define MORVANE_REPORT_PROGRESS_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/file.h"

namespace morvane {

// What a progress line follows. The measures are asked for only when the
// line is drawn, and each total only once, so that work which never shows
// the line never measures it.
struct Workload {
  std::function<uint64_t()> bytes;       // bytes done so far
  std::function<uint64_t()> totalBytes;  // of the whole work; none: not known
  // The resource being worked on and the number of resources, for work
  // whose size in bytes is not known before it ends (an extraction:
  // archives record no sum of their payloads).
  std::function<uint64_t()> resources;
  std::function<uint64_t()> totalResources;
};

// The work of reading `file` from start to end: its position of its size.
// `file` must outlive the workload.
Workload ReadingOf(FileReader* file);

class Progress {
 public:
  // Seconds on a clock that never goes back.
  using Clock = std::function<double()>;

  static constexpr double kFirstDrawAfter = 1.0;
  static constexpr double kRedrawInterval = 0.1;

  // Draws on standard error when it is a terminal; otherwise does nothing.
  explicit Progress(Workload work);
  // Draws on `terminal` (nothing when it is nullptr), timed by `clock`.
  Progress(FILE* terminal, Workload work, Clock clock);
  // Clears the line when one was drawn.
  ~Progress();

  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Redraws the line when it is due.
  void Tick();

 private:
  std::string Line(double now) const;
  void Draw(double now);

  FILE* terminal_;
  Workload work_;
  Clock clock_;
  uint64_t totalBytes_ = 0;
  uint64_t totalResources_ = 0;
  double start_ = 0;
  double nextDraw_ = 0;
  size_t drawnWidth_ = 0;  // characters of the line on screen; 0: none
};

// "512 B", "1.5 KiB", "123.4 MiB", "2.0 GiB".
std::string FormatByteCount(uint64_t bytes);

}  // namespace morvane

#endif  // MORVANE_REPORT_PROGRESS_H_
