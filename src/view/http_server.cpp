#include "view/http_server.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <utility>

#include "platform/listening_socket.h"

namespace morvane {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

HttpRequest FromLibrary(const httplib::Request& request) {
  HttpRequest ours;
  ours.method = request.method;
  ours.path = request.path;
  for (const auto& header : request.headers)
    ours.headers.emplace(Lower(header.first), header.second);
  for (const auto& parameter : request.params)
    ours.query.emplace(parameter.first, parameter.second);
  ours.body = request.body;
  return ours;
}

// The body is moved, not copied: the list of a large archive is megabytes,
// and each copy would stay in the memory of the thread that served it.
void ToLibrary(HttpResponse&& ours, httplib::Response* response) {
  response->status = ours.status;
  for (const auto& header : ours.headers) response->set_header(header.first, header.second);
  response->body = std::move(ours.body);
  response->set_header("Content-Type", ours.contentType);
}

const std::string* Find(const std::map<std::string, std::string>& values, const char* name) {
  auto found = values.find(name);
  return found == values.end() ? nullptr : &found->second;
}

}  // namespace

const std::string* HttpRequest::Header(const char* name) const { return Find(headers, name); }
const std::string* HttpRequest::Query(const char* name) const { return Find(query, name); }

bool HttpRequest::QueryNumber(const char* name, uint32_t* value) const {
  const std::string* text = Query(name);
  if (text == nullptr || text->empty() || text->size() > 9) return false;
  for (char c : *text) {
    if (c < '0' || c > '9') return false;
  }
  *value = static_cast<uint32_t>(strtoul(text->c_str(), nullptr, 10));
  return true;
}

struct HttpServer::Library {
  httplib::Server server;
};

HttpServer::HttpServer(size_t maxBody) : library_(new Library), maxBody_(maxBody) {
  // The library's bound would hold uploads too, and it does not hold a
  // chunked body at all: the bound is kept before routing instead
  // (BodyWithinBounds), uploads aside.
  library_->server.set_payload_max_length(std::numeric_limits<size_t>::max());
  // A browser keeps a few connections open; each holds a thread of the
  // pool while it waits, so they are let go soon.
  library_->server.set_keep_alive_timeout(2);
  library_->server.set_socket_options(
      [](socket_t socket) { PrepareListeningSocket(static_cast<uintptr_t>(socket)); });
}

HttpServer::~HttpServer() = default;

Status HttpServer::Bind(const char* address, int port) {
  httplib::Server& server = library_->server;
  if (port == 0) {
    port_ = server.bind_to_any_port(address);
    if (port_ <= 0) return Status::IoError("no free port");
    return Status::Ok();
  }
  if (!server.bind_to_port(address, port)) return Status::IoError("the port is taken");
  port_ = port;
  return Status::Ok();
}

void HttpServer::AcceptUploads(std::string prefix, HttpUploadHandler upload) {
  uploadPrefix_ = std::move(prefix);
  upload_ = std::move(upload);
}

bool HttpServer::IsUpload(const HttpRequest& request) const {
  return upload_ && request.method == "POST" &&
         request.path.compare(0, uploadPrefix_.size(), uploadPrefix_) == 0;
}

bool HttpServer::BodyWithinBounds(const HttpRequest& request) const {
  const std::string* length = request.Header("content-length");
  if (length == nullptr) return request.Header("transfer-encoding") == nullptr;
  if (length->empty() || length->size() > 19) return false;
  for (char c : *length) {
    if (c < '0' || c > '9') return false;
  }
  return strtoull(length->c_str(), nullptr, 10) <= maxBody_;
}

Status HttpServer::Serve(HttpAdmission admit, HttpHandler handle) {
  httplib::Server& server = library_->server;
  server.set_pre_routing_handler(
      [this, admit](const httplib::Request& request, httplib::Response& response) {
        HttpRequest ours = FromLibrary(request);
        HttpResponse refusal;
        bool admitted = admit(ours, &refusal);
        if (admitted && !IsUpload(ours) && !BodyWithinBounds(ours)) {
          refusal = HttpResponse();
          refusal.status = 413;
          refusal.body = "Payload Too Large\n";
          admitted = false;
        }
        if (admitted) return httplib::Server::HandlerResponse::Unhandled;
        // A body left unread leaves the connection unable to serve another.
        if (request.method != "GET" && request.method != "HEAD") {
          refusal.headers.emplace_back("Connection", "close");
        }
        ToLibrary(std::move(refusal), &response);
        return httplib::Server::HandlerResponse::Handled;
      });
  if (upload_) {
    HttpUploadHandler upload = upload_;
    server.Post(
        uploadPrefix_ + ".*", [upload](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& content) {
          HttpBodyReader read = [&content](const HttpBodyTaker& take) {
            return content([&take](const char* data, size_t size) { return take(data, size); });
          };
          HttpResponse ours;
          // The library would take a form's body apart for a receiver of its
          // parts, which uploads do not have: the page sends the file alone.
          if (request.is_multipart_form_data()) {
            ours.status = 415;
            ours.body = "An upload is the file's bytes alone.\n";
            ours.headers.emplace_back("Connection", "close");
          } else {
            upload(FromLibrary(request), read, &ours);
            // A refusal leaves the body unread, and uploads are few: the
            // connection ends with each.
            ours.headers.emplace_back("Connection", "close");
          }
          ToLibrary(std::move(ours), &response);
        });
  }
  auto answer = [handle](const httplib::Request& request, httplib::Response& response) {
    HttpResponse ours;
    handle(FromLibrary(request), &ours);
    ToLibrary(std::move(ours), &response);
  };
  server.Get(".*", answer);
  server.Post(".*", answer);
  server.Put(".*", answer);
  server.Delete(".*", answer);
  server.Patch(".*", answer);
  server.Options(".*", answer);
  std::thread stopper([this] { EndWhenAsked(); });
  bool served = server.listen_after_bind();
  served_ = true;
  Stop();  // wakes the stopper when serving ended on its own
  stopper.join();
  // The library tells no more than that its loop failed.
  return served ? Status::Ok() : Status::IoError("Serving ended with an error.");
}

void HttpServer::EndWhenAsked() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_.wait(lock, [this] { return stopping_; });
  }
  // The library hears a stop only while its loop runs, and only once.
  while (!served_ && !library_->server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!served_) library_->server.stop();
}

void HttpServer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  asked_.notify_all();
}

}  // namespace morvane
