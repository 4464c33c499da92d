/*
 * Tests the per-type column objects that CdFindColumnType returns by code, and the free helpers
 * around them. The methods covered are Normalize for stored values, CheckEntry for entered values,
 * CheckPosted and ReadPosted for form fields, ConvertImport for imported text, and ExportText
 * through CdAppendCsvField. Each table-driven test builds a column with MakeColumn, or with
 * EntryColumn when the must flag matters, over the shared kChoices list, then calls one method per
 * case. Out values start as "old" and out flags start opposite to the expected result, so every
 * case proves the method wrote them. Password cases pass FakeHash so a stored value shows whether
 * the typed text was hashed.
 */
#include "cddb/CdColumnType.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ColumnFixture.h"
#include "cddb/CdColumnChoices.h"
#include "cddb/CdDBStatus.h"

namespace {

using qvotest::MakeColumn;

// SELVAL of four choices, two with labels.
constexpr const char* kChoices = "\tA:Apple\tB:Banana\tC\tD:\t";

// A hash that shows what it was given, so a test can see the plain text never is stored.
int FakeHash(const char* plain, std::string* hash) {
  *hash = std::string("$y$hash-of-") + plain;
  // FakeHash always returns 0, so no case here exercises a failing hash.
  return 0;
}

// Codes 3 to 9, 12, 16 to 20 and 22 to 24 each give an object whose Code() echoes the lookup.
TEST(CdColumnTypeTest, EveryKnownCodeHasItsObjectAndUnknownCodesNone) {
  for (int code : {3, 4, 5, 6, 7, 8, 9, 12, 16, 17, 18, 19, 20, 22, 23, 24}) {
    const CdColumnType* type = CdFindColumnType(code);
    ASSERT_NE(type, nullptr) << code;
    EXPECT_EQ(type->Code(), code);
  }
  // Gaps inside that range, zero, a code past 24 and negatives all give null.
  for (int code : {0, 1, 2, 10, 11, 13, 21, 25, -1}) {
    EXPECT_EQ(CdFindColumnType(code), nullptr) << code;
  }
}

// Choices are split at tabs. The text before the first colon is the code and the rest is the
// label: "A:Apple" gives A and Apple. "C" has no colon and uses its code as its label. "D:" has an
// empty label and is kept whole as both code and label.
TEST(CdColumnTypeTest, SplitsChoicesIntoCodesAndLabels) {
  std::vector<CdColumnChoice> choices = CdColumnChoices(kChoices);
  ASSERT_EQ(choices.size(), 4U);
  EXPECT_EQ(choices[0].code, "A");
  EXPECT_EQ(choices[0].label, "Apple");
  EXPECT_EQ(choices[2].code, "C");
  EXPECT_EQ(choices[2].label, "C");
  EXPECT_EQ(choices[3].code, "D:");
  EXPECT_EQ(choices[3].label, "D:");
  // Empty entries between tabs are skipped: 1200 leading tabs followed by "x\ty" still give just
  // two choices.
  EXPECT_EQ(CdColumnChoices(std::string(1200, '\t') + "x\ty").size(), 2U);
}

// Normalize writes the stored form on success and clears the out value on every failure. Numbers
// are trimmed, and COLUMN_LEN counts only their digits: " -123 " fits length 3 as "-123". Every
// rejected date or date-time, including the impossible 20230229, is reported as
// kCdDBErrValueTooLong. Eight blanks become "", a date-time keeps its trailing blanks, and checked
// boxes are reordered to choice order.
TEST(CdColumnTypeTest, ChecksAndNormalizesStoredValues) {
  struct Case {
    // type is a column type code; len is COLUMN_LEN as text, read through MakeColumn.
    int type;
    const char* len;
    const char* text;
    int status;
    const char* value;
  } cases[] = {
      {3, "5", "abcde", kCdDBOk, "abcde"},
      {3, "5", "abcdef", kCdDBErrValueTooLong, ""},
      {3, "4", "\x93\xfa\x96\x7b", kCdDBOk, "\x93\xfa\x96\x7b"},
      {5, "3", " -123 ", kCdDBOk, "-123"},
      {5, "3", "1234", kCdDBErrValueTooLong, ""},
      {5, "9", "1.5", kCdDBErrNotNumber, ""},
      {5, "9", "1e3", kCdDBErrNotNumber, ""},
      {5, "9", "-", kCdDBErrNotNumber, ""},
      {6, "8", "20240229", kCdDBOk, "20240229"},
      {6, "8", "20230229", kCdDBErrValueTooLong, ""},
      {6, "8", "2024031", kCdDBErrValueTooLong, ""},
      {6, "8", "2024 315", kCdDBErrValueTooLong, ""},
      {6, "8", "", kCdDBOk, ""},
      {12, "14", "20240315235959", kCdDBOk, "20240315235959"},
      {12, "14", "20240315240000", kCdDBErrValueTooLong, ""},
      {12, "14", "20240315", kCdDBErrValueTooLong, ""},
      {12, "14", "2024031507    ", kCdDBOk, "2024031507    "},
      {6, "8", "        ", kCdDBOk, ""},
      {8, "10", "B", kCdDBOk, "B"},
      {8, "10", "Banana", kCdDBErrNoSuchChoice, ""},
      {9, "10", "D:", kCdDBOk, "D:"},
      {7, "20", "\tC\tA\t", kCdDBOk, "\tA\tC\t"},
      {7, "20", "\tA\tX\t", kCdDBErrNoSuchChoice, ""},
      {7, "4", "\tA\tB\t", kCdDBErrValueTooLong, ""},
  };
  // Single-choice cases want a code: "B" passes but its label "Banana" is kCdDBErrNoSuchChoice.
  // For check boxes, "\tA\tB\t" is five bytes and fails length 4.
  for (const Case& c : cases) {
    // Starting from "old" shows that a failure clears the value rather than leaving it.
    std::string value = "old";
    EXPECT_EQ(
        CdFindColumnType(c.type)->Normalize(MakeColumn(c.type, c.len, kChoices), c.text, &value),
        c.status)
        << c.type << " " << c.text;
    EXPECT_EQ(value, c.value) << c.type << " " << c.text;
  }
}

// A column as the entry checks read it: COLUMN_LEN, MUSTCHK and COLUMN_ATTR.
CdColumn EntryColumn(int type, const char* len, bool must, const char* attrs = "") {
  // The shared kChoices list lets the choice types of the entry checks be built the same way as in
  // the other tests.
  CdColumn column = MakeColumn(type, len, kChoices, attrs);
  // MUSTCHK is stored as the text "1" or "0".
  column.Set(CdColumnField::kMustChk, must ? "1" : "0");
  return column;
}

// CheckEntry applies the must rule first, then the type's own rules, as the case groups below
// show.
TEST(CdColumnTypeTest, ChecksEnteredValuesAgainstTheColumnsRules) {
  constexpr bool kMust = true;
  constexpr bool kFree = false;
  // Eight and fourteen blanks are the empty forms of a date and of a date-time, and count as
  // nothing typed.
  const std::string blanks8(8, ' ');
  const std::string blanks14(14, ' ');
  struct Case {
    int type;
    const char* len;
    bool must;
    const char* attrs;
    // A std::string rather than a pointer, so cases can hold the 5000-byte text and the blank
    // strings.
    std::string value;
    int status;
  } cases[] = {
      // Texts: the must rule, then COLUMN_LEN in bytes (a two-byte character counts 2).
      {3, "5", kMust, "", "", kCdDBErrMustBeFilled},
      {3, "5", kFree, "", "", kCdDBOk},
      {3, "5", kMust, "", "abcde", kCdDBOk},
      {3, "5", kFree, "", "abcdef", kCdDBErrValueTooLong},
      {4, "4", kFree, "", "\x93\xfa\x96\x7b", kCdDBOk},
      {4, "3", kFree, "", "a\x93\xfa\x96\x7b", kCdDBErrValueTooLong},
      {4, "0", kMust, "", std::string(5000, 'x'), kCdDBOk},
      // Numbers: whole, within COLUMN_LEN as stored, within TLIMIT and BLIMIT.
      {5, "5", kMust, "", "", kCdDBErrMustBeFilled},
      {5, "5", kFree, "", "", kCdDBOk},
      {5, "5", kFree, "", "-0012\n", kCdDBOk},
      {5, "5", kFree, "", "42 \t\r\n", kCdDBOk},
      {5, "9", kFree, "", "1e3", kCdDBErrNotNumber},
      {5, "9", kFree, "", "12a", kCdDBErrNotNumber},
      {5, "9", kFree, "", "-", kCdDBErrNotNumber},
      {5, "9", kFree, "", "1.5", kCdDBErrNotNumber},
      {5, "9", kFree, "", " 12", kCdDBErrNotNumber},
      {5, "9", kFree, "", "+12", kCdDBErrNotNumber},
      {5, "9", kFree, "", "   ", kCdDBErrNotNumber},
      {5, "3", kFree, "", "123", kCdDBOk},
      {5, "3", kFree, "", "-123", kCdDBErrValueTooLong},
      {5, "3", kFree, "", "1234", kCdDBErrValueTooLong},
      {5, "9", kFree, "TLIMIT=100", "100", kCdDBOk},
      {5, "9", kFree, "TLIMIT=100", "101", kCdDBErrAboveLimit},
      {5, "9", kFree, "TLIMIT=100", "00100", kCdDBOk},
      {5, "9", kFree, "TLIMIT=-5", "-4", kCdDBErrAboveLimit},
      {5, "9", kFree, "TLIMIT=-5", "-6", kCdDBOk},
      {5, "9", kFree, "BLIMIT=-10", "-10", kCdDBOk},
      {5, "9", kFree, "BLIMIT=-10", "-11", kCdDBErrBelowLimit},
      {5, "9", kFree, "BLIMIT=0", "-0", kCdDBOk},
      {5, "9", kFree, "BLIMIT=0", "-1", kCdDBErrBelowLimit},
      {5, "30", kFree, "TLIMIT=99999999999999999999", "100000000000000000000", kCdDBErrAboveLimit},
      {5, "9", kFree, "UNIT_L=$\tBLIMIT=1\tTLIMIT=9", "10", kCdDBErrAboveLimit},
      {5, "9", kFree, "UNIT_L=$\tBLIMIT=1\tTLIMIT=9", "0", kCdDBErrBelowLimit},
      {5, "9", kFree, "TLIMIT=ten", "1000", kCdDBOk},
      {5, "9", kFree, "TLIMIT=1", "", kCdDBOk},
      // Dates: eight digits of a calendar date; eight blanks are nothing.
      {6, "8", kMust, "", "", kCdDBErrMustBeFilled},
      {6, "8", kMust, "", blanks8, kCdDBErrMustBeFilled},
      {6, "8", kFree, "", blanks8, kCdDBOk},
      {6, "8", kMust, "", "20240229", kCdDBOk},
      {6, "8", kFree, "", "20240230", kCdDBErrBadDate},
      {6, "8", kFree, "", "20230229", kCdDBErrBadDate},
      {6, "8", kFree, "", "00000101", kCdDBErrBadDate},
      {6, "8", kFree, "", "2024    ", kCdDBErrBadDate},
      {6, "8", kFree, "", "2024031", kCdDBErrBadDate},
      {6, "8", kFree, "", "202403155", kCdDBErrBadDate},
      {6, "8", kFree, "", "2024/3/1", kCdDBErrBadDate},
      {6, "8", kFree, "", "   ", kCdDBErrBadDate},
      // Dates and times: the time may stop after the hour or the minute, never skip a part.
      {12, "14", kMust, "", "", kCdDBErrMustBeFilled},
      {12, "14", kMust, "", blanks14, kCdDBErrMustBeFilled},
      {12, "14", kFree, "", blanks14, kCdDBOk},
      {12, "14", kFree, "", "20240101235959", kCdDBOk},
      {12, "14", kFree, "", "20240101      ", kCdDBOk},
      {12, "14", kFree, "", "2024010112    ", kCdDBOk},
      {12, "14", kFree, "", "202401011230  ", kCdDBOk},
      {12, "14", kFree, "", "20240101  30  ", kCdDBErrBadDate},
      {12, "14", kFree, "", "2024010112  05", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240101    05", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240101240000", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240101126000", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240101120060", kCdDBErrBadDate},
      {12, "14", kFree, "", "202401011 0000", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240230120000", kCdDBErrBadDate},
      {12, "14", kFree, "", "        120000", kCdDBErrBadDate},
      {12, "14", kFree, "", "20240101", kCdDBErrBadDate},
      // Check boxes: no box checked leaves no code.
      {7, "20", kMust, "", "", kCdDBErrMustBeFilled},
      {7, "20", kMust, "", "\t\t", kCdDBErrMustBeFilled},
      {7, "20", kMust, "", "\tA\t", kCdDBOk},
      {7, "20", kFree, "", "", kCdDBOk},
      // Single choices, users and customers: only the must rule.
      {8, "1", kMust, "", "", kCdDBErrMustBeFilled},
      {8, "1", kMust, "", "Banana", kCdDBOk},
      {9, "1", kMust, "", "", kCdDBErrMustBeFilled},
      {9, "1", kFree, "", "", kCdDBOk},
      {18, "1", kMust, "", "", kCdDBErrMustBeFilled},
      {18, "1", kMust, "", "000000000001", kCdDBOk},
      {22, "1", kMust, "", "", kCdDBErrMustBeFilled},
      {22, "1", kFree, "", "", kCdDBOk},
      // Attachments: the value is the number of attached files.
      {16, "0", kMust, "", "", kCdDBErrMustBeFilled},
      {16, "0", kMust, "", "0", kCdDBErrMustBeFilled},
      {16, "0", kMust, "", "2", kCdDBOk},
      {17, "8", kMust, "", "-1", kCdDBErrMustBeFilled},
      {17, "8", kMust, "", "1", kCdDBOk},
      {17, "8", kFree, "", "0", kCdDBOk},
      // Passwords: the plain text typed; the mask is nothing typed.
      {20, "8", kMust, "", "", kCdDBErrMustBeFilled},
      {20, "8", kMust, "", kCdPasswordMask, kCdDBErrMustBeFilled},
      {20, "8", kFree, "", kCdPasswordMask, kCdDBOk},
      {20, "8", kMust, "", "12345678", kCdDBOk},
      {20, "8", kMust, "", "123456789", kCdDBErrValueTooLong},
      // Filled by the system or by a pop-up of codes: nothing to check.
      {19, "1", kMust, "", "", kCdDBOk},
      {23, "1", kMust, "", "", kCdDBOk},
      {24, "1", kMust, "", std::string(10, 'x'), kCdDBOk},
  };
  // Some outcomes differ from Normalize. For numbers, COLUMN_LEN counts the minus here, so "-123"
  // fails length 3. A COLUMN_LEN of "0" on a text area sets no limit. TLIMIT and BLIMIT compare by
  // value: "00100" equals 100, "-0" meets 0, and 21-digit numbers compare correctly. A limit that
  // is not a number, like "ten", is ignored, and an empty value skips the limits. For attachments,
  // must needs a count above zero. Types 19, 23 and 24 always pass.
  for (const Case& c : cases) {
    EXPECT_EQ(
        CdFindColumnType(c.type)->CheckEntry(EntryColumn(c.type, c.len, c.must, c.attrs), c.value),
        c.status)
        << c.type << " len=" << c.len << " must=" << c.must << " [" << c.attrs << "] [" << c.value
        << "]";
  }
}

// A form's fields are checked as typed: the parts of a date, the checked boxes, and a
// password before it is hashed; an existing row keeps a password left empty or masked.
TEST(CdColumnTypeTest, ChecksPostedFieldsBeforeTheirStoredForm) {
  // Every case checks column 1 with COLUMN_LEN 8 and the must flag set.
  struct Case {
    int type;
    // Field name to posted text; a name not in the map reads as null through the lambda.
    std::map<std::string, std::string> posted;
    // Whether the row already exists. This lets a password left empty or masked keep its stored
    // hash.
    bool existing_row;
    int status;
  } cases[] = {
      {6,
       {{"COL000000001.1", "2024"}, {"COL000000001.2", "2"}, {"COL000000001.3", "30"}},
       false,
       kCdDBErrBadDate},
      {6,
       {{"COL000000001.1", "2024"}, {"COL000000001.2", "2"}, {"COL000000001.3", "29"}},
       false,
       kCdDBOk},
      {6,
       {{"COL000000001.1", ""}, {"COL000000001.2", ""}, {"COL000000001.3", ""}},
       true,
       kCdDBErrMustBeFilled},
      {7, {}, true, kCdDBErrMustBeFilled},
      {7, {{"COL000000001.2", "B"}}, true, kCdDBOk},
      {20, {{"COL000000001", "12345678"}}, false, kCdDBOk},
      {20, {{"COL000000001", "123456789"}}, true, kCdDBErrValueTooLong},
      {20, {{"COL000000001", ""}}, false, kCdDBErrMustBeFilled},
      {20, {{"COL000000001", kCdPasswordMask}}, false, kCdDBErrMustBeFilled},
      {20, {}, false, kCdDBErrMustBeFilled},
      {20, {{"COL000000001", ""}}, true, kCdDBOk},
      {20, {{"COL000000001", kCdPasswordMask}}, true, kCdDBOk},
  };
  // Dates are checked from their parts .1, .2 and .3 (year, month, day), so 2024, 2, 30 is a bad
  // date. Check boxes are checked from one part per choice position. A password is checked as
  // typed: nine characters fail length 8 even on an existing row.
  for (const Case& c : cases) {
    // Adapts the case's map to CdPostedValue, returning null for any field that was not posted.
    CdPostedValue posted = [&c](const std::string& field) -> const char* {
      auto found = c.posted.find(field);
      return found == c.posted.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(CdFindColumnType(c.type)->CheckPosted(EntryColumn(c.type, "8", true), "COL000000001",
                                                    nullptr, posted, c.existing_row),
              c.status)
        << c.type << " existing=" << c.existing_row;
  }
}

// ReadPosted reads fields named with the "_s" suffix after any part number and always returns
// kCdDBOk here. Text is stored as typed, including "<", and a missing field stores "". Date parts
// are zero-padded, so 2024, 3, 15 becomes 20240315. With TYPE=2 the two-digit year 24 becomes
// 2024. Blank month and day become blanks, while an empty year empties the whole date.
TEST(CdColumnTypeTest, ReadsPostedFormsBack) {
  struct Case {
    // attr is COLUMN_ATTR, where TYPE=2 selects the two-digit year form of a date.
    int type;
    const char* attr;
    std::map<std::string, std::string> posted;
    const char* value;
    bool changed;
  } cases[] = {
      {3, "", {{"COL000000001_s", "a<b"}}, "a<b", true},
      {3, "", {}, "", true},
      {6,
       "",
       {{"COL000000001.1_s", "2024"}, {"COL000000001.2_s", "3"}, {"COL000000001.3_s", "15"}},
       "20240315",
       true},
      {6,
       "TYPE=2",
       {{"COL000000001.1_s", "24"}, {"COL000000001.2_s", "03"}, {"COL000000001.3_s", "05"}},
       "20240305",
       true},
      {6,
       "",
       {{"COL000000001.1_s", "2024"}, {"COL000000001.2_s", " "}, {"COL000000001.3_s", " "}},
       "2024    ",
       true},
      {6, "", {{"COL000000001.1_s", ""}, {"COL000000001.2_s", " "}}, "", true},
      {12,
       "",
       {{"COL000000001.1_s", "2024"},
        {"COL000000001.2_s", "12"},
        {"COL000000001.3_s", "31"},
        {"COL000000001.4_s", "7"},
        {"COL000000001.5_s", "5"},
        {"COL000000001.6_s", "0"}},
       "20241231070500",
       true},
      {12, "", {{"COL000000001.4_s", " "}}, "", true},
      {7,
       "",
       {{"COL000000001.2_s", "B"}, {"COL000000001.3_s", "C"}, {"COL000000001.4_s", ""}},
       "\tB\tC\t",
       true},
      {7, "", {{"COL000000001.1_s", "x"}}, "\tA\t", true},
      {7, "", {}, "", true},
      {20, "", {{"COL000000001_s", ""}}, "", false},
      {20, "", {{"COL000000001_s", "***************"}}, "", false},
      {20, "", {{"COL000000001_s", "secret"}}, "$y$hash-of-secret", true},
  };
  // For check boxes, a non-empty part n selects the n-th choice whatever its text: .1 "x" gives A,
  // and .4 "" leaves D out. A password left empty or equal to the mask reports no change and an
  // empty value. Any other password is stored through the hash.
  for (const Case& c : cases) {
    CdPostedValue posted = [&c](const std::string& field) -> const char* {
      auto found = c.posted.find(field);
      return found == c.posted.end() ? nullptr : found->second.c_str();
    };
    std::string value = "old";
    // Set opposite to the expected flag, so each case shows ReadPosted assigned it.
    bool changed = !c.changed;
    EXPECT_EQ(CdFindColumnType(c.type)->ReadPosted(MakeColumn(c.type, "20", kChoices, c.attr),
                                                   "COL000000001", "s", posted, FakeHash, &value,
                                                   &changed),
              kCdDBOk)
        << c.type << " " << c.value;
    EXPECT_EQ(value, c.value) << c.type;
    EXPECT_EQ(changed, c.changed) << c.type << " " << c.value;
  }
}

// ConvertImport sets made only when it produced a stored form; otherwise made is false and the
// value is "". Dates accept slashes or dashes and unpadded parts, and "2024/3" gives day 00. Text
// already in stored form, or a date with a trailing time, is left unmade. A date-time without a
// time gets 000000.
TEST(CdColumnTypeTest, ConvertsImportedTexts) {
  struct Case {
    int type;
    const char* attr;
    const char* text;
    int status;
    bool made;
    const char* value;
  } cases[] = {
      {3, "", "as it came", kCdDBOk, false, ""},
      {6, "", "2024/3/15", kCdDBOk, true, "20240315"},
      {6, "", "2024-03-05", kCdDBOk, true, "20240305"},
      {6, "TYPE=2", "24/3/5", kCdDBOk, true, "20240305"},
      {6, "", "2024/3", kCdDBOk, true, "20240300"},
      {6, "", "20240315", kCdDBOk, false, ""},
      {6, "", "2024/03/15 1", kCdDBOk, false, ""},
      {12, "", "2024/3/15 7:05:09", kCdDBOk, true, "20240315070509"},
      {12, "", "2024-3-15", kCdDBOk, true, "20240315000000"},
      {7, "", "A:Banana:C", kCdDBOk, true, "\tA\tB\tC\t"},
      {7, "", ":Apple", kCdDBOk, true, "\tA\t"},
      {7, "", "A:Cherry", kCdDBErrNoSuchChoice, false, ""},
      {7, "", "", kCdDBOk, false, ""},
      {8, "", "Banana", kCdDBOk, true, "B"},
      {9, "", "C", kCdDBOk, true, "C"},
      {9, "", "Apple ", kCdDBErrNoSuchChoice, false, ""},
      {20, "", "***************", kCdDBOk, false, ""},
      {20, "", "", kCdDBOk, false, ""},
      {20, "", "pw", kCdDBOk, true, "$y$hash-of-pw"},
  };
  // Check boxes take colon-separated codes or labels, skip empty entries, and reject unknown ones.
  // Single choices match a code or a label exactly, so a trailing space fails. A password of the
  // mask or of nothing is not made; any other is hashed.
  for (const Case& c : cases) {
    std::string value = "old";
    bool made = !c.made;
    EXPECT_EQ(CdFindColumnType(c.type)->ConvertImport(MakeColumn(c.type, "20", kChoices, c.attr),
                                                      c.text, FakeHash, &value, &made),
              c.status)
        << c.type << " " << c.text;
    EXPECT_EQ(made, c.made) << c.type << " " << c.text;
    EXPECT_EQ(value, c.value) << c.type << " " << c.text;
  }
  // A 256-byte password is refused as too long before hashing, leaving made false and the value
  // empty.
  std::string value;
  bool made = true;
  EXPECT_EQ(CdFindColumnType(20)->ConvertImport(MakeColumn(20, "20"), std::string(256, 'x').c_str(),
                                                FakeHash, &value, &made),
            kCdDBErrValueTooLong);
  EXPECT_FALSE(made);
  EXPECT_EQ(value, "");
}

// ExportText gives the display form and CdAppendCsvField quotes it. A field with a comma, quote or
// newline is wrapped in quotes with inner quotes doubled. Dates gain slashes and keep blank parts
// as two spaces. Check boxes show labels joined by colons ("Apple:C"), a single choice shows its
// label, and a password always shows the mask whatever the stored hash.
TEST(CdColumnTypeTest, ExportsTheDisplayTextAsOneCsvField) {
  struct Case {
    int type;
    const char* value;
    const char* field;
  } cases[] = {
      {3, "plain", "plain"},
      {3, "a,\"b\"\nc", "\"a,\"\"b\"\"\nc\""},
      {6, "20240315", "2024/03/15"},
      {6, "2024    ", "2024/  /  "},
      {12, "20240315070509", "2024/03/15 07:05:09"},
      {7, "\tA\tC\t", "Apple:C"},
      {8, "B", "Banana"},
      {9, "", ""},
      {20, "$y$stored-hash", "***************"},
  };
  for (const Case& c : cases) {
    std::string field;
    CdAppendCsvField(
        CdFindColumnType(c.type)->ExportText(MakeColumn(c.type, "20", kChoices), c.value), &field);
    EXPECT_EQ(field, c.field) << c.type << " " << c.value;
  }
}

// The suffix follows an underscore and the part a dot, with the part before the suffix. A null or
// empty suffix adds nothing.
TEST(CdColumnTypeTest, FieldNamesCarrySuffixAndPart) {
  EXPECT_EQ(CdColumnFieldName("COL000000001", nullptr), "COL000000001");
  EXPECT_EQ(CdColumnFieldName("COL000000001", ""), "COL000000001");
  EXPECT_EQ(CdColumnFieldName("COL000000001", "to"), "COL000000001_to");
  EXPECT_EQ(CdColumnFieldName("COL000000001", nullptr, 2), "COL000000001.2");
  EXPECT_EQ(CdColumnFieldName("COL000000001", "to", 3), "COL000000001.3_to");
}

}  // namespace

// A text column's data length is its COLUMN_LEN. A password's grows to at least 128 for a length
// of 20, and a larger length such as 300 is kept as is.
TEST(CdColumnTypeDataLength, APasswordColumnHoldsItsHashWhateverItsLength) {
  EXPECT_EQ(CdFindColumnType(kCdColumnText)->DataLength(20), 20);
  // A hash with its method and salt is far longer than a password of 20 bytes.
  EXPECT_GE(CdFindColumnType(kCdColumnPassword)->DataLength(20), 128);
  EXPECT_EQ(CdFindColumnType(kCdColumnPassword)->DataLength(300), 300);
}

// Each listed code is checked against both roles, so every other type in the list must answer
// false to each.
TEST(CdColumnTypeRoles, OnlyAUserColumnHoldsAUserIdAndOnlyAPasswordIsSecret) {
  for (int code : {kCdColumnText, kCdColumnNumber, kCdColumnUser, kCdColumnLinkText,
                   kCdColumnPassword, kCdColumnCustomer, kCdColumnAttachmentText}) {
    const CdColumnType* type = CdFindColumnType(code);
    ASSERT_NE(type, nullptr) << code;
    EXPECT_EQ(type->HoldsUserId(), code == kCdColumnUser) << code;
    EXPECT_EQ(type->IsSecret(), code == kCdColumnPassword) << code;
  }
}

// Date-time, attachment, user and link types are not editable in a list, unlike the plain typed
// types.
TEST(CdColumnTypeRoles, OnlyTypedValuesOfADataColumnAreEditableInAList) {
  const std::map<int, bool> cases = {
      {kCdColumnText, true},        {kCdColumnTextArea, true},
      {kCdColumnNumber, true},      {kCdColumnDate, true},
      {kCdColumnMultiChoice, true}, {kCdColumnSingleChoice, true},
      {kCdColumnListChoice, true},  {kCdColumnDateTime, false},
      {kCdColumnAttachment, false}, {kCdColumnAttachmentText, false},
      {kCdColumnUser, false},       {kCdColumnLinkText, false},
  };
  for (const auto& [code, editable] : cases) {
    const CdColumnType* type = CdFindColumnType(code);
    ASSERT_NE(type, nullptr) << code;
    EXPECT_EQ(type->EditableInList(), editable) << code;
  }
}
