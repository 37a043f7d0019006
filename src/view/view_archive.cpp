#include "view/view_archive.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/browser.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/interrupt_call.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/test_seams.h"
#include "resource_io/fault_reports.h"
#include "view/access_gate.h"
#include "view/archive_index.h"
#include "view/edit_service.h"
#include "view/http_server.h"
#include "view/page_extraction.h"
#include "view/page_service.h"

namespace morvane {

namespace {

// Only the machine itself can reach this address.
constexpr char kLoopback[] = "127.0.0.1";
// No request the page makes carries more, but for the uploads of edits,
// which go to disk as they arrive.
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

// The archive the page shows and what answers for it, replaced whole after
// a save; requests under way keep the one they began with.
struct Shown {
  std::string path;  // which the extraction borrows
  ArchiveIndex index;
  std::unique_ptr<PageExtraction> extraction;
  std::unique_ptr<PageService> page;  // goes first, then the extraction under way
};

class ShownArchive {
 public:
  std::shared_ptr<Shown> Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  void Set(std::shared_ptr<Shown> shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_ = std::move(shown);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<Shown> shown_;
};

// In a build with the test seams, MORVANE_TEST_PAUSE_SAVE holds every save
// before the rename that puts its result in place (of a path that holds
// the variable's text), for the test to end the program there.
void PauseSavesForTest(FaultInjectingFileSystem* files, Reporter& reporter) {
  const char* part = TestSeam("MORVANE_TEST_PAUSE_SAVE");
  if (part == nullptr) return;
  files->CallBefore(FaultyCall::kRename, part, [&reporter] {
    reporter.Say("Saving paused before its rename.\n");
    reporter.Flush();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
}

// Serves the page of `first` until Ctrl-C or Quit; false after the message
// that tells why it could not.
bool ServePage(const ViewOptions& options, FileSystem& files, std::unique_ptr<Shown> first,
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
  auto quit = [&server] { server.Stop(); };
  ShownArchive shown;
  // The page's answers and extractions of the archive `shown` holds.
  auto answerFor = [&](Shown* shown) {
    shown->extraction = std::make_unique<PageExtraction>(files, shown->path.c_str());
    shown->page = std::make_unique<PageService>(shown->index, FileNameOf(shown->path),
                                                options.selection.types,
                                                options.selection.names.texts(), token, quit);
    shown->page->OfferExtraction(shown->extraction.get());
  };
  answerFor(first.get());
  shown.Set(std::move(first));
  FaultInjectingFileSystem saving(files);
  PauseSavesForTest(&saving, reporter);
  EditService edits(
      saving, options.input, CurrentProcessId(),
      [&shown]() -> std::shared_ptr<const ArchiveIndex> {
        std::shared_ptr<Shown> now = shown.Get();
        return std::shared_ptr<const ArchiveIndex>(now, &now->index);
      },
      [&](const std::string& path) {
        auto next = std::make_shared<Shown>();
        next->path = path;
        Status read = next->index.Read(files, path.c_str());
        if (!read.ok()) return read;
        answerFor(next.get());
        shown.Set(std::move(next));
        return Status::Ok();
      });
  server.AcceptUploads(kUploadPrefix, [&edits](const HttpRequest& request,
                                               const HttpBodyReader& read, HttpResponse* response) {
    edits.Upload(request, read, response);
    AddSafetyHeaders(response);
  });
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
  Status served = server.Serve(
      [&gate](const HttpRequest& request, HttpResponse* response) {
        if (gate.Admit(request, response)) return true;
        AddSafetyHeaders(response);
        return false;
      },
      [&shown, &edits](const HttpRequest& request, HttpResponse* response) {
        if (EditService::Handles(request)) {
          edits.Handle(request, response);
        } else {
          shown.Get()->page->Handle(request, response);
        }
        AddSafetyHeaders(response);
      });
  SetServing(nullptr);
  if (!served.ok()) {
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
  // What an earlier run that was ended left of its staged changes.
  RemoveAbandonedStaging(files, options.input, ProcessIsRunning);
  auto shown = std::make_unique<Shown>();
  shown->path = options.input;
  ArchiveIndex& index = shown->index;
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
  if (!ServePage(options, files, std::move(shown), reporter)) return;
  reporter.Say("Stopped serving \"%s\".\n", options.input);
}

}  // namespace morvane
