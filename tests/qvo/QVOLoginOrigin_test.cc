#include "qvo/QVOLoginOrigin.h"

#include <gtest/gtest.h>

namespace {

TEST(QVOLoginOriginTest, SenderMustBeThisServer) {
  struct Case {
    const char* label;
    QVORequestOrigin request;
    bool expected;
  };
  auto direct = [](const char* origin, const char* referer) {
    QVORequestOrigin request;
    request.origin = origin;
    request.referer = referer;
    request.host = "qvo.example:8080";
    return request;
  };
  auto with = [](QVORequestOrigin request, auto change) {
    change(&request);
    return request;
  };
  const Case cases[] = {
      {"own origin", direct("http://qvo.example:8080", ""), true},
      {"own origin, other case", direct("HTTP://QVO.Example:8080", ""), true},
      {"foreign origin", direct("http://evil.example:8080", "http://qvo.example:8080/"), false},
      {"other port", direct("http://qvo.example:8081", ""), false},
      {"https to a plain server", direct("https://qvo.example:8080", ""), false},
      {"null origin, own referer", direct("null", "http://qvo.example:8080/qvo.exe"), false},
      {"host as a prefix", direct("http://qvo.example:8080.evil.example", ""), false},
      {"user information", direct("http://qvo.example:8080@evil.example", ""), false},
      {"no origin, own referer", direct("", "http://qvo.example:8080/qvo.exe?x=1"), true},
      {"no origin, foreign referer", direct("", "http://evil.example/qvo.exe"), false},
      {"no origin, referer of another scheme", direct("", "ftp://qvo.example:8080/"), false},
      {"neither", direct("", ""), false},
      {"default port written out",
       with(direct("http://qvo.example:80", ""),
            [](QVORequestOrigin* r) { r->host = "qvo.example"; }),
       true},
      {"https default port",
       with(direct("https://qvo.example", ""),
            [](QVORequestOrigin* r) {
              r->host = "qvo.example";
              r->https = true;
            }),
       true},
      {"IPv6 host",
       with(direct("http://[::1]:8080", ""), [](QVORequestOrigin* r) { r->host = "[::1]:8080"; }),
       true},
      {"behind a TLS proxy",
       with(direct("https://www.example", ""),
            [](QVORequestOrigin* r) {
              r->host = "backend:8080";
              r->forwarded_host = "www.example, backend:8080";
              r->forwarded_proto = "https";
            }),
       true},
      {"proxy keeping the host",
       with(direct("https://qvo.example:8080", ""),
            [](QVORequestOrigin* r) { r->forwarded_proto = "https"; }),
       true},
      {"no host header, server name",
       with(direct("http://qvo.example:8080", ""),
            [](QVORequestOrigin* r) {
              r->host = "";
              r->server_name = "qvo.example";
              r->server_port = "8080";
            }),
       true},
      {"no host at all",
       with(direct("http://qvo.example:8080", ""), [](QVORequestOrigin* r) { r->host = ""; }),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVOIsSameOrigin(c.request), c.expected) << c.label;
  }
}

}  // namespace
