/*
 * Reads the request's "fp" value. A GET request reads QUERY_STRING raw through ReferQueryValue,
 * which splits pairs at "&" and "=", decodes each name and decodes the chosen value piece by piece
 * around "%00". Other methods take the application's decoded parameter.
 */
#include "qvorefer/ReferRequestPath.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "qvoappcgi/RequestText.h"

namespace {

constexpr std::string_view kEncodedNul = "%00";

// UrlDecode stops at a NUL: the pieces between encoded NULs are decoded one by one and joined
// by NUL bytes.
std::string DecodeKeepingNul(std::string_view text) {
  std::string decoded;
  for (;;) {
    const size_t nul = text.find(kEncodedNul);
    // Example: "a%00b" gives UrlDecode("a"), then a NUL byte, then UrlDecode("b").
    decoded += UrlDecode(text.substr(0, nul));
    if (nul == std::string_view::npos) return decoded;
    decoded += '\0';
    text.remove_prefix(nul + kEncodedNul.size());
  }
}

}  // namespace

std::string ReferQueryValue(const std::string& query, const std::string& name) {
  std::string_view rest = query;
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const size_t equals = pair.find('=');
    // A pair without "=" is skipped. The name is decoded as well, so an encoded spelling of "fp"
    // also matches.
    if (equals != std::string_view::npos && UrlDecode(pair.substr(0, equals)) == name) {
      return DecodeKeepingNul(pair.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return "";
}

std::string ReferRequestPath(const QVOAppCgi& app) {
  const char* method = getenv("REQUEST_METHOD");
  const char* query = getenv("QUERY_STRING");
  if (method != nullptr && strcmp(method, "GET") == 0 && query != nullptr) {
    return ReferQueryValue(query, "fp");
  }
  const char* value = app.GetParam("fp");
  return value != nullptr ? value : "";
}
