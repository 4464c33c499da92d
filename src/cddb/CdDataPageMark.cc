/*
 * Turns a CdDataPageMark into one dot-separated text and back. ToText writes nine fields in a
 * fixed order: the "m1" version, first_row, page_size, shown, the query key as 16 hex digits,
 * hits, stamp and the two boundaries. Read splits on "." and checks each field in that same order,
 * so the two must change together. Sort values and IDs travel in lower-case hex, so no "." or "_"
 * from inside a value reaches the text. FromText returns a default mark for any text it does not
 * fully accept.
 */
#include "cddb/CdDataPageMark.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

constexpr char kVersion[] = "m1";
constexpr char kFieldSeparator = '.';
constexpr size_t kFieldCount = 9;
constexpr size_t kMaxIdLength = 12;
// Two boundaries with their longest value and ID in hex, and room for the other fields.
constexpr size_t kMaxTextLength =
    2 * (2 * CdDataPageMark::kMaxValueLength + 2 * kMaxIdLength + 2) + 128;
constexpr char kHexDigits[] = "0123456789abcdef";

// Two lower-case digits per byte, high nibble first: a byte 0x3c gives "3c".
void AppendHex(const std::string& bytes, std::string* out) {
  for (unsigned char c : bytes) {
    *out += kHexDigits[c >> 4];
    *out += kHexDigits[c & 0x0f];
  }
}

int HexValue(char c) {
  // strchr also finds the terminating '\0' of kHexDigits, so without this test a '\0' would read
  // as digit 16; upper-case letters are not in the table and give -1.
  const char* digit = c == '\0' ? nullptr : strchr(kHexDigits, c);
  return digit == nullptr ? -1 : static_cast<int>(digit - kHexDigits);
}

bool FromHex(const std::string& hex, size_t limit, std::string* out) {
  out->clear();
  // limit counts decoded bytes, so at most 2 * limit hex digits pass; an odd count cannot be whole
  // bytes.
  if (hex.size() % 2 != 0 || hex.size() / 2 > limit) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexValue(hex[i]);
    int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
  }
  return true;
}

// "x" for a boundary that is not usable, else "n" (NULL) or "v" and the value in hex, then
// "_" and the ID in hex.
void AppendBoundary(const CdDataPageBoundary& boundary, std::string* out) {
  // A boundary that ReadBoundary would refuse (value over kMaxValueLength, empty ID, ID over
  // kMaxIdLength) is written as unusable instead.
  if (!boundary.usable || boundary.value.size() > CdDataPageMark::kMaxValueLength ||
      boundary.id.empty() || boundary.id.size() > kMaxIdLength) {
    *out += 'x';
    return;
  }
  *out += boundary.is_null ? 'n' : 'v';
  // Example: value "ab" with ID "7" gives "v6162_37"; a NULL value with that ID gives "n_37".
  if (!boundary.is_null) AppendHex(boundary.value, out);
  *out += '_';
  AppendHex(boundary.id, out);
}

bool ReadBoundary(const std::string& text, CdDataPageBoundary* boundary) {
  *boundary = CdDataPageBoundary();
  // "x" reads as a default boundary, with usable false.
  if (text == "x") return true;
  size_t separator = text.find('_');
  // '_' is not a hex digit, so the first one splits value from ID and any later one makes FromHex
  // of the ID fail.
  if (text.size() < 2 || (text[0] != 'n' && text[0] != 'v') || separator == std::string::npos) {
    return false;
  }
  boundary->is_null = text[0] == 'n';
  // A NULL boundary carries no value digits: "n_37" passes, "n00_37" does not; for "v" an empty
  // value, as in "v_37", is allowed.
  if (boundary->is_null && separator != 1) return false;
  if (!FromHex(text.substr(1, separator - 1), CdDataPageMark::kMaxValueLength, &boundary->value) ||
      !FromHex(text.substr(separator + 1), kMaxIdLength, &boundary->id) || boundary->id.empty()) {
    return false;
  }
  boundary->usable = true;
  return true;
}

// A decimal integer from min to max, nothing else.
bool ReadNumber(const std::string& text, int64_t min, int64_t max, int64_t* value) {
  // 20 characters hold the longest int64, "-9223372036854775808"; the digit test refuses "+",
  // spaces and a lone "-".
  if (text.empty() || text.size() > 20) return false;
  size_t digits = text[0] == '-' ? 1 : 0;
  if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  long long number = strtoll(text.c_str(), &end, 10);
  // errno catches a number outside the long long range, and *end checks that the whole text was
  // used.
  if (errno != 0 || *end != '\0' || number < min || number > max) return false;
  *value = number;
  return true;
}

bool ReadKey(const std::string& text, uint64_t* key) {
  // Exactly 16 hex digits, the width ToText writes, most significant first.
  if (text.size() != 16) return false;
  *key = 0;
  for (char c : text) {
    int digit = HexValue(c);
    if (digit < 0) return false;
    *key = *key * 16 + static_cast<uint64_t>(digit);
  }
  return true;
}

int Read(const std::string& text, CdDataPageMark* mark) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Every separator starts a new field and empty fields are kept, so a trailing "." makes ten
  // fields and the text is refused.
  for (;;) {
    size_t end = text.find(kFieldSeparator, start);
    fields.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (fields.size() != kFieldCount || fields[0] != kVersion) return kCdDBErrArgument;
  int64_t first_row = 0;
  int64_t page_size = 0;
  int64_t shown = 0;
  constexpr int64_t kMaxInt = 2147483647;
  constexpr int64_t kMaxCount = 9223372036854775807LL;
  // The order matters: page_size is read before shown, which uses it as its upper bound, and ||
  // stops at the first failing field.
  if (!ReadNumber(fields[1], 0, kMaxInt, &first_row) ||
      !ReadNumber(fields[2], 0, kMaxInt, &page_size) ||
      !ReadNumber(fields[3], 0, page_size, &shown) || !ReadKey(fields[4], &mark->query_key) ||
      !ReadNumber(fields[5], -1, kMaxCount, &mark->hits) ||
      !ReadNumber(fields[6], -1, kMaxCount, &mark->stamp) ||
      !ReadBoundary(fields[7], &mark->first) || !ReadBoundary(fields[8], &mark->last)) {
    return kCdDBErrArgument;
  }
  mark->first_row = static_cast<int>(first_row);
  mark->page_size = static_cast<int>(page_size);
  mark->shown = static_cast<int>(shown);
  return kCdDBOk;
}

}  // namespace

std::string CdDataPageMark::ToText() const {
  std::string text = kVersion;
  for (int64_t number : {int64_t{first_row}, int64_t{page_size}, int64_t{shown}}) {
    text += kFieldSeparator + std::to_string(number);
  }
  text += kFieldSeparator;
  // Sixteen nibbles from the top, so leading zeros are kept: key 0x1f gives "000000000000001f".
  for (int shift = 60; shift >= 0; shift -= 4) text += kHexDigits[(query_key >> shift) & 0x0f];
  text += kFieldSeparator + std::to_string(hits) + kFieldSeparator + std::to_string(stamp);
  text += kFieldSeparator;
  AppendBoundary(first, &text);
  text += kFieldSeparator;
  AppendBoundary(last, &text);
  return text;
}

int CdDataPageMark::FromText(const char* text, CdDataPageMark* mark) {
  if (mark == nullptr) return kCdDBErrArgument;
  *mark = CdDataPageMark();
  // The length cap bounds the work before the text is split.
  if (text == nullptr || strlen(text) > kMaxTextLength) return kCdDBErrArgument;
  int rc = CdDBGuarded([&] { return Read(text, mark); });
  // Read writes query_key, hits, stamp and the boundaries straight into *mark, so a later failing
  // field would leave them half set; this reset undoes that.
  if (rc != 0) *mark = CdDataPageMark();
  return rc;
}
