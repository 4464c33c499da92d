/*
 * Checks DecodeRequest on multipart/form-data bodies. The fixture sets the CGI variables for a
 * multipart POST. Post sets CONTENT_LENGTH and feeds the body through a pipe in chunks of a chosen
 * size. The tests then read back names, values, file names, content types and saved upload files
 * from the QVORequest. The failure cases check the status code and that a failed decode leaves an
 * empty request and no file in the upload directory. ReleaseRequest, or destroying the request,
 * deletes the saved uploads.
 */
#include "qvoappcgi/MultipartReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CgiTestSupport.h"
#include "TempDir.h"
#include "qvoappcgi/DecodeRequest.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::ListDir;
using qvotest::PipeInput;
using qvotest::ReadFile;
using qvotest::ScopedEnv;
using qvotest::TempDir;

constexpr char kBoundary[] = "----qvoBoundary7MA4YWxk";

// Builds one text part: the boundary line, a disposition header, an empty line and then the value
// ended by CR LF.
std::string Field(const std::string& name, const std::string& value) {
  return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
         "\"\r\n\r\n" + value + "\r\n";
}

// Builds a file part with a filename attribute and a fixed content type; the trailing CR LF
// belongs to the framing, not to the content.
std::string FilePart(const std::string& name, const std::string& file_name,
                     const std::string& content) {
  return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
         "\"; filename=\"" + file_name + "\"\r\nContent-Type: application/x-test\r\n\r\n" +
         content + "\r\n";
}

// The closing boundary, which has "--" after the boundary text.
std::string End() { return std::string("--") + kBoundary + "--\r\n"; }

// Bytes with many CR, LF and CR LF, so that lines end everywhere, also at the 1023 limit.
std::string AwkwardBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // r is between 0 and 15, so about one byte in sixteen is a CR and one in sixteen is an LF. A
    // fixed seed makes each run produce the same bytes.
    unsigned r = random() % 16;
    c = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>(random() & 0xFF);
  }
  return bytes;
}

class MultipartTest : public ::testing::Test {
 protected:
  // The upload path ends in "/" because saved file names are appended to it directly, as the
  // prefix check in FieldsAndFilesInRequestOrder shows.
  MultipartTest() : upload_dir_(dir_.path() + "/user/u1/tmp/") {
    env_.Set("REQUEST_METHOD", "POST");
    env_.Set("CONTENT_TYPE", (std::string("multipart/form-data; boundary=") + kBoundary).c_str());
    // A Linux browser agent, so that file names are not percent-decoded as they are for Mozilla on
    // Mac.
    env_.Set("HTTP_USER_AGENT", "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Firefox/115.0");
  }

  // Posts `body` with a CONTENT_LENGTH of its size plus `length_delta`.
  int Post(const std::string& body, long length_delta = 0, size_t chunk = 4096) {
    env_.Set("CONTENT_LENGTH",
             std::to_string(static_cast<long>(body.size()) + length_delta).c_str());
    PipeInput input(body, chunk);
    // The result is the number of parts on success or a negative decoder status.
    return DecodeRequest(&request_, upload_dir_.c_str(), exempt_, limits_, input.fd());
  }

  std::vector<std::string> Uploads() const { return ListDir(upload_dir_); }

  TempDir dir_;
  std::string upload_dir_;
  ScopedEnv env_;
  // Field names whose values keep their line ends; other text values lose the trailing CR LF run.
  std::vector<std::string> exempt_;
  RequestLimits limits_;
  QVORequest request_;
};

TEST_F(MultipartTest, FieldsAndFilesInRequestOrder) {
  // A NUL byte and 0xFF inside the file check that saved content is written as binary, not as a C
  // string.
  std::string content = std::string("line 1\r\nline 2\r\n\r\n") + '\0' + "\xFF binary";
  content += "\r\n";  // a file ending in CR LF keeps it
  std::string body = Field("a", "1") + FilePart("f", "report.txt", content) +
                     Field("a", "two\r\nlines\r\n\r\n") + Field("empty", "") + End();
  // Four parts in total. Text values drop trailing line ends, so "two\r\nlines\r\n\r\n" comes back
  // as "two\r\nlines", while the file keeps its final CR LF.
  ASSERT_EQ(Post(body), 4);
  ASSERT_TRUE(request_.HasFileArrays());
  EXPECT_STREQ(request_.Name(0), "a");
  EXPECT_STREQ(request_.Value(0), "1");
  EXPECT_EQ(request_.FileName(0), nullptr);
  EXPECT_EQ(request_.ContentType(0), nullptr);
  EXPECT_STREQ(request_.Name(1), "f");
  EXPECT_STREQ(request_.FileName(1), "report.txt");
  EXPECT_STREQ(request_.ContentType(1), "application/x-test");
  EXPECT_EQ(ReadFile(request_.Value(1)), content);
  EXPECT_STREQ(request_.Value(2), "two\r\nlines");
  EXPECT_STREQ(request_.Value(3), "");

  // The saved name comes from the parameter number, the process id and a stamp only.
  std::string path = request_.Value(1);
  // The part at index 1 is saved as "tmp2.", then the process id, a dot, a 16-character stamp and
  // ".000".
  std::string prefix = upload_dir_ + "tmp2." + std::to_string(getpid()) + ".";
  EXPECT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
  EXPECT_EQ(path.size(), prefix.size() + 16 + 4) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".000");

  // Releasing empties the request and deletes the saved file.
  request_.ReleaseRequest();
  EXPECT_EQ(request_.Count(), 0);
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(MultipartTest, ExemptFieldKeepsItsLineEnds) {
  exempt_ = {"raw"};
  // "raw" is exempt and keeps every CR LF. The value of "x", a space, a three-byte UTF-8 sequence
  // and a space, comes back empty.
  ASSERT_EQ(Post(Field("raw", "l1\r\nl2\r\n\r\n") + Field("x", " \xE3\x80\x80 ") + End()), 2);
  EXPECT_STREQ(request_.Value(0), "l1\r\nl2\r\n\r\n");
  EXPECT_STREQ(request_.Value(1), "");
}

TEST_F(MultipartTest, LargeFilesSurviveEveryLineSplit) {
  std::string body;
  std::vector<std::string> contents;
  // Three files of about 200 KB, each of a different size and made from a different seed.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    contents.push_back(AwkwardBytes(200000 + seed * 777, seed));
  }
  // Lines that meet the 1023-byte limit exactly: a CR LF split by it, a CR at the limit.
  contents.push_back(std::string(1021, 'x') + "\r\n" + std::string(1022, 'y') + "\r\n" +
                     std::string(1022, 'z') + "\r" + std::string(5, 'w'));
  for (size_t i = 0; i < contents.size(); ++i) {
    body += FilePart("f" + std::to_string(i), "data.bin", contents[i]);
  }
  body += End();
  // Each chunk size splits the pipe reads at different places, so line ends fall across read
  // boundaries. With 7-byte chunks, for example, almost every CR LF of a long file is split at
  // some point.
  for (size_t chunk : {size_t{7}, size_t{1000}, size_t{65536}}) {
    ASSERT_EQ(Post(body, 0, chunk), static_cast<int>(contents.size()));
    for (size_t i = 0; i < contents.size(); ++i) {
      EXPECT_EQ(ReadFile(request_.Value(static_cast<int>(i))), contents[i])
          << "file " << i << " chunk " << chunk;
    }
  }
}

TEST_F(MultipartTest, EmptyFileNameIsAnOrdinaryField) {
  // With an empty filename attribute, the part is stored as a text field and no file is written.
  ASSERT_EQ(Post(FilePart("f", "", "") + End()), 1);
  EXPECT_EQ(request_.FileName(0), nullptr);
  EXPECT_STREQ(request_.Value(0), "");
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(MultipartTest, LowerCaseHeadersAreAccepted) {
  // Header names are matched without regard to case.
  std::string body = std::string("--") + kBoundary +
                     "\r\ncontent-disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n"
                     "content-type: text/plain\r\n\r\nhello\r\n" +
                     End();
  ASSERT_EQ(Post(body), 1);
  EXPECT_STREQ(request_.ContentType(0), "text/plain");
  EXPECT_EQ(ReadFile(request_.Value(0)), "hello");
}

TEST_F(MultipartTest, BrowserFileNameIsDataOnly) {
  // Path-like names are kept only as the reported FileName. The saved path stays under the upload
  // directory and contains no "..".
  const std::string names[] = {"../../escape.txt", "/etc/passwd", "..", "a/b\\c.txt"};
  for (const std::string& name : names) {
    ASSERT_EQ(Post(FilePart("f", name, "x") + End()), 1) << name;
    EXPECT_EQ(request_.FileName(0), name);
    std::string path = request_.Value(0);
    EXPECT_EQ(path.compare(0, upload_dir_.size(), upload_dir_), 0) << path;
    EXPECT_EQ(path.find("..", upload_dir_.size()), std::string::npos) << path;
  }
  // Nothing was written beside or above the upload directory.
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"user"});
  EXPECT_EQ(ListDir(dir_.path() + "/user/u1"), std::vector<std::string>{"tmp"});

  // A zero byte ends the header text, and so the name.
  std::string body = FilePart("f", std::string("a.txt\0../../b", 13), "x") + End();
  ASSERT_EQ(Post(body), 1);
  EXPECT_STREQ(request_.FileName(0), "a.txt");
}

TEST_F(MultipartTest, MozillaOnMacSendsEscapedFileNames) {
  struct Case {
    const char* agent;
    const char* expected;
  };
  const Case cases[] = {
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:109.0) Gecko/20100101 Firefox/115.0",
       "a\"b c.txt"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 "
       "Safari/605.1.15",
       "a%22b+c.txt"},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0", "a%22b+c.txt"},
  };
  for (const Case& c : cases) {
    env_.Set("HTTP_USER_AGENT", c.agent);
    ASSERT_EQ(Post(FilePart("f", "a%22b+c.txt", "x") + End()), 1) << c.agent;
    EXPECT_STREQ(request_.FileName(0), c.expected) << c.agent;
  }
}

TEST_F(MultipartTest, OldMacIeBoundaryRunsIntoTheNextLine) {
  // For this old Mac IE agent, a boundary followed directly by the next header, with no CR LF
  // between them, is still split into two parts.
  env_.Set("HTTP_USER_AGENT", "Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)");
  std::string body = std::string("--") + kBoundary +
                     "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + kBoundary +
                     "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n" + End();
  ASSERT_EQ(Post(body), 2);
  EXPECT_STREQ(request_.Value(0), "1");
  EXPECT_STREQ(request_.Name(1), "b");
  EXPECT_STREQ(request_.Value(1), "2");
}

TEST_F(MultipartTest, LongHeaderLinesAreCutNotOverrun) {
  // A 2,000-byte disposition line: the name is cut at the 1023-byte line limit and the rest
  // of the line is read as a header line.
  std::string long_name(1962, 'n');
  ASSERT_EQ(Post(Field(long_name, "v") + End()), 1);
  EXPECT_EQ(std::string(request_.Name(0)), std::string(1023 - 38, 'n'));
  EXPECT_STREQ(request_.Value(0), "v");

  // A 2,000-byte content type of a file part.
  std::string body = std::string("--") + kBoundary +
                     "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a\"\r\n"
                     "Content-Type: " +
                     std::string(1986, 't') + "\r\n\r\nxyz\r\n" + End();
  // "Content-Type: " takes 14 bytes, so the stored type is 1009 bytes long.
  ASSERT_EQ(Post(body), 1);
  EXPECT_EQ(std::string(request_.ContentType(0)), std::string(1023 - 14, 't'));
  EXPECT_EQ(ReadFile(request_.Value(0)), "xyz");

  // Header lines that never reach the empty line within three lines.
  body = std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"f\"\r\n" +
         "X-Long: " + std::string(3000, 'h') + "\r\n\r\nv\r\n" + End();
  // The 3000-byte header needs more than three 1023-byte reads before the empty line, so the part
  // is rejected.
  EXPECT_EQ(Post(body), kCgiErrMultipart);
}

TEST_F(MultipartTest, BadBodiesGiveTheirStatusAndLeaveNoFile) {
  std::string good_file = FilePart("f", "a.txt", std::string(50000, 'd'));
  std::string head = std::string("--") + kBoundary + "\r\n";
  struct Case {
    const char* what;
    std::string body;
    long length_delta;
    int expected;
  };
  // Claiming more bytes than arrive gives kCgiErrCutOff, even after a complete file or with an
  // empty body. Claiming fewer bytes, so that a part is unfinished, gives kCgiErrMultipart, as do
  // a missing final boundary, a part with no empty line, an unknown disposition, an empty name and
  // a first line with no line end.
  const Case cases[] = {
      {"no final boundary", good_file + Field("a", "1"), 0, kCgiErrMultipart},
      {"cut off mid-file", good_file.substr(0, 30000), 20000, kCgiErrCutOff},
      {"cut off after a complete file", good_file + FilePart("g", "b", "x").substr(0, 80), 500,
       kCgiErrCutOff},
      {"length ends mid-file", good_file + good_file, -30000, kCgiErrMultipart},
      {"part without empty line",
       good_file + head + "Content-Disposition: form-data; name=\"a\"\r\nv1\r\nv2\r\nv3\r\n" +
           End(),
       0, kCgiErrMultipart},
      {"unknown disposition", good_file + head + "Content-Disposition: inline\r\n\r\nx\r\n" + End(),
       0, kCgiErrMultipart},
      {"empty name", head + "Content-Disposition: form-data; name=\"\"\r\n\r\nx\r\n" + End(), 0,
       kCgiErrMultipart},
      {"first line without line end", "--" + std::string(kBoundary), 0, kCgiErrMultipart},
      {"empty body", "", 100, kCgiErrCutOff},
  };
  for (const Case& c : cases) {
    // After every failure the request has no parts and no file arrays, and any file written
    // earlier in the body has been removed.
    EXPECT_EQ(Post(c.body, c.length_delta), c.expected) << c.what;
    EXPECT_EQ(request_.Count(), 0) << c.what;
    EXPECT_FALSE(request_.HasFileArrays()) << c.what;
    EXPECT_TRUE(Uploads().empty()) << c.what;
  }
}

TEST_F(MultipartTest, InputEndingAfterABoundaryEndsTheParts) {
  // Input that ends right after a boundary without the closing "--" still returns the parts read
  // so far.
  ASSERT_EQ(Post(Field("a", "1") + Field("b", "2") + "--" + kBoundary + "\r\n"), 2);
  EXPECT_STREQ(request_.Value(1), "2");
  // Bytes after the final boundary, and beyond CONTENT_LENGTH, are not read.
  ASSERT_EQ(Post(Field("a", "1") + End() + "garbage", 0), 1);
  // Cutting 40 bytes from the claimed length stops reading before the extra part that follows the
  // final boundary.
  ASSERT_EQ(Post(Field("a", "1") + End() + Field("b", "2"), -40), 1);
}

TEST_F(MultipartTest, ContentLengthChecks) {
  std::string body = Field("a", "1") + End();
  struct Case {
    const char* length;
    long long max;
    int expected;
  };
  const Case cases[] = {
      {nullptr, 2147483647, kCgiErrMultipart},  // -3 is not passed on by the multipart path
      {"0", 2147483647, kCgiErrBadLength},
      {"-1", 2147483647, kCgiErrBadLength},
      {"junk", 2147483647, kCgiErrBadLength},
      {"10", 9, kCgiErrTooLarge},
      {"2147483648", 2147483647, kCgiErrTooLarge},
      {"104857601", kDefaultUploadMaxSize, kCgiErrTooLarge},
      {"99999999999999999999", kDefaultUploadMaxSize, kCgiErrTooLarge},
  };
  for (const Case& c : cases) {
    env_.Set("CONTENT_LENGTH", c.length);
    PipeInput input(body);
    RequestLimits limits;
    limits.multipart_max = c.max;
    // Each case passes an empty exempt list and fresh limits, with only multipart_max set.
    EXPECT_EQ(DecodeRequest(&request_, upload_dir_.c_str(), {}, limits, input.fd()), c.expected)
        << (c.length ? c.length : "unset");
    EXPECT_TRUE(Uploads().empty());
  }
}

TEST_F(MultipartTest, FieldLimit) {
  struct Case {
    const char* label;
    std::string body;
    int field_max;
    int expected;
  };
  // Builds count identical text parts, all named "f", followed by the closing boundary.
  auto fields = [](int count) {
    std::string body;
    for (int i = 0; i < count; ++i) body += Field("f", "1");
    return body + End();
  };
  // field_max counts every part, whether it is a file or a text field. One part over the limit
  // gives kCgiErrTooManyFields, and kMaxRequestFields allows exactly 10,000 parts.
  const Case cases[] = {
      {"two fields, limit 2", Field("a", "1") + Field("b", "2") + End(), 2, 2},
      {"three fields, limit 2", Field("a", "1") + Field("b", "2") + Field("c", "3") + End(), 2,
       kCgiErrTooManyFields},
      // The part over the limit is refused before its file is written.
      {"a file beyond the limit",
       Field("a", "1") + Field("b", "2") + FilePart("f", "x", "x") + End(), 2,
       kCgiErrTooManyFields},
      {"files within, a field beyond",
       FilePart("f1", "a", "1") + FilePart("f2", "b", "2") + Field("c", "3") + End(), 2,
       kCgiErrTooManyFields},
      {"10,000 fields", fields(10000), kMaxRequestFields, 10000},
      {"10,001 fields", fields(10001), kMaxRequestFields, kCgiErrTooManyFields},
  };
  for (const Case& c : cases) {
    limits_.field_max = c.field_max;
    EXPECT_EQ(Post(c.body, 0, 65536), c.expected) << c.label;
    // On a failure, the request is left empty rather than holding the parts read before the limit.
    if (c.expected < 0) {
      EXPECT_EQ(request_.Count(), 0) << c.label;
    }
    // Releasing between cases deletes the uploads of successful cases, so that the empty-directory
    // check applies to each case alone.
    request_.ReleaseRequest();
    EXPECT_TRUE(Uploads().empty()) << c.label;
  }
}

TEST_F(MultipartTest, ReadErrorIsAMalformedBody) {
  env_.Set("CONTENT_LENGTH", "100");
  // The descriptor -1 cannot be read, and on this path the read failure is reported as a malformed
  // body, not as kCgiErrRead.
  EXPECT_EQ(DecodeRequest(&request_, upload_dir_.c_str(), {}, RequestLimits{}, -1),
            kCgiErrMultipart);
}

TEST_F(MultipartTest, FailureReleasesFilesOfCompleteParts) {
  // Two complete file parts are followed by a part with no disposition header, so the files of the
  // earlier parts must be deleted on failure.
  std::string body = FilePart("f1", "a", "first") + FilePart("f2", "b", "second") + "--" +
                     kBoundary + "\r\nbroken\r\n" + End();
  EXPECT_EQ(Post(body), kCgiErrMultipart);
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(MultipartTest, TooLongUploadDirectoryIsRefused) {
  // A directory name of 1000 bytes makes the upload path too long. The decode fails and nothing is
  // created under the temporary directory.
  upload_dir_ = dir_.path() + "/" + std::string(1000, 'd') + "/";
  EXPECT_EQ(Post(FilePart("f", "a", "x") + End()), kCgiErrMultipart);
  EXPECT_TRUE(ListDir(dir_.path()).empty());
}

TEST_F(MultipartTest, WithoutUploadDirectoryFilesGoToAPrivateTemporaryDirectory) {
  TempDir tmp;
  TempDir cwd;
  // With an empty upload directory, uploads go to TMPDIR. The working directory is switched to an
  // empty one so that any file written there would show up.
  env_.Set("TMPDIR", tmp.path().c_str());
  std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  upload_dir_ = "";
  int count = Post(Field("a", "1") + FilePart("f", "a.txt", "content") + End());
  // The working directory is restored before the first ASSERT, because a failing ASSERT returns at
  // once and would leave it changed.
  std::filesystem::current_path(old_cwd);
  ASSERT_EQ(count, 2);
  std::string path = request_.Value(1);
  // 11 is the length of "/qvoupload.", so the saved path must begin with TMPDIR followed by that
  // prefix.
  EXPECT_EQ(path.compare(0, tmp.path().size() + 11, tmp.path() + "/qvoupload."), 0) << path;
  EXPECT_EQ(ReadFile(path), "content");
  EXPECT_TRUE(ListDir(cwd.path()).empty());
  request_.ReleaseRequest();
  EXPECT_TRUE(ListDir(tmp.path()).empty());
}

TEST_F(MultipartTest, DestructorDeletesUploads) {
  {
    // The request is destroyed at the end of this block, and its destructor deletes the upload.
    QVORequest request;
    std::string body = FilePart("f", "a", "x") + End();
    env_.Set("CONTENT_LENGTH", std::to_string(body.size()).c_str());
    PipeInput input(body);
    ASSERT_EQ(DecodeRequest(&request, upload_dir_.c_str(), {}, RequestLimits{}, input.fd()), 1);
    EXPECT_EQ(Uploads().size(), 1u);
  }
  EXPECT_TRUE(Uploads().empty());
}

}  // namespace
