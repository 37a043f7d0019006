// What the page `v` serves answers: its own files, the list, the facts and
// previews of one resource, and Quit. Requests reach it only through the
// AccessGate.
#ifndef MORVANE_VIEW_PAGE_SERVICE_H_
#define MORVANE_VIEW_PAGE_SERVICE_H_

#include <functional>
#include <string>

#include "format/type_filter.h"
#include "view/archive_index.h"
#include "view/http_server.h"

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
  // request; `firstFilter` is the type filter the page starts with; `quit`
  // ends serving.
  PageService(const ArchiveIndex& index, const std::string& archiveName,
              const TypeFilter& firstFilter, std::string token, std::function<void()> quit);

  // Answers an admitted request; safe from several threads at once.
  void Handle(const HttpRequest& request, HttpResponse* response) const;

 private:
  void ServeAsset(const std::string& path, HttpResponse* response) const;
  void ServeEntry(const HttpRequest& request, HttpResponse* response) const;

  const ArchiveIndex& index_;
  std::string token_;
  std::string list_;  // made once: the archive does not change while served
  std::function<void()> quit_;
};

}  // namespace morvane

#endif  // MORVANE_VIEW_PAGE_SERVICE_H_
