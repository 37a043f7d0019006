// The outcome of a call that can fail for a reason: success, or a kind of
// failure with the words that describe it, made where the failure is
// understood and carried up unchanged. Code below the operations returns
// a Status and prints nothing; the operation decides what the user reads.
//
// Both types are [[nodiscard]]: a dropped result does not compile quietly.
// A caller that truly does not care says so with `.IgnoreError()`.
#ifndef MORVANE_PLATFORM_STATUS_H_
#define MORVANE_PLATFORM_STATUS_H_

#include <cassert>
#include <string>
#include <utility>

namespace morvane {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,      // the file or folder is not there
    kExists,        // a file that was to be new is there already
    kIoError,       // the system refused a read, write, sync or rename
    kNoSpace,       // the device is full
    kCorruption,    // the bytes read are not what the format allows
    kOutOfMemory,   // an allocation failed
    kInvalid,       // the request itself cannot be carried out
    kLink,          // a link stands where a path needs a folder of its own
    kLocked,        // another run holds the file's lock
    kAccessDenied,  // the system refused access (permissions, a read-only file)
  };

  Status() = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) { return {Code::kNotFound, std::move(message)}; }
  static Status Exists(std::string message) { return {Code::kExists, std::move(message)}; }
  static Status IoError(std::string message) { return {Code::kIoError, std::move(message)}; }
  static Status NoSpace(std::string message) { return {Code::kNoSpace, std::move(message)}; }
  static Status Corruption(std::string message) { return {Code::kCorruption, std::move(message)}; }
  static Status OutOfMemory(std::string message = {}) {
    return {Code::kOutOfMemory, std::move(message)};
  }
  static Status Invalid(std::string message) { return {Code::kInvalid, std::move(message)}; }
  static Status Link(std::string message) { return {Code::kLink, std::move(message)}; }
  static Status Locked(std::string message) { return {Code::kLocked, std::move(message)}; }
  static Status AccessDenied(std::string message) {
    return {Code::kAccessDenied, std::move(message)};
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsExists() const { return code_ == Code::kExists; }
  bool IsNoSpace() const { return code_ == Code::kNoSpace; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsOutOfMemory() const { return code_ == Code::kOutOfMemory; }
  bool IsLink() const { return code_ == Code::kLink; }
  bool IsLocked() const { return code_ == Code::kLocked; }
  bool IsAccessDenied() const { return code_ == Code::kAccessDenied; }
  // Whether the system refused a file's bytes: for a reason of its own,
  // because its device is full or because access is denied.
  bool IsIoFailure() const {
    return code_ == Code::kIoError || code_ == Code::kNoSpace || code_ == Code::kAccessDenied;
  }
  // What went wrong, in words made for the user's message; empty for
  // success.
  const std::string& message() const { return message_; }

  // The same kind of failure told in other words: a caller that has the
  // context puts its own message on a reason from below (a full device
  // stays NoSpace). Success stays success.
  Status WithMessage(std::string message) const {
    return ok() ? Status() : Status(code_, std::move(message));
  }

  // For the rare caller that has already decided the failure changes
  // nothing (a clean-up on a path that has failed anyway).
  void IgnoreError() const {}

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}         // NOLINT: implicit on purpose
  Result(Status status) : status_(std::move(status)) {  // NOLINT: implicit on purpose
    assert(!status_.ok());
  }

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }

  // Only when ok().
  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }

 private:
  Status status_;
  T value_{};
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_STATUS_H_
