/*
 * These tests cover the refer-path helpers. QVOParseReferPath splits a relative path into one of
 * two forms: a work-area reference (an "att"-prefixed area, a set key and a stored file name) or a
 * saved-row reference (table id, row id, column and attachment number). The two makers build those
 * same strings. The case table fixes which texts parse, and it requires that a refused text leaves
 * the output parts empty. The maker tests require that a built string reads back as the same parts
 * and that a refusal clears the output text. QVOMakeReferUrl must percent-encode every query value
 * and turn null values into empty ones.
 */
#include "qvobase/QVOReferPath.h"

#include <gtest/gtest.h>

#include <string>

#include "qvobase/QVOStatus.h"

namespace {

using std::string_literals::operator""s;

// The parser drops the "att" prefix from the first component to get the area, so "attcdbdataentry"
// gives area "cdbdataentry" and kind kWorkArea.
TEST(QVOReferPathTest, ReadsAWorkAreaFile) {
  QVOReferPath path;
  ASSERT_EQ(QVOParseReferPath("attcdbdataentry/COL000000007/att0003.pdf", &path), 0);
  EXPECT_EQ(path.kind, QVOReferKind::kWorkArea);
  EXPECT_EQ(path.area, "cdbdataentry");
  EXPECT_EQ(path.set_key, "COL000000007");
  EXPECT_EQ(path.stored_name, "att0003.pdf");
}

// A saved-row path has exactly four components, and the last is parsed as a number. "9999" is the
// largest the case table accepts, because "10000" is refused.
TEST(QVOReferPathTest, ReadsASavedRowAttachment) {
  QVOReferPath path;
  ASSERT_EQ(QVOParseReferPath("000000000042/0lx3k9a2b7cd/COL000000012/9999", &path), 0);
  EXPECT_EQ(path.kind, QVOReferKind::kSavedRow);
  EXPECT_EQ(path.table_id, "000000000042");
  EXPECT_EQ(path.row_id, "0lx3k9a2b7cd");
  EXPECT_EQ(path.column, "COL000000012");
  EXPECT_EQ(path.attach_id, 9999);
}

TEST(QVOReferPathTest, TakesOnlyTheTwoFormsWithSafeComponents) {
  struct Case {
    std::string text;
    bool good;
  };
  // The limits come from these cases. A stored name is "att" plus 4 to 9 digits (att001 and
  // att1234567890 fail), with an optional single extension of 1 to 16 letters or digits. A set key
  // may hold "_" and "-". A table id is exactly 12 letters or digits, a row id 1 to 12 of them,
  // and a column is "COL" plus 9 digits in upper case. The attachment number runs from 1 up, with
  // no leading zero.
  const Case cases[] = {
      {"attform/key/att0001", true},
      {"attform/key/att0001.JPEG", true},
      {"attform/sv_x-1/att123456789.tar", true},
      {"attform/key/att0001.abcdefghijklmnop", true},
      {"000000000001/a/COL000000001/1", true},
      {"000000000001/ABCdef123456/COL999999999/10", true},
      {"0lx3k9a2b7cd/a/COL000000001/1", true},
      // Not relative, or leaving the directory.
      {"/attform/key/att0001", false},
      {"attform/../key/att0001", false},
      {"attform/key/../att0001", false},
      {"att../key/att0001", false},
      {"attform/ke..y/att0001", false},
      {"attform/./att0001", false},
      // Empty components and separators of other systems.
      {"attform//key/att0001", false},
      {"attform/key/att0001/", false},
      {"attform\\key\\att0001", false},
      {"attform/key\\x/att0001", false},
      // NUL, control bytes, blanks, bytes outside ASCII.
      {"attform/key/att0001\0.txt"s, false},
      {"attform/key\n/att0001", false},
      {"attform/key/att0001\x7f", false},
      {"attform/k y/att0001", false},
      {"attform/\x82\xa0/att0001", false},
      {"", false},
      {std::string(2049, 'a'), false},
      // Work area components out of form.
      {"att/key/att0001", false},
      {"form/key/att0001", false},
      {"attform/key/att001", false},
      {"attform/key/att1234567890", false},
      {"attform/key/file0001", false},
      {"attform/key/att0001.", false},
      {"attform/key/att0001.p-f", false},
      {"attform/key/att0001.abcdefghijklmnopq", false},
      {"attform/key/att0001.tar.gz", false},
      {"attform/key", false},
      {"attform/key/sub/att0001", false},
      // Saved row components out of form.
      {"00000000001/a/COL000000001/1", false},
      {"0000000000012/a/COL000000001/1", false},
      {"00000000000_/a/COL000000001/1", false},
      {"000000000001/abcdefghijklm/COL000000001/1", false},
      {"000000000001/a_b/COL000000001/1", false},
      {"000000000001/a/COL00000001/1", false},
      {"000000000001/a/col000000001/1", false},
      {"000000000001/a/REGIST_DATE/1", false},
      {"000000000001/a/COL000000001/0", false},
      {"000000000001/a/COL000000001/01", false},
      {"000000000001/a/COL000000001/10000", false},
      {"000000000001/a/COL000000001/-1", false},
      {"000000000001/a/COL000000001/1/x", false},
  };
  // Each text is parsed into a fresh struct, so any parts left after a refusal can only come from
  // the parser itself.
  for (const Case& c : cases) {
    QVOReferPath path;
    const int rc = QVOParseReferPath(c.text, &path);
    // The brackets around the text in the failure message keep blanks and control bytes visible.
    EXPECT_EQ(rc, c.good ? 0 : kQVOErrReferPath) << "[" << c.text << "]";
    if (!c.good) {
      // A non-zero return must not leave a half-filled struct that a caller could still read from.
      EXPECT_TRUE(path.area.empty() && path.set_key.empty() && path.stored_name.empty() &&
                  path.table_id.empty() && path.attach_id == 0)
          << "[" << c.text << "] left parts behind";
    }
  }
}

// The work-area maker prefixes "att" to the area and joins the parts with "/". Its output is
// therefore the same string the first test parses.
TEST(QVOReferPathTest, MakersBuildWhatTheParserReadsBack) {
  std::string text;
  ASSERT_EQ(QVOMakeWorkAreaReferPath("cdbdataentry", "COL000000007", "att0012.png", &text), 0);
  EXPECT_EQ(text, "attcdbdataentry/COL000000007/att0012.png");
  ASSERT_EQ(QVOMakeSavedReferPath("000000000042", "0lx3k9a2b7cd", "COL000000012", 3, &text), 0);
  EXPECT_EQ(text, "000000000042/0lx3k9a2b7cd/COL000000012/3");
}

// The output starts non-empty so the test can see that each refusal resets it to "".
TEST(QVOReferPathTest, MakersRefuseWhatTheParserWouldNotTake) {
  std::string text = "left over";
  EXPECT_EQ(QVOMakeWorkAreaReferPath("form", "../other", "att0001", &text), kQVOErrReferPath);
  EXPECT_EQ(text, "");
  // A "/" in a part would move the others: the path must read back as the same parts.
  EXPECT_EQ(QVOMakeWorkAreaReferPath("form/key", "att0001", "att0002", &text), kQVOErrReferPath);
  // A null part is refused rather than being taken as empty.
  EXPECT_EQ(QVOMakeWorkAreaReferPath("form", nullptr, "att0001", &text), kQVOErrReferPath);
  EXPECT_EQ(QVOMakeWorkAreaReferPath("form", "key", "/etc/passwd", &text), kQVOErrReferPath);
  // Attachment number 0 is refused here, just as the parser refuses a final "/0".
  EXPECT_EQ(QVOMakeSavedReferPath("000000000042", "row", "COL000000012", 0, &text),
            kQVOErrReferPath);
  EXPECT_EQ(QVOMakeSavedReferPath("000000000042", "ro/w", "COL000000012", 1, &text),
            kQVOErrReferPath);
  EXPECT_EQ(text, "");
}

// Every value is encoded, including the path's own slashes (%2F). Each byte above 0x7F becomes its
// own %XX, so the trail byte shows up as %5C and not as a bare backslash.
TEST(QVOReferPathTest, UrlEncodesEveryValue) {
  // "表.pdf" in Shift_JIS: 0x95 0x5C, where the second byte is a backslash.
  EXPECT_EQ(
      QVOMakeReferUrl("attform/key/att0001.pdf", "application/pdf; x=\"a&b\"", "\x95\x5C.pdf"),
      "qvorefer.exe?fp=attform%2Fkey%2Fatt0001.pdf"
      "&mt=application%2Fpdf%3B%20x%3D%22a%26b%22&lnm=%95%5C.pdf");
  // Null content type and shown name still give the mt= and lnm= keys, each with an empty value.
  EXPECT_EQ(QVOMakeReferUrl("000000000001/a/COL000000001/1", nullptr, nullptr),
            "qvorefer.exe?fp=000000000001%2Fa%2FCOL000000001%2F1&mt=&lnm=");
}

}  // namespace
