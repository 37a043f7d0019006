// What the page `v` serves answers: its own files, the list, the facts and
// previews of one resource, and Quit. Requests reach it only through the
// AccessGate.
#ifndef MORVANE_VIEW_PAGE_SERVICE_H_
#define MORVANE_VIEW_PAGE_SERVICE_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "format/type_filter.h"
#include "view/archive_index.h"
#include "view/http_server.h"
#include "view/page_extraction.h"
#include "view/payload_search.h"

namespace morvane {

// The policy every response carries: the page runs only its own scripts
// and styles, talks only to its own server, shows no frame of it
// anywhere else.
constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Adds the headers every response carries, refusals included.
void AddSafetyHeaders(HttpResponse* response);

class PageService {
 public:
  // `token` goes into the page, which sends it back with every changing
  // request; `firstFilter` and `firstNames` are the type filter and the
  // name patterns the page starts with; `quit` ends serving.
  PageService(const ArchiveIndex& index, const std::string& archiveName,
              const TypeFilter& firstFilter, const std::vector<std::string>& firstNames,
              std::string token, std::function<void()> quit);

  // Answers an admitted request; safe from several threads at once.
  void Handle(const HttpRequest& request, HttpResponse* response) const;

  // Extractions of the page run through `extraction`, which outlives the
  // serving; without one the page's requests for them are not found.
  void OfferExtraction(PageExtraction* extraction) { extraction_ = extraction; }

 private:
  void ServeAsset(const std::string& path, HttpResponse* response) const;
  void ServeEntry(const HttpRequest& request, HttpResponse* response) const;
  void ServeDownload(const HttpRequest& request, uint32_t number, HttpResponse* response) const;
  void StartSearch(const HttpRequest& request, HttpResponse* response) const;
  void CancelSearch(const HttpRequest& request, HttpResponse* response) const;
  void ServeSearch(const HttpRequest& request, HttpResponse* response) const;
  // The search the query's `id` numbers when it is the latest; else null.
  std::shared_ptr<PayloadSearch> SearchNumbered(const HttpRequest& request) const;

  const ArchiveIndex& index_;
  std::string token_;
  std::string list_;  // made once: the archive does not change while served
  std::function<void()> quit_;
  PageExtraction* extraction_ = nullptr;
  // One search at a time: a new one cancels the one before. Its number
  // tells the page's polls of an old search from those of the new one.
  mutable std::mutex searchLock_;
  mutable std::shared_ptr<PayloadSearch> search_;
  mutable uint32_t searchId_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_VIEW_PAGE_SERVICE_H_
