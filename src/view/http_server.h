// The HTTP server under the page `v` serves: it listens on one address
// and port, takes requests on a pool of threads (several at once), and
// hands each, as our own plain values, to the caller's two functions:
// one that admits it or answers in its place, before any body is read,
// and one that answers it. The only file that knows the HTTP library.
#ifndef MORVANE_VIEW_HTTP_SERVER_H_
#define MORVANE_VIEW_HTTP_SERVER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace morvane {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the target without its query, %-escapes undone
  // Header names in lower case, each with its first value.
  std::map<std::string, std::string> headers;
  // The query's parameters, each with its first value.
  std::map<std::string, std::string> query;
  std::string body;  // empty while the request is being admitted

  // The value of header `name` (lower case); nullptr when it is missing.
  const std::string* Header(const char* name) const;
  const std::string* Query(const char* name) const;
  // Whether query parameter `name` is there as a decimal of at most nine
  // digits, the whole value, which then goes into `value`.
  bool QueryNumber(const char* name, uint32_t* value) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// True: the request goes on to the handler. False: `response` is the
// answer, and the request's body is never read.
using HttpAdmission = std::function<bool(const HttpRequest&, HttpResponse*)>;
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse*)>;
// Hands the body of an upload on piece by piece as it arrives, to `take`,
// which returns false to stop the reading. False when the body did not
// arrive whole (the client went, or `take` stopped it).
using HttpBodyTaker = std::function<bool(const char* data, size_t size)>;
using HttpBodyReader = std::function<bool(const HttpBodyTaker& take)>;
using HttpUploadHandler =
    std::function<void(const HttpRequest&, const HttpBodyReader&, HttpResponse*)>;

class HttpServer {
 public:
  // Bodies larger than `maxBody` bytes are refused (413) unread.
  explicit HttpServer(size_t maxBody);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds `address` (a numeric IPv4 address) at `port`, or at a free port
  // the system picks for 0. IoError when it cannot (the port is taken).
  [[nodiscard]] Status Bind(const char* address, int port);
  // The port bound.
  int port() const { return port_; }

  // POSTs to the paths that begin with `prefix` go, once admitted, to
  // `upload` with their body unread, of any size, for it to read as it
  // arrives; the bodies of all other requests stay bounded. Before Serve.
  void AcceptUploads(std::string prefix, HttpUploadHandler upload);

  // Serves until Stop; IoError when the library's loop failed.
  Status Serve(HttpAdmission admit, HttpHandler handle);
  // Ends Serve, from any thread (a handler's included), also when called
  // before Serve has begun; the requests under way are answered first.
  void Stop();

 private:
  struct Library;
  // Ends the library's loop once Stop was called, waiting for the loop to
  // begin where Stop came first, which the library would otherwise not see.
  void EndWhenAsked();

  bool IsUpload(const HttpRequest& request) const;
  // Whether the body of `request`, which is no upload, is within bounds
  // by what its headers say: a length of at most maxBody_, given.
  bool BodyWithinBounds(const HttpRequest& request) const;

  std::unique_ptr<Library> library_;
  size_t maxBody_;
  std::string uploadPrefix_;
  HttpUploadHandler upload_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable asked_;
  bool stopping_ = false;
  std::atomic<bool> served_{false};
};

}  // namespace morvane

#endif  // MORVANE_VIEW_HTTP_SERVER_H_
