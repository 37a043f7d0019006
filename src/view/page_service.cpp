#include "view/page_service.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "view/list_response.h"
#include "view/page_assets.h"
#include "view/text_preview.h"

namespace morvane {

namespace {

constexpr char kJson[] = "application/json; charset=utf-8";
// Where index.html takes the token.
constexpr char kTokenMark[] = "@MORVANE_TOKEN@";

void NotFound(HttpResponse* response) {
  response->status = 404;
  response->body = "Not found\n";
}

// A decimal number of at most nine digits, the whole text.
bool ParseNumber(const std::string* text, uint32_t* value) {
  if (text == nullptr || text->empty() || text->size() > 9) return false;
  for (char c : *text) {
    if (c < '0' || c > '9') return false;
  }
  *value = static_cast<uint32_t>(strtoul(text->c_str(), nullptr, 10));
  return true;
}

}  // namespace

void AddSafetyHeaders(HttpResponse* response) {
  response->headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  response->headers.emplace_back("X-Content-Type-Options", "nosniff");
  response->headers.emplace_back("X-Frame-Options", "DENY");
  response->headers.emplace_back("Referrer-Policy", "no-referrer");
  response->headers.emplace_back("Cache-Control", "no-store");
  response->headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
}

PageService::PageService(const ArchiveIndex& index, const std::string& archiveName,
                         const TypeFilter& firstFilter, std::string token,
                         std::function<void()> quit)
    : index_(index),
      token_(std::move(token)),
      list_(ListJson(index, archiveName, firstFilter)),
      quit_(std::move(quit)) {}

void PageService::Handle(const HttpRequest& request, HttpResponse* response) const {
  if (request.method == "POST") {
    if (request.path == "/api/quit") {
      response->contentType = kJson;
      response->body = "{\"quitting\":true}";
      quit_();
      return;
    }
    return NotFound(response);
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response->status = 405;
    response->body = "Method not allowed\n";
    return;
  }
  if (request.path == "/api/list") {
    response->contentType = kJson;
    response->body = list_;
    return;
  }
  if (request.path.compare(0, 5, "/api/") == 0) return ServeEntry(request, response);
  ServeAsset(request.path, response);
}

void PageService::ServeAsset(const std::string& path, HttpResponse* response) const {
  const PageAsset* asset = FindPageAsset(path);
  if (asset == nullptr) return NotFound(response);
  response->contentType = asset->contentType;
  response->body.assign(reinterpret_cast<const char*>(asset->bytes), asset->size);
  if (strcmp(asset->path, "/index.html") == 0) {
    size_t mark = response->body.find(kTokenMark);
    if (mark != std::string::npos) response->body.replace(mark, strlen(kTokenMark), token_);
  }
}

// /api/facts, /api/text and /api/hex of resource `n`.
void PageService::ServeEntry(const HttpRequest& request, HttpResponse* response) const {
  uint32_t number = 0;
  if (!ParseNumber(request.Query("n"), &number) || number >= index_.entries().size()) {
    return NotFound(response);
  }
  const IndexedEntry& entry = index_.entries()[number];
  response->contentType = kJson;
  if (request.path == "/api/facts") {
    if (!FactsJson(index_, number, &response->body)) NotFound(response);
  } else if (request.path == "/api/text") {
    response->body = TextPreviewJson(index_, entry);
  } else if (request.path == "/api/hex") {
    uint32_t page = 0;
    if (!ParseNumber(request.Query("page"), &page)) return NotFound(response);
    response->body = HexPageJson(index_, entry, page);
  } else {
    NotFound(response);
  }
}

}  // namespace morvane
