#include "view/http_server.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdint>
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

struct HttpServer::Library {
  httplib::Server server;
};

HttpServer::HttpServer(size_t maxBody) : library_(new Library) {
  library_->server.set_payload_max_length(maxBody);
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

bool HttpServer::Serve(HttpAdmission admit, HttpHandler handle) {
  httplib::Server& server = library_->server;
  server.set_pre_routing_handler(
      [admit](const httplib::Request& request, httplib::Response& response) {
        HttpResponse refusal;
        if (admit(FromLibrary(request), &refusal))
          return httplib::Server::HandlerResponse::Unhandled;
        ToLibrary(std::move(refusal), &response);
        return httplib::Server::HandlerResponse::Handled;
      });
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
  return served;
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
