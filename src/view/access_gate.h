// Who may use the page `v` serves. The server is a door into the user's
// machine for whatever else runs there, a web page in the same browser
// included, so every request must show the run's random token: in the
// query of the address the program printed (traded at once for a cookie,
// so that the token leaves the address bar), as that cookie, or in a
// header. The Host header must name the loopback address and the port
// served, so that a name of another site rebound to 127.0.0.1 reaches
// nothing; a request that changes anything must be a POST with the token
// in its header and the page's own Origin, which a page elsewhere cannot
// send.
#ifndef MORVANE_VIEW_ACCESS_GATE_H_
#define MORVANE_VIEW_ACCESS_GATE_H_

#include <string>

#include "view/http_server.h"

namespace morvane {

// The header that carries the token of a changing request.
constexpr char kTokenHeader[] = "x-morvane-token";

class AccessGate {
 public:
  AccessGate(std::string token, int port);

  // True when `request` may go on to the page. Otherwise `response` is
  // the answer: 403 with no data of the archive, or, for a GET with the
  // right token in its query, a redirect to the same path without it that
  // sets the cookie.
  bool Admit(const HttpRequest& request, HttpResponse* response) const;

  // Whether the request asks to change something (anything but GET and
  // HEAD); those are admitted only with the token header and our Origin.
  static bool Changes(const HttpRequest& request);

  // The cookie's name: one per port, since browsers keep cookies by host
  // alone and two runs must not take each other's.
  const std::string& cookieName() const { return cookieName_; }

 private:
  bool HostIsOurs(const HttpRequest& request) const;
  bool OriginIsOurs(const HttpRequest& request) const;
  bool CarriesToken(const std::string* value) const;
  bool CookieCarriesToken(const HttpRequest& request) const;

  std::string token_;
  std::string port_;
  std::string cookieName_;
};

// Compares two texts in a time that depends on their lengths alone, so
// that the time of a refusal tells nothing of the token.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace morvane

#endif  // MORVANE_VIEW_ACCESS_GATE_H_
