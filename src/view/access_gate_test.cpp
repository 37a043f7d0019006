/*
 * Feeds AccessGate::Admit a table of hand-made requests and checks which get through and what the
 * refused ones are told. Request() builds each one, and a Case pairs it with the status it must
 * get. The other tests take what the table leaves out: the right token in the query, which is
 * answered with a redirect, and SameSecret, called directly. Token and port are fixed, so that
 * cookie name, Host and Origin can be written out as plain text.
 */
#include "view/access_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

const std::string kToken = "00112233445566778899aabbccddeeff";
// The 8123 in the cookie names, hosts and origins below is this port written out, so they have to
// change together.
constexpr int kPort = 8123;

struct Case {
  const char* why;
  HttpRequest request;
  int status;  // 0: admitted
};

HttpRequest Request(const char* method, const char* path,
                    std::vector<std::pair<std::string, std::string>> headers,
                    std::vector<std::pair<std::string, std::string>> query = {}) {
  HttpRequest request;
  request.method = method;
  request.path = path;
  for (auto& header : headers) request.headers.emplace(header);
  for (auto& parameter : query) request.query.emplace(parameter);
  return request;
}

TEST(AccessGateTest, AdmitsOnlyTheTokenFromOurHostAndOrigin) {
  const std::string host = "127.0.0.1:8123";
  const std::string cookie = "morvane-8123=" + kToken;
  const std::string origin = "http://" + host;
  const Case cases[] = {
      {"the cookie", Request("GET", "/api/list", {{"host", host}, {"cookie", cookie}}), 0},
      {"the cookie among others",
       Request("GET", "/", {{"host", "localhost:8123"}, {"cookie", "a=1; " + cookie + "; b=2"}}),
       0},
      {"the token header", Request("GET", "/", {{"host", host}, {"x-morvane-token", kToken}}), 0},
      {"the user's own navigation",
       Request("GET", "/", {{"host", host}, {"cookie", cookie}, {"sec-fetch-site", "none"}}), 0},
      {"a POST with token and Origin",
       Request("POST", "/api/quit",
               {{"host", host}, {"x-morvane-token", kToken}, {"origin", origin}}),
       0},
      {"nothing", Request("GET", "/", {{"host", host}}), 403},
      {"another run's cookie",
       Request("GET", "/", {{"host", host}, {"cookie", "morvane-8124=" + kToken}}), 403},
      {"a cookie one character longer",
       Request("GET", "/", {{"host", host}, {"cookie", cookie + "0"}}), 403},
      {"a cookie whose name ends ours",
       Request("GET", "/", {{"host", host}, {"cookie", "xmorvane-8123=" + kToken}}), 403},
      {"a wrong token", Request("GET", "/", {{"host", host}}, {{"token", kToken.substr(1)}}), 403},
      {"no Host", Request("GET", "/", {{"cookie", cookie}}), 403},
      {"a rebound name", Request("GET", "/", {{"host", "evil.example:8123"}, {"cookie", cookie}}),
       403},
      {"another port", Request("GET", "/", {{"host", "127.0.0.1:8124"}, {"cookie", cookie}}), 403},
      {"no port", Request("GET", "/", {{"host", "127.0.0.1"}, {"cookie", cookie}}), 403},
      {"a page of the same site",
       Request("GET", "/", {{"host", host}, {"cookie", cookie}, {"sec-fetch-site", "same-site"}}),
       403},
      {"a reading request of another origin",
       Request("GET", "/api/list",
               {{"host", host}, {"cookie", cookie}, {"origin", "http://127.0.0.1:9000"}}),
       403},
      {"a POST of another origin",
       Request("POST", "/api/quit",
               {{"host", host}, {"x-morvane-token", kToken}, {"origin", "http://evil.example"}}),
       403},
      {"a POST of our origin under the other host name",
       Request("POST", "/api/quit",
               {{"host", host}, {"x-morvane-token", kToken}, {"origin", "http://localhost:8123"}}),
       403},
      {"a POST without Origin",
       Request("POST", "/api/quit", {{"host", host}, {"x-morvane-token", kToken}}), 403},
      {"a POST with the cookie alone",
       Request("POST", "/api/quit", {{"host", host}, {"cookie", cookie}, {"origin", origin}}), 403},
      {"a PUT with everything",
       Request("PUT", "/api/quit",
               {{"host", host}, {"x-morvane-token", kToken}, {"origin", origin}}),
       403},
  };
  AccessGate gate(kToken, kPort);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh response for each case, so that status and text cannot be left over from the one
    // before.
    HttpResponse response;
    bool admitted = gate.Admit(c.request, &response);
    EXPECT_EQ(admitted, c.status == 0);
    if (!admitted) {
      EXPECT_EQ(response.status, c.status);
      // Each refusal reads the same, so the answer does not tell which check failed.
      EXPECT_EQ(response.body, "Forbidden\n");
    }
  }
}

// Admit returns false here although the token is right: the caller has to send the redirect, and
// the browser comes back with the cookie. Status 303 makes that next request a GET, and Location
// is the bare path, so the token is gone from it.
TEST(AccessGateTest, TradesTheTokenOfTheAddressForACookie) {
  AccessGate gate(kToken, kPort);
  HttpResponse response;
  EXPECT_FALSE(gate.Admit(Request("GET", "/", {{"host", "127.0.0.1:8123"}}, {{"token", kToken}}),
                          &response));
  EXPECT_EQ(response.status, 303);
  EXPECT_TRUE(response.body.empty());
  // An ASSERT, since the lines below index both headers and must not run with fewer; their order
  // is checked too.
  ASSERT_EQ(response.headers.size(), 2u);
  EXPECT_EQ(response.headers[0], std::make_pair(std::string("Location"), std::string("/")));
  EXPECT_EQ(response.headers[1].first, "Set-Cookie");
  // HttpOnly keeps the cookie from scripts in the page, and SameSite=Strict keeps browsers from
  // sending it with requests that other sites start.
  EXPECT_EQ(response.headers[1].second,
            "morvane-8123=" + kToken + "; HttpOnly; SameSite=Strict; Path=/");
  // Not for a changing request, which the address never makes.
  HttpResponse refused;
  EXPECT_FALSE(gate.Admit(
      Request("POST", "/api/quit", {{"host", "127.0.0.1:8123"}}, {{"token", kToken}}), &refused));
  EXPECT_EQ(refused.status, 403);
}

TEST(AccessGateTest, SameSecretComparesWholeTexts) {
  EXPECT_TRUE(SameSecret("abc", "abc"));
  EXPECT_FALSE(SameSecret("abc", "abd"));
  EXPECT_FALSE(SameSecret("abc", "ab"));
  EXPECT_FALSE(SameSecret("", "a"));
  // The length is passed because a plain literal would end at the NUL and leave just "a". The next
  // pair differs only behind the NUL, which a comparison in the manner of strcmp would miss.
  EXPECT_TRUE(SameSecret(std::string("a\0b", 3), std::string("a\0b", 3)));
  EXPECT_FALSE(SameSecret(std::string("a\0b", 3), std::string("a\0c", 3)));
}

}  // namespace
}  // namespace morvane
