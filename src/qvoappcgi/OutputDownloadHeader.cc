/*
 * Builds the header block of a file download and the text cleaning it relies on.
 * WriteDownloadHeader writes the frame and sniff lines, a Content-Type line whose line feed comes
 * from the charset branch, an optional Content-Disposition line, and the closing empty line,
 * stopping at the first non-zero Output result. The file name passes through ShortenDownloadName,
 * CleanFileName and then EncodeFileName, which picks an encoding by the browser tests.
 * OutputDownloadHeader wraps the writer so that an allocation failure becomes kOutErrNoMemory.
 */
#include "qvoappcgi/OutputDownloadHeader.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "nu/NUCp932.h"
#include "nu/NUOutput.h"
#include "nu/NUString.h"
#include "qvoappcgi/BrowserTest.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

constexpr size_t kMaxTypeLength = 1023;
constexpr size_t kLongName = 150;
constexpr size_t kShortName = 149;

constexpr char kAttachmentFormat[] = "Content-Disposition: attachment; filename=\"%s\"\n";
constexpr char kInlineFormat[] = "Content-Disposition: filename=\"%s\"\n";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at text[at] (two bytes or more), or 0.
size_t ValidSequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These narrowed second-byte ranges refuse overlong three-byte forms (E0) and UTF-16
    // surrogates (ED).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Likewise F0 refuses overlong four-byte forms and F4 refuses code points above U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before any byte past the lead is read, so a sequence cut off by the end of the text
  // yields 0.
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

// The name with every byte of its base (up to the last ".") that is not an ASCII letter,
// digit or space written as "%" and two upper-case hex digits.
std::string PercentEncodeBase(const std::string& name) {
  // Only the part before the last dot is encoded, so "a b+c.txt" becomes "a b%2Bc.txt"; a name
  // without a dot is encoded whole, and UTF-8 bytes C3 A9 become "%C3%A9".
  size_t dot = name.rfind('.');
  size_t base_end = dot == std::string::npos ? name.size() : dot;
  std::string out;
  for (size_t i = 0; i < base_end; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  out.append(name, base_end, std::string::npos);
  return out;
}

// The UTF-8 name in Shift_JIS (CP932); a character without a Shift_JIS form becomes "?".
std::string ToShiftJis(const std::string& name) {
  std::string out;
  return NUUtf8ToCp932(name, "?", &out) ? out : name;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(value >> 18) & 63]);
    out.push_back(kAlphabet[(value >> 12) & 63]);
    out.push_back(kAlphabet[(value >> 6) & 63]);
    out.push_back(kAlphabet[value & 63]);
  }
  // One or two leftover bytes are padded: "ab" packs to 0x616200 and gives "YWI=", while a single
  // byte gives two characters and "==".
  size_t left = bytes.size() - i;
  if (left > 0) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(value >> 18) & 63]);
    out.push_back(kAlphabet[(value >> 12) & 63]);
    out.push_back(left == 2 ? kAlphabet[(value >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string EncodeFileName(const std::string& name, bool shift_jis) {
  // This test already takes MSIE 8 and later and every MSIE without `shift_jis`, so the Shift_JIS
  // branch below only sees older MSIE with `shift_jis` set.
  if (IsMsieAtLeast(8) || (IsMsie() && !shift_jis)) return PercentEncodeBase(name);
  if (IsMsie()) return ToShiftJis(name);
  if (IsSafari() || IsOpera()) return name;
  return "=?UTF-8?B?" + Base64(name) + "?=";
}

int WriteDownloadHeader(const char* content_type, const char* file_name, bool attachment,
                        bool shift_jis, const char* charset) {
  std::string type = "application/octet-stream";
  if (content_type != nullptr && *content_type != '\0') {
    // The byte cut may split a UTF-8 sequence; cleaning then drops the partial sequence as
    // invalid.
    type = CleanHeaderText(std::string_view(content_type).substr(0, kMaxTypeLength));
  }
  int rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  // No line feed here: each branch below ends the Content-Type line, with or without a charset
  // parameter.
  rc = Output("Content-Type: %s", type.c_str());
  if (rc != 0) return rc;
  if (charset != nullptr) {
    rc = Output("; charset=%s\n", charset);
  } else if (IsMsie() && !IsMsieAtLeast(8) && type.compare(0, 5, "text/") != 0 && shift_jis) {
    rc = Output("; charset=Shift_JIS\n");
  } else {
    rc = Output("\n");
  }
  if (rc != 0) return rc;
  // The limit counts raw bytes before cleaning, and cleaning only drops or replaces bytes, so the
  // name stays within it; a name that cleans to nothing writes no disposition line.
  std::string name = CleanFileName(ShortenDownloadName(file_name == nullptr ? "" : file_name));
  if (!name.empty()) {
    bool as_attachment = attachment || strcasecmp(type.c_str(), "message/rfc822") == 0;
    rc = Output(as_attachment ? kAttachmentFormat : kInlineFormat,
                EncodeFileName(name, shift_jis).c_str());
    if (rc != 0) return rc;
  }
  return Output("\n");
}

}  // namespace

std::string CleanHeaderText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // An invalid lead is dropped alone and the scan resumes at the next byte, so stray
    // continuation bytes are dropped one by one.
    if (c >= 0x80) {
      size_t length = ValidSequenceLength(text, i);
      if (length == 0) {
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '\t') {
      out.push_back(' ');
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c != '\r' && c != '\n') {
      out.push_back('?');
    }
    ++i;
  }
  return out;
}

std::string CleanFileName(std::string_view name) {
  std::string out = CleanHeaderText(name);
  for (char& c : out) {
    if (c == '"') c = '_';
  }
  return out;
}

std::string ShortenDownloadName(std::string_view name) {
  std::string text(name);
  if (text.size() <= kLongName) return text;
  NUString cut;
  size_t dot = text.rfind('.');
  size_t extension = dot == std::string::npos ? 0 : text.size() - dot;
  // An extension of 148 bytes or more leaves no room for a base, so the whole name is cut; a
  // failed cut falls back to the first 150 bytes.
  if (extension + 1 >= kShortName) {
    if (cut.AssignCut(text.c_str(), kLongName, nullptr) != 0) return text.substr(0, kLongName);
    return cut.Str();
  }
  std::string base = text.substr(0, text.size() - extension);
  // Example: a 200-byte name ending ".pdf" has its 196-byte base cut with the limit 149 - 4 = 145
  // and the "~" mark, and ".pdf" is then appended.
  if (cut.AssignCut(base.c_str(), kShortName - extension, "~") != 0) {
    return text.substr(0, kLongName);
  }
  return cut.Str() + text.substr(text.size() - extension);
}

int OutputDownloadHeader(const char* content_type, const char* file_name, bool attachment,
                         bool shift_jis, const char* charset) {
  try {
    return WriteDownloadHeader(content_type, file_name, attachment, shift_jis, charset);
  } catch (const std::bad_alloc&) {
    return kOutErrNoMemory;
  }
}
