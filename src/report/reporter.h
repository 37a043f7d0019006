// Where every message of an operation goes. The operations receive one
// Reporter and print through it alone; it keeps the worst outcome that
// its messages told, which becomes the process's exit status.
//
// The messages keep their exact texts: Say, LeftOut and Stopped format like
// printf and add nothing, no line feed either. They differ only in the
// outcome they record.
//
// A run whose standard output is data for a program (the JSON Lines of
// `l -j`) separates the two: after SeparateOutput the messages go to the
// message channel (standard error), and only Output writes to standard
// output, byte for byte.
#ifndef MORVANE_REPORT_REPORTER_H_
#define MORVANE_REPORT_REPORTER_H_

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/compiler.h"
#include "report/outcome.h"

namespace morvane {

class Reporter {
 public:
  Reporter() = default;
  virtual ~Reporter() = default;

  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // A message that changes no outcome: a listing line, a notice that loses
  // nothing (a file saved under another name).
  void Say(const char* format, ...) MORVANE_PRINTF_FORMAT(2, 3);
  // A message telling that something was left out: a resource, a file or
  // bytes that were refused, skipped, damaged or not written.
  void LeftOut(const char* format, ...) MORVANE_PRINTF_FORMAT(2, 3);
  // A message telling that the operation could not run or stopped.
  void Stopped(const char* format, ...) MORVANE_PRINTF_FORMAT(2, 3);

  // Hands the messages so far to their reader at once, for an operation
  // that goes on running after them (`v` prints the address it serves).
  virtual void Flush() {}

  // From now on every message goes to the message channel, and standard
  // output takes what Output writes alone, unchanged (no line end
  // translation on any system). Once per run, before anything is printed.
  void SeparateOutput() {
    separated_ = true;
    OutputSeparated();
  }
  bool separated() const { return separated_; }
  // Writes data to standard output; changes no outcome.
  void Output(std::string_view bytes) { Write(bytes); }

  // Records an outcome whose message was printed already, or that has none.
  void Note(Outcome outcome) { outcome_ = Worse(outcome_, outcome); }

  // Forgets the outcomes recorded so far.
  void ResetOutcome() { outcome_ = Outcome::kDone; }

  // The worst outcome recorded so far.
  Outcome outcome() const { return outcome_; }

 protected:
  // Prints one formatted message, exactly as printf would.
  virtual void Print(const char* format, va_list arguments) = 0;
  // Writes the bytes to standard output as they are.
  virtual void Write(std::string_view bytes) = 0;
  // Told when SeparateOutput is called.
  virtual void OutputSeparated() {}

 private:
  Outcome outcome_ = Outcome::kDone;
  bool separated_ = false;
};

// Prints every message to standard output, or, once the output is
// separated, to standard error; standard output is then put in binary mode.
class ConsoleReporter final : public Reporter {
 public:
  void Flush() override;

 protected:
  void Print(const char* format, va_list arguments) override;
  void Write(std::string_view bytes) override;
  void OutputSeparated() override;
};

// Keeps every message in memory, for tests and for runs whose messages
// nobody reads.
class RecordingReporter final : public Reporter {
 public:
  // Everything printed to standard output so far, in order, embedded zero
  // bytes included: every message, unless the output was separated.
  const std::string& text() const { return text_; }
  // The messages printed after the output was separated (standard error).
  const std::string& messages() const { return messages_; }
  // Forgets the messages and their outcomes: as new.
  void Clear() {
    text_.clear();
    messages_.clear();
    ResetOutcome();
  }

 protected:
  void Print(const char* format, va_list arguments) override;
  void Write(std::string_view bytes) override { text_.append(bytes.data(), bytes.size()); }

 private:
  std::string text_;
  std::string messages_;
};

}  // namespace morvane

#endif  // MORVANE_REPORT_REPORTER_H_
