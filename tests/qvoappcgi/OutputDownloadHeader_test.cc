/*
 * Checks the download header writer and its name helpers. ShortenDownloadName cuts long names.
 * CleanHeaderText and CleanFileName remove bytes that could break a header line.
 * OutputDownloadHeader prints the frame and sniff lines, Content-Type and Content-Disposition to
 * standard output. The form of the file name depends on the HTTP_USER_AGENT value and on the
 * Shift_JIS flag, so each case sets the agent in a ScopedEnv and compares the captured output.
 */
#include "qvoappcgi/OutputDownloadHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"

namespace {

using qvotest::kFrameAndSniff;
using qvotest::ScopedEnv;
using qvotest::StdoutCapture;

constexpr char kFirefox[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:115.0) Gecko/20100101 Firefox/115.0";
constexpr char kSafari[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15";
constexpr char kChrome[] =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
    "Safari/537.36";
constexpr char kIe11[] = "Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko";
constexpr char kIe6[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr char kOpera[] = "Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.16";

TEST(DownloadNameTest, LongNamesKeepTheirExtension) {
  // A 300-byte name becomes 149 bytes: 143 letters, a "~" and the ".xlsx" extension.
  std::string base(295, 'a');
  std::string shortened = ShortenDownloadName(base + ".xlsx");
  EXPECT_LE(shortened.size(), 149u);
  EXPECT_EQ(shortened, std::string(149 - 6, 'a') + "~.xlsx");

  // Three-byte characters are never split.
  std::string japanese;
  for (int i = 0; i < 100; ++i) japanese += "\xE3\x81\x82";
  shortened = ShortenDownloadName(japanese + ".xlsx");
  // Only 143 bytes fit before "~.xlsx", but that would split a three-byte character, so the cut
  // falls back to 141 bytes, which is 47 whole characters.
  EXPECT_EQ(shortened, japanese.substr(0, 141) + "~.xlsx");

  // Names of up to 150 bytes are left alone. A 151-byte name with no extension becomes 148 bytes
  // and a "~".
  EXPECT_EQ(ShortenDownloadName(std::string(150, 'b')), std::string(150, 'b'));
  EXPECT_EQ(ShortenDownloadName(std::string(151, 'b')), std::string(148, 'b') + "~");
  // An extension that leaves no room: the whole name is cut to 150 bytes.
  std::string long_extension = "x." + std::string(200, 'e');
  EXPECT_EQ(ShortenDownloadName(long_extension), long_extension.substr(0, 150));
}

TEST(DownloadNameTest, CleaningKeepsHeadersIntact) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // CR and LF are removed, a tab becomes a space, and other control bytes, including NUL, become
  // "?". Malformed UTF-8 sequences are dropped, while the spaces around them stay, so five spaces
  // remain between "bad" and "end".
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\r\nSet-Cookie: x\r\n.txt", "aSet-Cookie: x.txt"},
      {"tab\there", "tab here"},
      {std::string("ctl\x01\x7F\0z", 7), "ctl???z"},
      {"ok \xE3\x81\x82 bad \xE3\x81 \xFF \xC0\xAF \xED\xA0\x80 end",
       "ok \xE3\x81\x82 bad     end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanHeaderText(c.text), c.expected) << c.text;
  }
  // CleanFileName turns double quotes into underscores.
  EXPECT_EQ(CleanFileName("say \"hi\".txt"), "say _hi_.txt");
}

TEST(DownloadHeaderTest, FileNameEncodingFollowsTheBrowser) {
  struct Case {
    const char* agent;
    bool shift_jis;
    const char* expected;
  };
  const std::string name = "\xE3\x81\x82.txt";  // "あ.txt"
  // Firefox, Chrome and a missing agent get a base64 UTF-8 encoded word. Safari and Opera get raw
  // UTF-8, and IE 11 and IE 6 get percent-encoding. Only IE 6 with the Shift_JIS flag gets
  // Shift_JIS bytes, with a charset added to Content-Type; Chrome and Safari ignore the flag.
  const Case cases[] = {
      {kFirefox, false,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"=?UTF-8?B?44GCLnR4dA==?=\"\n\n"},
      {kChrome, true,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"=?UTF-8?B?44GCLnR4dA==?=\"\n\n"},
      {kSafari, true,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"\xE3\x81\x82.txt\"\n\n"},
      {kOpera, false,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"\xE3\x81\x82.txt\"\n\n"},
      {kIe11, true,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"%E3%81%82.txt\"\n\n"},
      {kIe6, false,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"%E3%81%82.txt\"\n\n"},
      {kIe6, true,
       "Content-Type: application/pdf; charset=Shift_JIS\n"
       "Content-Disposition: attachment; filename=\"\x82\xA0.txt\"\n\n"},
      {nullptr, false,
       "Content-Type: application/pdf\n"
       "Content-Disposition: attachment; filename=\"=?UTF-8?B?44GCLnR4dA==?=\"\n\n"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HTTP_USER_AGENT", c.agent);
    StdoutCapture capture;
    // The arguments are the content type, the name, the attachment flag, the Shift_JIS flag and
    // the charset.
    ASSERT_EQ(OutputDownloadHeader("application/pdf", name.c_str(), true, c.shift_jis, nullptr), 0);
    EXPECT_EQ(capture.Finish(), kFrameAndSniff + c.expected) << (c.agent ? c.agent : "no agent");
  }
}

TEST(DownloadHeaderTest, PercentFormKeepsLettersDigitsSpacesAndTheExtension) {
  ScopedEnv env;
  env.Set("HTTP_USER_AGENT", kIe11);
  StdoutCapture capture;
  // A null type becomes application/octet-stream, and without the attachment flag only "filename="
  // is written. Parentheses, "+" and the inner dot are percent-encoded, while the dot before the
  // last extension is kept.
  ASSERT_EQ(OutputDownloadHeader(nullptr, "My file (1)+x.tar.gz", false, false, nullptr), 0);
  EXPECT_EQ(capture.Finish(),
            kFrameAndSniff +
                "Content-Type: application/octet-stream\n"
                "Content-Disposition: filename=\"My file %281%29%2Bx%2Etar.gz\"\n\n");
}

TEST(DownloadHeaderTest, ShiftJisUsesTheWindowsTableAndMarksMissingCharacters) {
  ScopedEnv env;
  env.Set("HTTP_USER_AGENT", kIe6);
  StdoutCapture capture;
  // "①" has a CP932 code; an emoji has none.
  ASSERT_EQ(
      OutputDownloadHeader("text/plain", "\xE2\x91\xA0\xF0\x9F\x98\x80.txt", true, true, nullptr),
      0);
  EXPECT_EQ(capture.Finish(),
            kFrameAndSniff +
                "Content-Type: text/plain\n"
                "Content-Disposition: attachment; filename=\"\x87\x40?.txt\"\n\n");
}

TEST(DownloadHeaderTest, TypeCharsetDispositionAndEmptyName) {
  ScopedEnv env;
  env.Set("HTTP_USER_AGENT", kSafari);
  {
    StdoutCapture capture;
    // With Safari the Shift_JIS flag adds no charset, and the case of the content type is kept as
    // given.
    ASSERT_EQ(OutputDownloadHeader("Message/RFC822", "m.eml", false, true, nullptr), 0);
    EXPECT_EQ(capture.Finish(), kFrameAndSniff +
                                    "Content-Type: Message/RFC822\n"
                                    "Content-Disposition: attachment; filename=\"m.eml\"\n\n");
  }
  {
    StdoutCapture capture;
    // An empty name writes no Content-Disposition line. CR LF is removed from the type before the
    // charset is appended.
    ASSERT_EQ(OutputDownloadHeader("text/csv\r\nX-Evil: 1", "", false, false, "UTF-8"), 0);
    EXPECT_EQ(capture.Finish(),
              kFrameAndSniff + "Content-Type: text/csvX-Evil: 1; charset=UTF-8\n\n");
  }
  {
    StdoutCapture capture;
    // The quote becomes "_" and the CR LF is dropped from the name.
    ASSERT_EQ(OutputDownloadHeader("text/plain", "q\"uote\r\n.txt", false, false, nullptr), 0);
    EXPECT_EQ(capture.Finish(),
              kFrameAndSniff +
                  "Content-Type: text/plain\nContent-Disposition: filename=\"q_uote.txt\"\n\n");
  }
}

}  // namespace
