/*
 * Tests SendFile and SendAttachment, which write a file to standard output as a CGI response with
 * its headers and can honour one byte range taken from HTTP_RANGE. The fixture writes a 1000-byte
 * file, sets a fixed user-agent string and clears HTTP_RANGE. StdoutCapture collects everything
 * written, and kFrameAndSniff holds the header lines common to every response.
 */
#include "qvoappcgi/SendFile.h"

#include <gtest/gtest.h>

#include <string>

#include "CgiTestSupport.h"
#include "TempDir.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::kFrameAndSniff;
using qvotest::ScopedEnv;
using qvotest::StdoutCapture;
using qvotest::TempDir;

constexpr char kFirefox[] =
    "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0";

class SendFileTest : public ::testing::Test {
 protected:
  SendFileTest() : path_(dir_.File("data.bin")) {
    // Byte i holds i mod 251, so positions within any 251-byte stretch all differ and a slice
    // taken from the wrong offset fails the comparison.
    for (int i = 0; i < 1000; ++i) content_.push_back(static_cast<char>(i % 251));
    qvotest::WriteFile(path_, content_);
    env_.Set("HTTP_USER_AGENT", kFirefox);
    env_.Set("HTTP_RANGE", nullptr);
  }

  TempDir dir_;
  std::string path_;
  std::string content_;
  ScopedEnv env_;
};

TEST_F(SendFileTest, WholeFileWithDownloadHeader) {
  StdoutCapture capture;
  // The ";" and the quote in the name never reach the header raw: the name is sent as a UTF-8
  // encoded word inside the quoted filename.
  ASSERT_EQ(SendFile("application/pdf", "a;b\"c.pdf", path_.c_str(), true, nullptr, false), 0);
  EXPECT_EQ(capture.Finish(),
            "Accept-Ranges: bytes\nContent-Length: 1000\n" + kFrameAndSniff +
                "Content-Type: application/pdf\n"
                "Content-Disposition: attachment; filename=\"=?UTF-8?B?YV9iX2MucGRm?=\"\n\n" +
                content_);
}

TEST_F(SendFileTest, OpenEndedRangeGivesPartialContent) {
  env_.Set("HTTP_RANGE", "bytes=100-");
  StdoutCapture capture;
  ASSERT_EQ(SendFile("image/png", "a.png", path_.c_str(), false, nullptr, false), 0);
  // A ranged reply repeats Accept-Ranges after the type, then adds Status 206, the slice's length
  // and Content-Range as first-last/total. For "bytes=100-" that is 100-999, 900 bytes.
  std::string header =
      "Accept-Ranges: bytes\n" + kFrameAndSniff +
      "Content-Type: image/png\nAccept-Ranges: bytes\n"
      "Status: 206 Partial Content\nContent-Length: 900\nContent-Range: bytes 100-999/1000\n\n";
  std::string out = capture.Finish();
  EXPECT_EQ(out.substr(0, header.size()), header);
  EXPECT_EQ(out.substr(header.size()), content_.substr(100));
  EXPECT_EQ(out.size() - header.size(), 900u);
}

TEST_F(SendFileTest, ClosedRange) {
  env_.Set("HTTP_RANGE", "bytes=10-19");
  StdoutCapture capture;
  // With no type the reply falls back to application/octet-stream. The range 10-19 includes both
  // ends, so ten bytes are sent.
  ASSERT_EQ(SendFile(nullptr, "a", path_.c_str(), true, nullptr, false), 0);
  EXPECT_EQ(capture.Finish(), "Accept-Ranges: bytes\n" + kFrameAndSniff +
                                  "Content-Type: application/octet-stream\nAccept-Ranges: bytes\n"
                                  "Status: 206 Partial Content\nContent-Length: 10\n"
                                  "Content-Range: bytes 10-19/1000\n\n" +
                                  content_.substr(10, 10));
}

TEST_F(SendFileTest, UnusableRangesSendTheWholeFile) {
  // Each of these falls back to the whole file with no Status line: reversed ends, missing
  // numbers, a suffix range, a start at 1000 or an end of 1000 past the last byte, non-digits,
  // several ranges, no "=", no dash, and numbers too large to hold.
  const std::string ranges[] = {
      "bytes=900-100",
      "bytes=-",
      "bytes=-500",
      "bytes=" + std::string(64, '1') + "-",
      "bytes=1000-",
      "bytes=0-1000",
      "bytes=a-b",
      "bytes=5-9,20-30",
      "bytes 5-9",
      "bytes=5",
      "bytes=99999999999999999999-",
  };
  std::string whole = "Accept-Ranges: bytes\nContent-Length: 1000\n" + kFrameAndSniff +
                      "Content-Type: text/plain\n\n" + content_;
  for (const std::string& range : ranges) {
    env_.Set("HTTP_RANGE", range.c_str());
    StdoutCapture capture;
    ASSERT_EQ(SendFile("text/plain", "", path_.c_str(), false, nullptr, false), 0) << range;
    EXPECT_EQ(capture.Finish(), whole) << range;
  }
}

TEST_F(SendFileTest, RangeHeaderOf65BytesOrMoreIsIgnored) {
  struct Case {
    size_t length;
    bool ranged;
  };
  // In the 64-byte case the text before "=" is a run of "b" and the range is still honoured, so
  // the unit is not compared with "bytes".
  for (const Case& c : {Case{64, true}, Case{65, false}, Case{70, false}}) {
    // Padding before "=" leaves the range itself valid.
    std::string range = std::string(c.length - 4, 'b') + "=1-2";
    env_.Set("HTTP_RANGE", range.c_str());
    StdoutCapture capture;
    ASSERT_EQ(SendFile("text/plain", "", path_.c_str(), false, nullptr, false), 0);
    std::string out = capture.Finish();
    EXPECT_EQ(out.find("Status: 206") != std::string::npos, c.ranged) << c.length;
    // After the blank line a ranged reply carries the two bytes of 1-2, and an ignored range
    // carries all 1000.
    EXPECT_EQ(out.size(), c.ranged ? out.find("\n\n") + 2 + 2 : out.find("\n\n") + 2 + 1000)
        << c.length;
  }
}

TEST_F(SendFileTest, EmptyFileHasNoContentLength) {
  std::string empty = dir_.File("empty");
  qvotest::WriteFile(empty, "");
  StdoutCapture capture;
  // An empty file gets neither a Content-Length line nor a body after the blank line.
  ASSERT_EQ(SendFile("text/plain", "", empty.c_str(), false, nullptr, false), 0);
  EXPECT_EQ(capture.Finish(),
            "Accept-Ranges: bytes\n" + kFrameAndSniff + "Content-Type: text/plain\n\n");
}

TEST_F(SendFileTest, MissingFileOrDirectoryWritesNothing) {
  for (const std::string& path : {dir_.File("missing"), dir_.path()}) {
    StdoutCapture capture;
    // Both a missing path and a directory give kOutErrOpen before any header, leaving standard
    // output untouched.
    EXPECT_EQ(SendFile("text/plain", "a", path.c_str(), false, nullptr, false), kOutErrOpen);
    EXPECT_EQ(capture.Finish(), "") << path;
  }
}

TEST_F(SendFileTest, AttachmentChoiceByType) {
  struct Case {
    const char* type;
    bool text_and_images_inline;
    bool always_attachment;
    bool attachment;
  };
  // With text_and_images_inline, image and text types go inline in any letter case, and
  // always_attachment overrides that. Without it, image/jpeg still goes inline, but image/svg+xml
  // and text/plain become attachments. No type always gives an attachment.
  const Case cases[] = {
      {"image/png", true, false, false},     {"TEXT/plain", true, false, false},
      {"application/pdf", true, true, true}, {nullptr, true, false, true},
      {"image/png", false, true, true},      {"text/plain", false, true, true},
      {"IMAGE/JPEG", false, false, false},   {"image/SVG+xml", false, false, true},
      {"text/plain", false, false, true},    {nullptr, false, false, true},
  };
  for (const Case& c : cases) {
    StdoutCapture capture;
    ASSERT_EQ(SendAttachment(c.type, "n.x", path_.c_str(), c.text_and_images_inline,
                             c.always_attachment, false, nullptr),
              0);
    std::string out = capture.Finish();
    bool attachment = out.find("Content-Disposition: attachment;") != std::string::npos;
    // The inline form leaves out the "attachment;" token and puts filename= straight after the
    // header name.
    bool inline_form = out.find("Content-Disposition: filename=") != std::string::npos;
    EXPECT_EQ(attachment, c.attachment) << (c.type ? c.type : "no type");
    EXPECT_EQ(inline_form, !c.attachment) << (c.type ? c.type : "no type");
  }
}

}  // namespace
