/*
 * Tests QVOWnAppendCsvField, which appends one CSV field to a string, and QVOWnCsvUnguard, which
 * undoes its guard. With the guard on, a leading =, +, - or @ gets a quote in front, as does a
 * leading quote followed by one of those. Commas, quotes and line breaks wrap the field in double
 * quotes with inner quotes doubled.
 */
#include "qvown/QVOWnCsvField.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldCase {
  const char* label;
  std::string text;
  bool guard;
  std::string written;
};

TEST(QVOWnCsvField, WritesGuardedAndQuotedFields) {
  const FieldCase cases[] = {
      {"plain", "abc", true, "abc"},
      {"empty", "", true, ""},
      {"formula", "=SUM(A1)", true, "'=SUM(A1)"},
      {"plus", "+81 3", true, "'+81 3"},
      {"minus", "-1", true, "'-1"},
      {"at", "@cmd", true, "'@cmd"},
      {"number keeps its sign", "-1", false, "-1"},
      {"formula in the middle", "a=b", true, "a=b"},
      {"quote before a formula gets one more", "'=x", true, "''=x"},
      {"a lone quote stays", "'abc", true, "'abc"},
      {"comma", "a,b", true, "\"a,b\""},
      {"quote", "say \"hi\"", true, "\"say \"\"hi\"\"\""},
      {"line break", "a\nb", true, "\"a\nb\""},
      {"carriage return", "a\rb", true, "\"a\rb\""},
      {"guarded and quoted", "=a,b", true, "\"'=a,b\""},
      // The second byte of a Shift_JIS character may be "@"; only the first byte counts.
      {"double-byte character ending in @", "\x83\x40", true, "\x83\x40"},
  };
  for (const FieldCase& c : cases) {
    // Starting from "x," shows that the field is appended rather than replacing the string.
    std::string out = "x,";
    QVOWnAppendCsvField(c.text, c.guard, &out);
    EXPECT_EQ(out, "x," + c.written) << c.label;
  }
}

// Unguarding an exported field must restore the text exactly, even for texts that already begin
// with quotes.
TEST(QVOWnCsvField, UnguardGivesEveryExportedTextBack) {
  for (const std::string text :
       {"=SUM(A1)", "+1", "-", "@", "'=x", "''@y", "'abc", "'", "", "plain", "a=b"}) {
    std::string field;
    QVOWnAppendCsvField(text, true, &field);
    EXPECT_EQ(QVOWnCsvUnguard(field), text) << text;
  }
  // A quote a user typed before an ordinary text is kept.
  EXPECT_EQ(QVOWnCsvUnguard("'123"), "'123");
  EXPECT_EQ(QVOWnCsvUnguard("'"), "'");
}

}  // namespace
