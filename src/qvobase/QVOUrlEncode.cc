/*
 * Percent-encodes a byte string, keeping unreserved characters and writing every other byte as
 * "%XX". Example: "a b/" gives "a%20b%2F".
 */
#include "qvobase/QVOUrlEncode.h"

std::string QVOUrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += c;
      continue;
    }
    // The unsigned cast lets bytes above 0x7F index kHex; 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 15];
  }
  return encoded;
}
