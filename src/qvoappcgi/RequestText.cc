/*
 * Implements the text steps shared by request decoding: percent-decoding, detection of a multipart
 * content type, and trimming of values that are blank or padded.
 */
#include "qvoappcgi/RequestText.h"

#include <cstring>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        c = static_cast<char>(high * 16 + low);
        // This skips both hex digits; the loop's ++i then moves past them.
        i += 2;
      }
    }
    // A decoded "%00" or a literal zero byte stops the copy, so "a%00b" decodes to "a".
    if (c == '\0') break;
    out.push_back(c);
  }
  return out;
}

bool IsMultipartContentType(const char* type) {
  // The comparison is case-sensitive and needs the ";", so a bare "multipart/form-data" is not
  // treated as multipart.
  return type != nullptr && strncmp(type, "multipart/form-data;", 20) == 0;
}

void CleanRequestValue(std::string* value) {
  size_t end = value->find_last_not_of("\n\r ");
  // When nothing but these characters is present, npos makes the value empty.
  value->resize(end == std::string::npos ? 0 : end + 1);
  size_t i = 0;
  while (i < value->size()) {
    char c = (*value)[i];
    if (c == ' ' || c == '\n' || c == '\r') {
      ++i;
    } else if (value->compare(i, 3, "\xE3\x80\x80") == 0) {
      i += 3;
    } else {
      // Any other byte keeps the value as trimmed, leading blanks included. For example, " a"
      // stays " a", while " \xE3\x80\x80\n" becomes empty.
      return;
    }
  }
  value->clear();
}
