/*
 * Tests DecodeRequest on URL-encoded requests, which fills a QVORequest with name/value pairs and
 * returns their count or a negative status. GET reads QUERY_STRING. POST reads exactly
 * CONTENT_LENGTH bytes from the given descriptor; PipeInput feeds that descriptor in chunks, so
 * the decoder must cope with short reads. The cases cover splitting on "&" and "=", percent and
 * "+" decoding, trimming of trailing blanks, the field and body limits, the errors for bad
 * lengths, and the replacement of an earlier request.
 */
#include "qvoappcgi/DecodeRequest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "CgiTestSupport.h"
#include "TempDir.h"
#include "nu/NUNVList.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

using qvotest::PipeInput;
using qvotest::ScopedEnv;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the decoded pairs in request order for comparison.
Pairs PairsOf(const QVORequest& request) {
  Pairs pairs;
  for (int i = 0; i < request.Count(); ++i) pairs.emplace_back(request.Name(i), request.Value(i));
  return pairs;
}

class UrlEncodedTest : public ::testing::Test {
 protected:
  int Get(const char* query) {
    env_.Set("REQUEST_METHOD", "GET");
    env_.Set("QUERY_STRING", query);
    // The empty argument and the empty exemption list are passed unchanged. The descriptor -1
    // means no body is available.
    return DecodeRequest(&request_, "", {}, RequestLimits{}, -1);
  }
  // POSTs `body` with CONTENT_LENGTH `length` (null: unset).
  int Post(const std::string& body, const char* length) {
    env_.Set("REQUEST_METHOD", "POST");
    env_.Set("CONTENT_TYPE", "application/x-www-form-urlencoded");
    env_.Set("CONTENT_LENGTH", length);
    // Set so that the POST cases show the query is not read.
    env_.Set("QUERY_STRING", "ignored=1");
    // Chunks of 100 bytes force bodies longer than that to arrive over several reads. The pipe is
    // closed when this function returns.
    PipeInput input(body, 100);
    return DecodeRequest(&request_, "", {}, RequestLimits{}, input.fd());
  }

  ScopedEnv env_;
  QVORequest request_;
};

TEST_F(UrlEncodedTest, SplitsDecodesAndCleansPairs) {
  struct Case {
    const char* query;
    Pairs expected;
  };
  // Each "&" ends a pair, including an empty one, and a trailing "&" adds none. Only the first "="
  // splits, and names are decoded too. Trailing spaces, CR and LF are removed, but leading spaces
  // and tabs stay. Ideographic spaces go only when the value holds nothing else, so
  // "%E3%80%80x%E3%80%80" keeps them. Duplicate names stay, in order.
  const Case cases[] = {
      {"a=1&&b=2", {{"a", "1"}, {"", ""}, {"b", "2"}}},
      {"a=1&", {{"a", "1"}}},
      {"&", {{"", ""}}},
      {"a&&", {{"a", ""}, {"", ""}}},
      {"x=%E3%81%82+b", {{"x", "\xE3\x81\x82 b"}}},
      {"n%61me=v=w", {{"name", "v=w"}}},
      {"a=%41%4a%4A", {{"a", "AJJ"}}},
      // A "%" without two hexadecimal digits stays, also at the end of a value.
      {"a=%&b=%4&c=5%&d=%zz&e=%4g",
       {{"a", "%"}, {"b", "%4"}, {"c", "5%"}, {"d", "%zz"}, {"e", "%4g"}}},
      // Elements are zero-terminated texts.
      {"a=x%00y&b=2", {{"a", "x"}, {"b", "2"}}},
      // Trailing blanks go; a value of nothing but blanks and ideographic spaces is empty.
      {"a=+++%E3%80%80&b=x++&c=x%0D%0A+&d=+x&e=x%09",
       {{"a", ""}, {"b", "x"}, {"c", "x"}, {"d", " x"}, {"e", "x\t"}}},
      {"a=%E3%80%80x%E3%80%80", {{"a", "\xE3\x80\x80x\xE3\x80\x80"}}},
      {"dup=1&dup=2", {{"dup", "1"}, {"dup", "2"}}},
  };
  for (const Case& c : cases) {
    int count = Get(c.query);
    EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.query;
    EXPECT_EQ(PairsOf(request_), c.expected) << c.query;
    // URL-encoded requests carry no files, so there are no file arrays and the first file name is
    // null.
    EXPECT_FALSE(request_.HasFileArrays());
    EXPECT_EQ(request_.FileName(0), nullptr);
  }
}

TEST_F(UrlEncodedTest, ExemptNamesKeepTheirBlanks) {
  env_.Set("REQUEST_METHOD", "GET");
  env_.Set("QUERY_STRING", "raw=x++&cooked=x++");
  // Only the exempt name "raw" keeps its two trailing spaces.
  ASSERT_EQ(DecodeRequest(&request_, "", {"raw"}, RequestLimits{}, -1), 2);
  EXPECT_EQ(PairsOf(request_), (Pairs{{"raw", "x  "}, {"cooked", "x"}}));
}

TEST_F(UrlEncodedTest, MethodsWithoutParameters) {
  env_.Set("QUERY_STRING", "a=1");
  env_.Set("REQUEST_METHOD", nullptr);
  EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, -1), 0);
  // Only the exact method "GET" reads the query: lower case, other methods and an empty method
  // give no pairs.
  for (const char* method : {"get", "PUT", "HEAD", ""}) {
    env_.Set("REQUEST_METHOD", method);
    EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, -1), 0) << method;
  }
  EXPECT_EQ(Get(""), 0);
  env_.Set("QUERY_STRING", nullptr);
  EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, -1), 0);
}

TEST_F(UrlEncodedTest, PostReadsTheBodyAndIgnoresTheQuery) {
  // "a=1&b=%E3%81%82" is exactly 15 bytes long.
  EXPECT_EQ(Post("a=1&b=%E3%81%82", "15"), 2);
  EXPECT_EQ(PairsOf(request_), (Pairs{{"a", "1"}, {"b", "\xE3\x81\x82"}}));
  // Bytes beyond CONTENT_LENGTH are not read.
  EXPECT_EQ(Post("a=1&b=2&c=3", "7"), 2);
  EXPECT_EQ(PairsOf(request_), (Pairs{{"a", "1"}, {"b", "2"}}));
  // A long body arrives in many reads.
  std::string value(100000, 'v');
  std::string body = "long=" + value + "&z=1";
  EXPECT_EQ(Post(body, std::to_string(body.size()).c_str()), 2);
  EXPECT_EQ(request_.Value(0), value);
}

TEST_F(UrlEncodedTest, BadBodiesGiveTheirStatus) {
  struct Case {
    std::string body;
    const char* length;
    int expected;
  };
  // A missing, zero, negative or non-numeric length gives kCgiErrNoLength. A body shorter than its
  // length gives kCgiErrShortBlock for lengths 4 and 2048, but kCgiErrShortInput for the 3000-byte
  // body with length 3001. A twenty-digit length is refused as too large rather than overflowing.
  const Case cases[] = {
      {"a=1", nullptr, kCgiErrNoLength},
      {"a=1", "0", kCgiErrNoLength},
      {"a=1", "-5", kCgiErrNoLength},
      {"a=1", "abc", kCgiErrNoLength},
      {"a=1", "4", kCgiErrShortBlock},
      {"a=1", "2048", kCgiErrShortBlock},
      {std::string(3000, 'a'), "3001", kCgiErrShortInput},
      // An announced length beyond the limit is refused, however it is written.
      {"a=1", "99999999999999999999", kCgiErrBodyTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Post(c.body, c.length), c.expected)
        << c.body.substr(0, 10) << " length " << (c.length ? c.length : "unset");
    // A failed decode leaves no pairs behind.
    EXPECT_EQ(request_.Count(), 0);
  }
}

TEST_F(UrlEncodedTest, FieldLimit) {
  auto fields = [](int count) {
    std::string query = "f=1";
    for (int i = 1; i < count; ++i) query += "&f=1";
    return query;
  };
  struct Case {
    const char* label;
    std::string query;
    int expected;
  };
  // n "&" alone are n empty pairs: each but the trailing one has a character after it.
  const Case cases[] = {
      {"10,000 fields", fields(10000), 10000},
      {"10,000 fields and a trailing &", fields(10000) + "&", 10000},
      {"10,001 fields", fields(10001), kCgiErrTooManyFields},
      {"10,000 &", std::string(10000, '&'), 10000},
      {"10,001 &", std::string(10001, '&'), kCgiErrTooManyFields},
      {"50,000 &", std::string(50000, '&'), kCgiErrTooManyFields},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.query.c_str()), c.expected) << "GET " << c.label;
    EXPECT_EQ(Post(c.query, std::to_string(c.query.size()).c_str()), c.expected)
        << "POST " << c.label;
    // On refusal, the request keeps no pairs.
    if (c.expected < 0) {
      EXPECT_EQ(request_.Count(), 0) << c.label;
    }
  }
}

TEST_F(UrlEncodedTest, BodyOverTheLimitIsRefusedUnread) {
  env_.Set("REQUEST_METHOD", "POST");
  env_.Set("CONTENT_TYPE", "application/x-www-form-urlencoded");
  struct Case {
    const char* length;
    int expected;
    size_t left_unread;
  };
  // 8 MB is read (the short body then ends early); one byte more is refused before a read.
  const Case cases[] = {
      {"8388608", kCgiErrShortInput, 0},
      {"8388609", kCgiErrBodyTooLarge, 3},
  };
  for (const Case& c : cases) {
    env_.Set("CONTENT_LENGTH", c.length);
    PipeInput input("a=1");
    EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, input.fd()), c.expected)
        << c.length;
    char rest[8];
    // After the writer has closed its end, read returns exactly the bytes the decoder left behind:
    // 0 or 3.
    EXPECT_EQ(read(input.fd(), rest, sizeof rest), static_cast<ssize_t>(c.left_unread)) << c.length;
  }
}

TEST_F(UrlEncodedTest, ReadErrors) {
  env_.Set("REQUEST_METHOD", "POST");
  env_.Set("CONTENT_TYPE", nullptr);
  env_.Set("CONTENT_LENGTH", "10");
  // With no readable input, length 10 answers kCgiErrShortBlock, while length 5000 answers
  // kCgiErrRead.
  EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, -1), kCgiErrShortBlock);
  env_.Set("CONTENT_LENGTH", "5000");
  EXPECT_EQ(DecodeRequest(&request_, "", {}, RequestLimits{}, -1), kCgiErrRead);
}

TEST_F(UrlEncodedTest, DecodingAgainReleasesTheOldRequest) {
  ASSERT_EQ(Get("a=1&b=2"), 2);
  // The second decode replaces the first, so only "c" remains.
  ASSERT_EQ(Get("c=3"), 1);
  EXPECT_EQ(PairsOf(request_), (Pairs{{"c", "3"}}));
  NUNVList list;
  ASSERT_EQ(request_.ToNVList(&list), 0);
  const char* value = nullptr;
  // Find answers 1 for a name that is present and gives its value. The list holds only the pair
  // from the latest decode.
  ASSERT_EQ(list.Find("c", &value), 1);
  EXPECT_STREQ(value, "3");
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
