/*
 * Converts Shift_JIS text for HTML in one pass. Convert walks the bytes, copying two-byte
 * characters whole, turning addresses into anchors when linking, and replacing markup characters
 * with entities. HtmlEscape returns the result in a string. HtmlEscapeOutput writes it to standard
 * output and, with line breaks on, keeps single spaces between words as plain spaces.
 */
#include "qvoappcgi/HtmlEscape.h"

#include <cstring>
#include <new>
#include <string_view>

#include "nu/NUOutput.h"
#include "nu/NUSjis.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

constexpr std::string_view kLinkPrefixes[] = {"http://", "https://", "ftp://", "mailto:"};

bool IsUrlChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr would match the terminating zero, so '\0' is excluded first.
  return c != '\0' && strchr("-._~:/?#[]@!$&()*+,;=%", c) != nullptr;
}

// Length of the address starting at text[at], or 0 when none starts there.
size_t LinkLength(std::string_view text, size_t at) {
  for (std::string_view prefix : kLinkPrefixes) {
    if (text.compare(at, prefix.size(), prefix) != 0) continue;
    size_t end = at + prefix.size();
    while (end < text.size() && IsUrlChar(text[end])) ++end;
    return end > at + prefix.size() ? end - at : 0;
  }
  return 0;
}

void AppendEntity(char c, bool named, std::string* out) {
  switch (c) {
    case '"':
      out->append(named ? "&quot;" : "&#34;");
      break;
    case '&':
      out->append(named ? "&amp;" : "&#38;");
      break;
    case '\'':
      out->append(named ? "&apos;" : "&#39;");
      break;
    case '<':
      out->append(named ? "&lt;" : "&#60;");
      break;
    case '>':
      out->append(named ? "&gt;" : "&#62;");
      break;
    default:
      out->push_back(c);
  }
}

void AppendLink(std::string_view url, bool new_window, std::string* out) {
  std::string escaped;
  // Numeric entities are forced here so the same escaped text serves as both the href and the
  // visible label.
  for (char c : url) AppendEntity(c, false, &escaped);
  out->append("<a href=\"").append(escaped);
  out->append(new_window ? "\" target=\"new\">" : "\">");
  out->append(escaped).append("</a>");
}

void Convert(std::string_view text, const HtmlEscapeFlags& flags, bool direct, std::string* out) {
  // Linking forces numeric entities even when named ones are asked for.
  bool named = flags.named_entities && !flags.link;
  out->reserve(text.size() * 2);
  const char* const end = text.data() + text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A two-byte character is copied whole, so no link starts at its second byte; none of
    // the characters converted below can be a second byte.
    if (NUSjisCharLength(text.data() + i, end) == 2) {
      out->append(text.data() + i, 2);
      ++i;
      continue;
    }
    if (flags.link) {
      size_t length = LinkLength(text, i);
      if (length > 0) {
        AppendLink(text.substr(i, length), flags.new_window, out);
        i += length - 1;
        continue;
      }
    }
    if (c == '\n') {
      out->append(flags.line_break ? "<br>\n" : "\n");
    } else if (c == '\r') {
      continue;
    } else if (c == ' ' && flags.line_break) {
      // In direct output a single space between words stays a space; the string form always uses
      // &nbsp;. Example in direct mode: "a  b" becomes "a&nbsp; b".
      bool keeps_width =
          !direct || i == 0 || text[i - 1] == '\n' || (i + 1 < text.size() && text[i + 1] == ' ');
      out->append(keeps_width ? "&nbsp;" : " ");
    } else {
      AppendEntity(c, named, out);
    }
  }
}

}  // namespace

int HtmlEscape(const char* text, const HtmlEscapeFlags& flags, std::string* out) {
  out->clear();
  try {
    Convert(text == nullptr ? "" : text, flags, false, out);
  } catch (const std::bad_alloc&) {
    out->clear();
    // out is cleared so a caller never sees a half-converted string.
    return kOutErrNoMemory;
  }
  return kCgiOk;
}

int HtmlEscapeOutput(const char* text, const HtmlEscapeFlags& flags) {
  std::string converted;
  try {
    Convert(text == nullptr ? "" : text, flags, true, &converted);
  } catch (const std::bad_alloc&) {
    return kOutErrNoMemory;
  }
  // Output happens only after the whole text is converted, so nothing is written when conversion
  // fails.
  return OutputBytes(converted.data(), converted.size());
}
