#include "report/reporter.h"

#include <cstdio>

#include "platform/console.h"

namespace morvane {

void Reporter::Say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
}

void Reporter::LeftOut(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
  Note(Outcome::kLeftOut);
}

void Reporter::Stopped(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
  Note(Outcome::kStopped);
}

void ConsoleReporter::Print(const char* format, va_list arguments) {
  vfprintf(separated() ? stderr : stdout, format, arguments);
}

void ConsoleReporter::Flush() { fflush(stdout); }

void ConsoleReporter::Write(std::string_view bytes) {
  fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void ConsoleReporter::OutputSeparated() { SetStandardOutputBinary(); }

void RecordingReporter::Print(const char* format, va_list arguments) {
  va_list again;
  va_copy(again, arguments);
  int length = vsnprintf(nullptr, 0, format, arguments);
  if (length > 0) {
    // vsnprintf writes the terminating zero too; it is cut off again, so
    // that a %c of a zero byte stays in the text as printf would print it.
    std::string& text = separated() ? messages_ : text_;
    size_t start = text.size();
    text.resize(start + static_cast<size_t>(length) + 1);
    vsnprintf(&text[start], static_cast<size_t>(length) + 1, format, again);
    text.resize(start + static_cast<size_t>(length));
  }
  va_end(again);
}

}  // namespace morvane
