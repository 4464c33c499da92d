/*
 * Reads cookies from HTTP_COOKIE on each call. GetCookieValues collects every URL-decoded value of
 * one name, and GetCookie keeps only the first of them in an NUString.
 */
#include "qvoappcgi/GetCookie.h"

#include <cstdlib>
#include <new>
#include <string_view>

#include "qvoappcgi/QVOAppCgiStatus.h"
#include "qvoappcgi/RequestText.h"

int GetCookieValues(const char* name, std::vector<std::string>* values) {
  values->clear();
  const char* header = getenv("HTTP_COOKIE");
  if (header == nullptr || name == nullptr) return 0;
  try {
    // Both the key and the header gain a leading space, so the first cookie matches like one after
    // "; ", and a trailing ';' ends the last piece. Example: header "a=1; b=2" with name "b"
    // splits into " a=1" and " b=2"; " b" matches and gives "2".
    std::string key = std::string(" ") + name;
    std::string text = std::string(" ") + header + ";";
    // Returns early when the key text appears nowhere in the header, before any splitting.
    if (text.find(key) == std::string::npos) return 0;
    std::string_view rest(text);
    while (!rest.empty()) {
      size_t semicolon = rest.find(';');
      std::string_view piece = rest.substr(0, semicolon);
      rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon + 1);
      size_t equals = piece.find('=');
      if (equals != std::string_view::npos && piece.substr(0, equals) == key) {
        values->push_back(UrlDecode(piece.substr(equals + 1)));
      }
    }
  } catch (const std::bad_alloc&) {
    values->clear();
    return kCgiErrNoMemory;
  }
  return static_cast<int>(values->size());
}

int GetCookie(const char* name, NUString* value) {
  value->Clear();
  std::vector<std::string> values;
  int rc = GetCookieValues(name, &values);
  if (rc < 1) return rc;
  rc = value->Assign(values.front().c_str());
  if (rc != 0) return kCgiErrNoMemory;
  // A cookie that is present with an empty value gives 0, like an absent one.
  return value->IsEmpty() ? 0 : 1;
}
