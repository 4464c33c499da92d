#include "qvorefer/ReferDisposition.h"

#include <cctype>
#include <string>

namespace {

constexpr char kImagePrefix[] = "image/";

// The media type of a Content-Type value: before any ";", without blanks, in lower case;
// empty when a byte is not one a media type is made of.
std::string MediaType(const char* content_type) {
  std::string text = content_type;
  text = text.substr(0, text.find(';'));
  const size_t begin = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return "";
  text = text.substr(begin, end - begin + 1);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool allowed = isalnum(byte) || c == '/' || c == '.' || c == '+' || c == '-';
    if (byte >= 0x80 || !allowed) return "";
    c = static_cast<char>(tolower(byte));
  }
  return text;
}

}  // namespace

bool ReferShowsInline(const char* content_type) {
  if (content_type == nullptr) return false;
  const std::string type = MediaType(content_type);
  const size_t prefix = sizeof kImagePrefix - 1;
  if (type.size() <= prefix || type.compare(0, prefix, kImagePrefix) != 0) return false;
  // SVG is a document with scripts, and any XML or HTML flavour may be rendered as one.
  for (const char* document : {"svg", "xml", "html"}) {
    if (type.find(document) != std::string::npos) return false;
  }
  return true;
}
