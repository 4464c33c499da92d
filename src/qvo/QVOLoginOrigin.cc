/*
 * Reads the CGI variables of a request and decides whether the page that sent it is this server.
 * QVORequestOriginFromEnvironment gathers the variables into a QVORequestOrigin. QVOIsSameOrigin
 * turns the sender's URL into an Endpoint with ParseUrl, and this server into another Endpoint
 * with ThisServer. Both paths end in SetAuthority, and the request belongs only when scheme, host
 * and port are equal text.
 */
#include "qvo/QVOLoginOrigin.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Scheme, host and port of a URL, all in lower case.
struct Endpoint {
  std::string scheme;
  std::string host;
  std::string port;
  // Plain text equality: ports compare as strings, so "443" and "0443" differ, and an IPv6 host
  // keeps its brackets on both sides.
  bool operator==(const Endpoint& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
  }
};

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first of a proxy's comma-separated values, without blanks.
std::string FirstListValue(const std::string& list) {
  // Without a comma, find gives npos and substr takes the whole text.
  std::string value = list.substr(0, list.find(','));
  value.erase(0, value.find_first_not_of(" \t"));
  value.erase(value.find_last_not_of(" \t") + 1);
  return value;
}

const char* DefaultPort(const std::string& scheme) { return scheme == "https" ? "443" : "80"; }

// Splits "host", "host:port", "[v6]" or "[v6]:port" into *endpoint's host and port (the
// scheme's default when none is given). False for an empty host, user information, or a
// port that is not digits.
bool SetAuthority(const std::string& authority, Endpoint* endpoint) {
  // User information such as "name@host" is refused outright, so a sender URL carrying it never
  // matches.
  if (authority.find('@') != std::string::npos) return false;
  const size_t bracket = authority.rfind(']');
  const size_t colon = authority.rfind(':');
  // A colon counts as the port separator only after the last "]", so the colons inside a bracketed
  // IPv6 address stay part of the host; "[::1]:8080" gives host "[::1]" and port "8080".
  const bool has_port =
      colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  endpoint->host = Lower(authority.substr(0, has_port ? colon : std::string::npos));
  endpoint->port = has_port ? authority.substr(colon + 1) : DefaultPort(endpoint->scheme);
  // A trailing colon with nothing after it, as in "host:", also falls back to the scheme's default
  // port.
  if (endpoint->port.empty()) endpoint->port = DefaultPort(endpoint->scheme);
  const bool digits = std::all_of(endpoint->port.begin(), endpoint->port.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  return !endpoint->host.empty() && digits;
}

// The endpoint of an http or https URL (an Origin or a Referer).
bool ParseUrl(const std::string& url, Endpoint* endpoint) {
  const size_t separator = url.find("://");
  if (separator == std::string::npos) return false;
  endpoint->scheme = Lower(url.substr(0, separator));
  if (endpoint->scheme != "http" && endpoint->scheme != "https") return false;
  const size_t start = separator + 3;
  const size_t end = url.find_first_of("/?#", start);
  return SetAuthority(url.substr(start, end == std::string::npos ? end : end - start), endpoint);
}

bool ThisServer(const QVORequestOrigin& request, Endpoint* endpoint) {
  const std::string proto = Lower(FirstListValue(request.forwarded_proto));
  // An X-Forwarded-Proto value wins over the HTTPS variable; its first entry is used when a chain
  // of proxies lists several.
  endpoint->scheme = !proto.empty() ? proto : request.https ? "https" : "http";
  const std::string forwarded = FirstListValue(request.forwarded_host);
  if (!forwarded.empty()) return SetAuthority(forwarded, endpoint);
  if (!request.host.empty()) return SetAuthority(request.host, endpoint);
  // Without a forwarded host, Host or SERVER_NAME there is nothing to compare with, and the
  // request does not belong.
  if (request.server_name.empty()) return false;
  return SetAuthority(
      request.server_name + (request.server_port.empty() ? "" : ":" + request.server_port),
      endpoint);
}

}  // namespace

QVORequestOrigin QVORequestOriginFromEnvironment() {
  QVORequestOrigin request;
  request.origin = Env("HTTP_ORIGIN");
  request.referer = Env("HTTP_REFERER");
  request.host = Env("HTTP_HOST");
  request.forwarded_host = Env("HTTP_X_FORWARDED_HOST");
  request.forwarded_proto = Env("HTTP_X_FORWARDED_PROTO");
  request.server_name = Env("SERVER_NAME");
  request.server_port = Env("SERVER_PORT");
  request.https = QVOCameOverHttps();
  return request;
}

bool QVOCameOverHttps() { return strcasecmp(Env("HTTPS").c_str(), "on") == 0; }

bool QVOIsSameOrigin(const QVORequestOrigin& request) {
  // A non-empty Origin is used alone, even when a Referer is present; an Origin of "null" has no
  // "://" and fails in ParseUrl.
  const std::string& sender = !request.origin.empty() ? request.origin : request.referer;
  Endpoint from;
  Endpoint server;
  return ParseUrl(sender, &from) && ThisServer(request, &server) && from == server;
}
