#include "view/view_archive.h"

#include <mutex>
#include <string>

#include "platform/browser.h"
#include "platform/interrupt_call.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "resources/fault_reports.h"
#include "view/access_gate.h"
#include "view/archive_index.h"
#include "view/http_server.h"
#include "view/page_extraction.h"
#include "view/page_service.h"

namespace morvane {

namespace {

// Only the machine itself can reach this address.
constexpr char kLoopback[] = "127.0.0.1";
// No request the page makes carries more; uploads of edits will have a
// way of their own.
constexpr size_t kMaxRequestBody = 64 * 1024;
constexpr size_t kTokenBytes = 16;  // 128 bits

// The token as hexadecimal digits, which need no escaping in an address,
// a cookie or a header.
bool MakeToken(std::string* token) {
  unsigned char bytes[kTokenBytes];
  if (!RandomBytes(bytes, sizeof(bytes)).ok()) return false;
  static const char kDigits[] = "0123456789abcdef";
  token->clear();
  for (unsigned char c : bytes) {
    token->push_back(kDigits[c >> 4]);
    token->push_back(kDigits[c & 15]);
  }
  return true;
}

// The name the page shows: the input's last component.
std::string FileNameOf(const std::string& path) {
  size_t at = path.size();
  while (at > 0 && !IsPathSeparator(path[at - 1])) --at;
  return path.substr(at);
}

// The server Ctrl-C stops while it serves. The interrupt's thread lives on
// after the server is gone, so the server is handed over under a lock and
// taken back before it ends.
std::mutex servingLock;
HttpServer* serving = nullptr;

void StopServing(void*) {
  std::lock_guard<std::mutex> lock(servingLock);
  if (serving != nullptr) serving->Stop();
}

void SetServing(HttpServer* server) {
  std::lock_guard<std::mutex> lock(servingLock);
  serving = server;
}

// Serves the page of `index` until Ctrl-C or Quit; false after the message
// that tells why it could not.
bool ServePage(const ViewOptions& options, FileSystem& files, const ArchiveIndex& index,
               Reporter& reporter) {
  std::string token;
  if (!MakeToken(&token)) {
    reporter.Stopped("No random bytes for the access token!\n");
    return false;
  }
  HttpServer server(kMaxRequestBody);
  if (!server.Bind(kLoopback, options.port).ok()) {
    if (options.port == 0) {
      reporter.Stopped("Unable to serve on %s: no free port!\n", kLoopback);
    } else {
      reporter.Stopped("Unable to serve on %s:%d! Is the port in use?\n", kLoopback, options.port);
    }
    return false;
  }
  AccessGate gate(token, server.port());
  PageService page(index, FileNameOf(options.input), options.selection.types,
                   options.selection.names.texts(), token, [&server] { server.Stop(); });
  PageExtraction extraction(files, options.input);
  page.OfferExtraction(&extraction);
  const std::string address =
      "http://" + std::string(kLoopback) + ":" + std::to_string(server.port()) + "/?token=" + token;
  // Caught before the address is out, so that Ctrl-C at any moment after
  // it ends serving as asked.
  SetServing(&server);
  static const bool caught = CallOnInterrupt(StopServing, nullptr).ok();
  if (!caught) {
    SetServing(nullptr);
    reporter.Stopped("Unable to catch Ctrl-C!\n");
    return false;
  }
  reporter.Say("Serving \"%s\" at %s\n", options.input, address.c_str());
  reporter.Say("Press Ctrl-C or the page's Quit button to stop serving.\n");
  reporter.Flush();
  // Where no browser can be started the printed address still opens it.
  if (options.openBrowser) OpenInBrowser(address).IgnoreError();
  bool served = server.Serve(
      [&gate](const HttpRequest& request, HttpResponse* response) {
        if (gate.Admit(request, response)) return true;
        AddSafetyHeaders(response);
        return false;
      },
      [&page](const HttpRequest& request, HttpResponse* response) {
        page.Handle(request, response);
        AddSafetyHeaders(response);
      });
  SetServing(nullptr);
  if (!served) {
    reporter.Stopped("Serving ended with an error!\n");
    return false;
  }
  return true;
}

}  // namespace

void ViewArchive(const ViewOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  ArchiveIndex index;
  Status read = index.Read(files, options.input);
  if (read.IsOutOfMemory()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  if (!read.ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  for (const std::string& line : index.warnings()) reporter.LeftOut("%s", line.c_str());
  if (!ServePage(options, files, index, reporter)) return;
  reporter.Say("Stopped serving \"%s\".\n", options.input);
}

}  // namespace morvane
