/*
 * Implements NUString's assignment, cutting, appending and formatting over a std::string, with
 * UTF-8 aware cuts. Every assignment, including AssignCut, AssignCutChars and Format, ends in
 * AssignN, which applies the fixed capacity and turns a failed allocation into -2.
 * BackToCharBoundary, shared by AssignCut and CopyTo, keeps a byte cut from splitting a multi-byte
 * sequence.
 */
#include "nu/NUString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "nu/NUStatus.h"

namespace {

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Moves `length` back so that text[0..length) does not end inside a UTF-8 sequence.
size_t BackToCharBoundary(const char* text, size_t length, size_t available) {
  // A length at or past the end needs no boundary check and is clamped to the bytes available.
  if (length >= available) return available;
  size_t start = length;
  while (start > 0 && IsContinuationByte(static_cast<unsigned char>(text[start]))) --start;
  if (start < length) {
    // The sequence beginning at `start` is cut unless it ends exactly at `length`.
    size_t sequence = NUUtf8SequenceLength(static_cast<unsigned char>(text[start]));
    if (start + sequence > length) return start;
  }
  return length;
}

}  // namespace

int NUUtf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;  // ASCII, or a stray continuation byte
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  // Lead bytes F8 to FD count as five- and six-byte sequences; FE and FF fall through to 1.
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 1;
}

int NUString::AssignN(const char* text, size_t n) {
  size_t length = text == nullptr ? 0 : strnlen(text, n);
  if (fixed_capacity_ > 0) {
    // strnlen caps length at n, so a length reaching capacity c means at least c bytes come before
    // any zero, and the assignment is refused whole. Capacity 8: "abcdefghij" with n 10 gives -30,
    // with n 5 stores "abcde".
    if (length >= fixed_capacity_ && n >= fixed_capacity_) return kNUErrTooLong;
    if (length > fixed_capacity_ - 1) length = fixed_capacity_ - 1;
  }
  try {
    text_.assign(text == nullptr ? "" : text, length);
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return kNUOk;
}

int NUString::Assign(const char* text) { return AssignN(text, text == nullptr ? 0 : strlen(text)); }

int NUString::AssignCut(const char* text, size_t byte_limit, const char* suffix) {
  size_t length = text == nullptr ? 0 : strlen(text);
  if (length <= byte_limit) return AssignN(text, length);
  size_t suffix_length = suffix == nullptr ? 0 : strlen(suffix);
  // The suffix counts against the limit: limit 10 with suffix "..." keeps at most 7 text bytes,
  // then steps back to a UTF-8 boundary; a suffix as long as the limit keeps none.
  size_t keep = byte_limit > suffix_length ? byte_limit - suffix_length : 0;
  keep = BackToCharBoundary(text, keep, length);
  std::string cut(text, keep);
  if (suffix != nullptr) cut += suffix;
  return AssignN(cut.c_str(), cut.size());
}

int NUString::AssignCutChars(const char* text, int char_limit, const char* suffix,
                             bool count_wide_as_one) {
  // The suffix's bytes are taken from the character budget; a budget of zero or less stores an
  // empty text even when the whole text would fit.
  int suffix_length = suffix == nullptr ? 0 : static_cast<int>(strlen(suffix));
  int allowed = char_limit - suffix_length;
  if (allowed <= 0) return AssignN("", 0);
  size_t length = text == nullptr ? 0 : strlen(text);
  size_t position = 0;
  int counted = 0;
  while (position < length) {
    size_t sequence = NUUtf8SequenceLength(static_cast<unsigned char>(text[position]));
    if (position + sequence > length) break;  // a cut-off sequence is not counted
    // Example: limit 5, suffix "..", allowed 3, wide counting on: "ab" counts 2, a four-byte
    // character would make 4 > 3, so "ab.." is stored.
    int weight = (!count_wide_as_one && sequence >= 4) ? 2 : 1;
    if (counted + weight > allowed) {
      std::string cut(text, position);
      if (suffix != nullptr) cut += suffix;
      return AssignN(cut.c_str(), cut.size());
    }
    counted += weight;
    position += sequence;
  }
  return AssignN(text, length);
}

int NUString::Compare(const char* text) const {
  int result = strcmp(text_.c_str(), text == nullptr ? "" : text);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int NUString::Append(const char* text) {
  if (text == nullptr) return kNUOk;
  return AppendN(text, strlen(text));
}

int NUString::AppendN(const char* bytes, size_t n) {
  if (bytes == nullptr || n == 0) return kNUOk;
  try {
    text_.append(bytes, n);
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  return kNUOk;
}

int NUString::Format(const char* format, ...) {
  // Clearing first means any failure below leaves the string empty.
  Clear();
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A null buffer makes vsnprintf return the length needed; a copy of the list is used because
  // args is read again for the real formatting.
  int needed = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  int rc = kNUOk;
  // A negative count is a format or encoding error, reported as -2 like memory exhaustion.
  if (needed < 0) {
    rc = kNUErrNoMemory;
  } else {
    try {
      // One byte more for the terminating zero vsnprintf writes; the resize drops it again.
      std::string formatted(static_cast<size_t>(needed) + 1, '\0');
      vsnprintf(formatted.data(), formatted.size(), format, args);
      formatted.resize(static_cast<size_t>(needed));
      rc = AssignN(formatted.c_str(), formatted.size());
    } catch (const std::bad_alloc&) {
      rc = kNUErrNoMemory;
    }
  }
  va_end(args);
  return rc;
}

void NUString::TrimRight() {
  size_t end = text_.find_last_not_of(" \t\r\n");
  text_.resize(end == std::string::npos ? 0 : end + 1);
}

void NUString::KeepTail(int columns) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  size_t start = text_.size();
  int used = 0;
  // Walks whole characters back from the end; each one is kept only while the columns used still
  // fit.
  while (start > 0) {
    size_t lead = start - 1;
    while (lead > 0 && IsContinuationByte(bytes[lead])) --lead;
    int width = 1;
    if (bytes[lead] >= 0x80) {
      // Half-width katakana, U+FF61..U+FF9F (EF BD A1 .. EF BE 9F), take one column.
      bool half_width = start - lead == 3 && bytes[lead] == 0xEF &&
                        ((bytes[lead + 1] == 0xBD && bytes[lead + 2] >= 0xA1) ||
                         (bytes[lead + 1] == 0xBE && bytes[lead + 2] <= 0x9F));
      // Any other non-ASCII character takes two columns. Example: columns 3 on "aあb": b uses 1, あ
      // brings 3, a would make 4, so "あb" remains.
      width = half_width ? 1 : 2;
    }
    if (used + width > columns) break;
    used += width;
    start = lead;
  }
  text_.erase(0, start);
}

void NUString::ReplaceChar(char from, char to) {
  for (char& c : text_) {
    if (c == from) c = to;
  }
}

void NUString::CopyTo(char* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  // size - 1 leaves room for the zero; the boundary step keeps the buffer from ending in half a
  // UTF-8 sequence.
  size_t length = BackToCharBoundary(text_.c_str(), size - 1, text_.size());
  memcpy(buffer, text_.data(), length);
  buffer[length] = '\0';
}

bool NUStartsWith(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}
