#ifndef QVO_QVOAPPCGI_HTMLESCAPE_H_
#define QVO_QVOAPPCGI_HTMLESCAPE_H_

#include <string>

struct HtmlEscapeFlags {
  // Web and mail addresses (http://, https://, ftp://, mailto:) become links; numeric
  // entities are used. An address runs over ASCII letters, digits and -._~:/?#[]@!$&()*+,;=%
  bool link = false;
  // Line feeds become "<br>\n" and spaces "&nbsp;".
  bool line_break = false;
  // &quot; &amp; &apos; &lt; &gt; rather than the numeric &#34; &#38; &#39; &#60; &#62;.
  bool named_entities = false;
  // Links open with target="new".
  bool new_window = false;
};

// Replaces *out with `text` converted for HTML: & " < > ' as entities, carriage returns
// dropped, the rest as it is unless a flag says otherwise. The text is Shift_JIS: a two-byte
// character (nu/NUSjis.h) is copied whole, and a lead byte before any other byte is copied
// alone, so the character after it is converted all the same. A null text is empty. 0, or
// kOutErrNoMemory (out emptied) when an allocation fails.
[[nodiscard]] int HtmlEscape(const char* text, const HtmlEscapeFlags& flags, std::string* out);

// Writes the converted text straight to standard output. With the line-break flag only
// spaces that keep their width in HTML need "&nbsp;": a space followed by another space, at
// the start of the text or after a line feed; other spaces stay. 0, kOutErrWrite, or
// kOutErrNoMemory.
[[nodiscard]] int HtmlEscapeOutput(const char* text, const HtmlEscapeFlags& flags);

#endif  // QVO_QVOAPPCGI_HTMLESCAPE_H_
