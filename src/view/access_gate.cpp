/*
 * Decides whether a request to the local page server may go on, and otherwise fills in the whole
 * answer itself. Admit runs the checks in a fixed order: the Host, then where the request came
 * from, then the proof that it knows the token. A changing request needs the token in a header,
 * while a reading one may also show it in a cookie. That cookie is set when the page is first
 * opened with the token in its query.
 */
#include "view/access_gate.h"

#include <utility>

namespace morvane {

namespace {

void Refuse(HttpResponse* response) {
  response->status = 403;
  response->contentType = "text/plain; charset=utf-8";
  response->body = "Forbidden\n";
}

}  // namespace

bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Differences are gathered over the full length instead of returning at the first one, so the
    // time taken does not tell how many leading characters match.
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// Browsers share cookies between the ports of one host, so the port in the name keeps two servers'
// cookies apart.
AccessGate::AccessGate(std::string token, int port)
    : token_(std::move(token)),
      port_(std::to_string(port)),
      cookieName_("morvane-" + std::to_string(port)) {}

bool AccessGate::Changes(const HttpRequest& request) {
  return request.method != "GET" && request.method != "HEAD";
}

bool AccessGate::HostIsOurs(const HttpRequest& request) const {
  const std::string* host = request.Header("host");
  return host != nullptr && (*host == "127.0.0.1:" + port_ || *host == "localhost:" + port_);
}

bool AccessGate::OriginIsOurs(const HttpRequest& request) const {
  const std::string* origin = request.Header("origin");
  const std::string* host = request.Header("host");
  return origin != nullptr && host != nullptr && *origin == "http://" + *host;
}

bool AccessGate::CarriesToken(const std::string* value) const {
  return value != nullptr && SameSecret(*value, token_);
}

bool AccessGate::CookieCarriesToken(const HttpRequest& request) const {
  const std::string* cookies = request.Header("cookie");
  if (cookies == nullptr) return false;
  // "a=1; b=2": each pair apart, the name compared whole.
  const std::string wanted = cookieName_ + "=";
  size_t at = 0;
  while (at < cookies->size()) {
    size_t end = cookies->find(';', at);
    if (end == std::string::npos) end = cookies->size();
    size_t begin = cookies->find_first_not_of(' ', at);
    // The first test also drops blank pairs, where `begin` is past `end` or npos. `wanted` holds
    // no ';', so a match ends within the pair and the length below cannot wrap.
    if (begin < end && cookies->compare(begin, wanted.size(), wanted) == 0) {
      std::string value = cookies->substr(begin + wanted.size(), end - begin - wanted.size());
      if (SameSecret(value, token_)) return true;
    }
    at = end + 1;
  }
  return false;
}

bool AccessGate::Admit(const HttpRequest& request, HttpResponse* response) const {
  if (!HostIsOurs(request)) {
    Refuse(response);
    return false;
  }
  // A request a page of another origin started (fetch, form, link) says
  // so in the header browsers add; the user's own navigation says "none".
  const std::string* site = request.Header("sec-fetch-site");
  if (site != nullptr && *site != "same-origin" && *site != "none") {
    Refuse(response);
    return false;
  }
  if (Changes(request)) {
    // The cookie is not enough here, since browsers attach it by themselves.
    if (request.method == "POST" && CarriesToken(request.Header(kTokenHeader)) &&
        OriginIsOurs(request)) {
      return true;
    }
    Refuse(response);
    return false;
  }
  // Another Origin on a reading request is a page elsewhere asking.
  if (request.Header("origin") != nullptr && !OriginIsOurs(request)) {
    Refuse(response);
    return false;
  }
  if (CarriesToken(request.Query("token"))) {
    response->status = 303;
    // The page itself, whatever the path was: the token opens the page.
    response->headers.emplace_back("Location", "/");
    response->headers.emplace_back(
        "Set-Cookie", cookieName_ + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/");
    response->body.clear();
    // False although nothing was refused: the redirect is the answer, and the browser comes back
    // with the cookie.
    return false;
  }
  if (CookieCarriesToken(request) || CarriesToken(request.Header(kTokenHeader))) return true;
  Refuse(response);
  return false;
}

}  // namespace morvane
