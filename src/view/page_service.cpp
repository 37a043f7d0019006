/*
 * Turns a request into a response: Handle chooses by method first and by path second, with POST
 * for what changes something and GET or HEAD for what reads. Paths under /api/ that have no branch
 * of their own go to ServeEntry, the rest to the embedded files. Searches are the state that
 * requests change here: search_ and searchId_ are replaced together under searchLock_, and
 * handlers work on a shared_ptr copy, so a search outlives its replacement while a poll still
 * reads it.
 */
#include "view/page_service.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "report/json_text.h"
#include "view/download.h"
#include "view/extraction_endpoint.h"
#include "view/image_preview.h"
#include "view/list_response.h"
#include "view/page_assets.h"
#include "view/text_preview.h"

namespace morvane {

namespace {

constexpr char kJson[] = "application/json; charset=utf-8";
// Where index.html takes the token.
constexpr char kTokenMark[] = "@MORVANE_TOKEN@";
// Longer texts are no search a person types.
constexpr size_t kMaxSearchText = 256;

void NotFound(HttpResponse* response) {
  response->status = 404;
  response->body = "Not found\n";
}

}  // namespace

// Headers are appended, not replaced, so a second call on the same response would repeat them.
// "nosniff" holds browsers to the declared content type, and "no-store" keeps archive contents and
// the page with its token out of caches.
void AddSafetyHeaders(HttpResponse* response) {
  response->headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  response->headers.emplace_back("X-Content-Type-Options", "nosniff");
  response->headers.emplace_back("X-Frame-Options", "DENY");
  response->headers.emplace_back("Referrer-Policy", "no-referrer");
  response->headers.emplace_back("Cache-Control", "no-store");
  response->headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
}

// The index is kept by reference and must outlive the service. The name, the filter and the
// patterns are used only here, to form the list.
PageService::PageService(const ArchiveIndex& index, const std::string& archiveName,
                         const TypeFilter& firstFilter, const std::vector<std::string>& firstNames,
                         std::string token, std::function<void()> quit)
    : index_(index),
      token_(std::move(token)),
      list_(ListJson(index, archiveName, firstFilter, firstNames)),
      quit_(std::move(quit)) {}

void PageService::Handle(const HttpRequest& request, HttpResponse* response) const {
  if (request.method == "POST") {
    if (request.path == "/api/quit") {
      response->contentType = kJson;
      response->body = "{\"quitting\":true}";
      // Runs on the thread that is answering this request, so quit_ must not wait for the request
      // to end.
      quit_();
      return;
    }
    if (request.path == "/api/search") return StartSearch(request, response);
    if (request.path == "/api/search/cancel") return CancelSearch(request, response);
    if (request.path == "/api/extract" && extraction_ != nullptr) {
      return StartExtraction(*extraction_, static_cast<uint32_t>(index_.entries().size()), request,
                             response);
    }
    return NotFound(response);
  }
  // POST never gets here, as each of its branches returns. HEAD is treated as GET throughout.
  if (request.method != "GET" && request.method != "HEAD") {
    response->status = 405;
    response->body = "Method not allowed\n";
    return;
  }
  if (request.path == "/api/list") {
    response->contentType = kJson;
    // Copies the text made in the constructor; list_ is not changed afterwards, so this needs no
    // lock.
    response->body = list_;
    return;
  }
  if (request.path == "/api/search") return ServeSearch(request, response);
  if (request.path == "/api/extract" && extraction_ != nullptr) {
    return ServeExtraction(*extraction_, request, response);
  }
  // Has to come after the /api/ paths above, since it takes any that is left. A GET of /api/quit,
  // for example, ends here and is answered with 404. A path shorter than 5 characters simply
  // compares unequal.
  if (request.path.compare(0, 5, "/api/") == 0) return ServeEntry(request, response);
  ServeAsset(request.path, response);
}

void PageService::ServeAsset(const std::string& path, HttpResponse* response) const {
  const PageAsset* asset = FindPageAsset(path);
  if (asset == nullptr) return NotFound(response);
  response->contentType = asset->contentType;
  // The size is passed because the bytes may hold nulls, as in images, where a C string would end
  // early.
  response->body.assign(reinterpret_cast<const char*>(asset->bytes), asset->size);
  // Tests the path of the asset, not of the request, because "/" leads to the same file.
  if (strcmp(asset->path, "/index.html") == 0) {
    size_t mark = response->body.find(kTokenMark);
    // Replaces the first mark only, so the page can hold the token in one place. A page without
    // the mark is served unchanged.
    if (mark != std::string::npos) response->body.replace(mark, strlen(kTokenMark), token_);
  }
}

// /api/facts, /api/text, /api/hex, /api/image-info and /api/image of
// resource `n`.
void PageService::ServeEntry(const HttpRequest& request, HttpResponse* response) const {
  uint32_t number = 0;
  // The bound is checked before the entry is taken: with 3 entries the numbers 0 to 2 are valid,
  // and 3 gives 404.
  if (!request.QueryNumber("n", &number) || number >= index_.entries().size()) {
    return NotFound(response);
  }
  const IndexedEntry& entry = index_.entries()[number];
  // Set for all the JSON answers below; the image and download branches put their own type in its
  // place when they succeed.
  response->contentType = kJson;
  if (request.path == "/api/facts") {
    Result<std::string> facts = FactsJson(index_, number);
    if (facts.ok()) {
      response->body = std::move(facts).value();
    } else {
      NotFound(response);
    }
  } else if (request.path == "/api/text") {
    response->body = TextPreviewJson(index_, entry);
  } else if (request.path == "/api/hex") {
    uint32_t page = 0;
    if (!request.QueryNumber("page", &page)) return NotFound(response);
    response->body = HexPageJson(index_, entry, page);
  } else if (request.path == "/api/image-info") {
    response->body = ImageInfoJson(index_, entry);
  } else if (request.path == "/api/image") {
    uint32_t level = 0;
    const std::string* alpha = request.Query("alpha");
    // Each parameter is required and `alpha` must be exactly "on" or "off". The null check has to
    // stand before the comparisons that read through the pointer.
    if (!request.QueryNumber("level", &level) || alpha == nullptr ||
        (*alpha != "on" && *alpha != "off")) {
      return NotFound(response);
    }
    Result<std::string> png = ImagePng(index_, entry, level, *alpha == "on");
    if (png.ok()) {
      response->body = std::move(png).value();
      response->contentType = "image/png";
    } else {
      // The status is not changed here: the page learns from the JSON type that it got a reason
      // instead of a picture.
      response->body = NoPreviewJson(png.status().message());
    }
  } else if (request.path == "/api/download") {
    ServeDownload(request, number, response);
  } else {
    NotFound(response);
  }
}

// The download of resource `number` in the form `form` names: "file" as
// `e` writes it, "script-file" with the number `file` of one file of a
// script directory, "png" a texture's largest level.
void PageService::ServeDownload(const HttpRequest& request, uint32_t number,
                                HttpResponse* response) const {
  const std::string* form = request.Query("form");
  // This default is what the form "file" gets, so the chain below has no branch for it but refuses
  // every other unknown form. `file` stays 0 unless a script file is asked for.
  DownloadForm chosen = DownloadForm::kAsExtracted;
  uint32_t file = 0;
  if (form == nullptr) return NotFound(response);
  if (*form == "script-file") {
    chosen = DownloadForm::kScriptFile;
    if (!request.QueryNumber("file", &file)) return NotFound(response);
  } else if (*form == "png") {
    chosen = DownloadForm::kPng;
  } else if (*form != "file") {
    return NotFound(response);
  }
  Result<Download> made = MakeDownload(index_, number, chosen, file);
  if (!made.ok()) {
    // Unlike the plain NotFound above, this answer carries the reason why the download could not
    // be made.
    response->status = 404;
    response->contentType = "text/plain; charset=utf-8";
    response->body = made.status().message() + "\n";
    return;
  }
  Download& download = made.value();
  response->contentType = download.contentType;
  response->body = std::move(download.body);
  // SafeFileName leaves nothing that would end the quoted value.
  response->headers.emplace_back("Content-Disposition",
                                 "attachment; filename=\"" + download.fileName + "\"");
}

// POST /api/search?text=...: starts a search for `text`, ending the one
// before; {"id": its number}.
void PageService::StartSearch(const HttpRequest& request, HttpResponse* response) const {
  const std::string* text = request.Query("text");
  // The size counts bytes, not characters: a text of two-byte characters may have 128 of them.
  if (text == nullptr || text->empty() || text->size() > kMaxSearchText) {
    response->status = 400;
    response->body = "The search needs a text of 1 to 256 bytes.\n";
    return;
  }
  // Made before the lock is taken, as the constructor goes over all entries to add up their sizes.
  auto search = std::make_shared<PayloadSearch>(index_, *text, AvailableProcessors());
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(searchLock_);
    // Dropping the last reference destroys the old search, and its destructor joins its threads.
    // Cancelling first keeps that wait short.
    if (search_) search_->Cancel();
    search_ = search;
    id = ++searchId_;
  }
  // Outside the lock, because Start does the whole search itself when no thread can be had. If a
  // newer request cancels this search before it starts, its workers find that out before their
  // first entry.
  search->Start();
  response->contentType = kJson;
  response->body = "{\"id\":" + std::to_string(id) + "}";
}

std::shared_ptr<PayloadSearch> PageService::SearchNumbered(const HttpRequest& request) const {
  uint32_t number = 0;
  if (!request.QueryNumber("id", &number)) return nullptr;
  std::lock_guard<std::mutex> lock(searchLock_);
  // Number and search are read under one lock, so they belong together. Before the first search,
  // id 0 matches searchId_ but search_ is still null, which is why callers test the pointer.
  if (number != searchId_) return nullptr;
  return search_;
}

// POST /api/search/cancel?id=N
void PageService::CancelSearch(const HttpRequest& request, HttpResponse* response) const {
  std::shared_ptr<PayloadSearch> search = SearchNumbered(request);
  if (!search) return NotFound(response);
  // Needs no searchLock_: the shared_ptr keeps the search alive even if a new one replaces it now.
  search->Cancel();
  response->contentType = kJson;
  response->body = "{\"cancelled\":true}";
}

// GET /api/search?id=N&from=K: the matches from the K-th on, and how far
// the search has come.
void PageService::ServeSearch(const HttpRequest& request, HttpResponse* response) const {
  std::shared_ptr<PayloadSearch> search = SearchNumbered(request);
  uint32_t from = 0;
  if (!search || !request.QueryNumber("from", &from)) return NotFound(response);
  // `from` counts from 0: a page that holds 10 matches asks for 10 and gets the eleventh on. The
  // result is a copy, so the workers may go on while the JSON is written.
  PayloadSearch::Progress progress = search->From(from);
  std::string& out = response->body;
  out = "{\"searched\":";
  AppendJsonNumber(out, progress.searched);
  out += ",\"total\":";
  AppendJsonNumber(out, progress.total);
  out += ",\"done\":";
  out += progress.done ? "true" : "false";
  out += ",\"cancelled\":";
  out += progress.cancelled ? "true" : "false";
  out += ",\"truncated\":";
  out += progress.truncated ? "true" : "false";
  out += ",\"limit\":";
  // Sent along so that the page can name the limit when "truncated" is true.
  AppendJsonNumber(out, kMaxSearchMatches);
  out += ",\"matches\":[";
  for (size_t i = 0; i < progress.matches.size(); ++i) {
    const SearchMatch& match = progress.matches[i];
    if (i > 0) out += ",";
    out += "{\"n\":";
    AppendJsonNumber(out, match.number);
    out += ",\"part\":";
    AppendJsonNumber(out, match.part);
    out += ",\"line\":";
    AppendJsonNumber(out, match.line);
    out += ",\"text\":";
    // The line comes from the archive, so it must be escaped; it may hold quotes or control
    // characters.
    AppendJsonString(out, match.text);
    out += ",\"file\":";
    // null tells a part without a file name from one that has a name to show.
    if (match.file.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, match.file);
    }
    out += "}";
  }
  out += "]}";
  response->contentType = kJson;
}

}  // namespace morvane
