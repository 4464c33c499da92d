/*
 * Checks the HTML escaping routines. HtmlEscape writes into a string, and HtmlEscapeOutput writes
 * to standard output. The flags choose numeric or named references, line break markup, link
 * creation and a new-window target. Tables of inputs cover markup characters, line ends, URL
 * detection and two-byte Shift_JIS text. An exhaustive loop checks that no high byte before a
 * markup character stops that character from being converted.
 */
#include "qvoappcgi/HtmlEscape.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"

namespace {

// Builds the flags from positional booleans: link, line break, named entities, new window.
HtmlEscapeFlags Flags(bool link, bool line_break, bool named, bool new_window) {
  HtmlEscapeFlags flags;
  flags.link = link;
  flags.line_break = line_break;
  flags.named_entities = named;
  flags.new_window = new_window;
  return flags;
}

TEST(HtmlEscapeTest, ConvertsIntoText) {
  struct Case {
    const char* text;
    HtmlEscapeFlags flags;
    const char* expected;
  };
  // By default markup becomes numeric references. CR LF becomes LF, and with line_break each line
  // end gets "<br>" and every space becomes "&nbsp;". A null text gives an empty result and status
  // 0. Links are made only for http, https, ftp and mailto URLs that have something after the
  // scheme, and they stop at a quote. Within a link "&" is still escaped, and new_window adds
  // target="new".
  const Case cases[] = {
      {"a<b>&\"c'", Flags(false, false, false, false), "a&#60;b&#62;&#38;&#34;c&#39;"},
      {"a<b>&\"c'", Flags(false, false, true, false), "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"l1\r\nl2  x", Flags(false, false, false, false), "l1\nl2  x"},
      {"l1\r\nl2  x", Flags(false, true, false, false), "l1<br>\nl2&nbsp;&nbsp;x"},
      {"", Flags(true, true, true, true), ""},
      {nullptr, Flags(false, false, false, false), ""},
      {"see http://a.example/p?x=1&y=2 now", Flags(true, false, true, false),
       "see <a href=\"http://a.example/p?x=1&#38;y=2\">http://a.example/p?x=1&#38;y=2</a> now"},
      {"mailto:a@b.example\xE3\x81\x82", Flags(true, false, false, true),
       "<a href=\"mailto:a@b.example\" target=\"new\">mailto:a@b.example</a>\xE3\x81\x82"},
      {"https://x.example/\"><script>", Flags(true, false, false, false),
       "<a href=\"https://x.example/\">https://x.example/</a>&#34;&#62;&#60;script&#62;"},
      {"ftp:// alone, http://", Flags(true, false, false, false), "ftp:// alone, http://"},
      {"javascript:alert(1)", Flags(true, false, false, false), "javascript:alert(1)"},
      // Shift_JIS: a two-byte character is copied whole, and no link starts at its second
      // byte ("\x82h" is one character); "表" and "ポ" end in "\" and "|".
      {"\x95\x5c\x83\x7c<", Flags(false, false, true, false), "\x95\x5c\x83\x7c&lt;"},
      {"\x82http://a.example", Flags(true, false, false, false), "\x82http://a.example"},
      {"\x82 http://a.example", Flags(true, false, false, false),
       "\x82 <a href=\"http://a.example\">http://a.example</a>"},
  };
  for (const Case& c : cases) {
    // Pre-filling the output shows that HtmlEscape replaces the string instead of appending to it.
    std::string out = "stale";
    ASSERT_EQ(HtmlEscape(c.text, c.flags, &out), 0);
    EXPECT_EQ(out, c.expected) << (c.text ? c.text : "null");
  }
}

// Whatever byte comes before it, a character that means something in HTML is converted.
TEST(HtmlEscapeTest, ConvertsMarkupAfterEveryHighByte) {
  struct Special {
    char c;
    const char* numeric;
    const char* named;
  };
  const Special specials[] = {{'"', "&#34;", "&quot;"},
                              {'<', "&#60;", "&lt;"},
                              {'>', "&#62;", "&gt;"},
                              {'&', "&#38;", "&amp;"},
                              {'\'', "&#39;", "&apos;"}};
  // Every byte from 0x80 to 0xFF is tried as a possible lead byte, so none of them can hide the
  // markup character that follows.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string high(1, static_cast<char>(byte));
    for (const Special& s : specials) {
      const std::string text = high + s.c + "x";
      std::string out;
      ASSERT_EQ(HtmlEscape(text.c_str(), Flags(false, false, false, false), &out), 0);
      EXPECT_EQ(out, high + s.numeric + "x") << "byte " << byte << " before " << s.c;
      // The same text is run again with named references and line breaks on, reusing out, which
      // also shows that old output is overwritten.
      ASSERT_EQ(HtmlEscape(text.c_str(), Flags(false, true, true, false), &out), 0);
      EXPECT_EQ(out, high + s.named + "x") << "byte " << byte << " before " << s.c;
    }
  }
}

TEST(HtmlEscapeTest, WritingDirectlyKeepsSingleSpaces) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a b", "a b"},         {"a  b", "a&nbsp; b"}, {" a", "&nbsp;a"}, {"a\n b", "a<br>\n&nbsp;b"},
      {"a & b", "a &#38; b"},
  };
  for (const Case& c : cases) {
    // The capture collects what HtmlEscapeOutput prints until Finish returns it.
    qvotest::StdoutCapture capture;
    ASSERT_EQ(HtmlEscapeOutput(c.text, Flags(false, true, false, false)), 0);
    EXPECT_EQ(capture.Finish(), c.expected) << c.text;
  }
}

}  // namespace
