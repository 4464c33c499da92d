/*
 * Tests the import reader. QVOWnImportSplitFields and QVOWnImportCleanField turn one line into
 * trimmed fields. QVOWnImportFile::Open is called first, then NextLine yields each line's fields
 * in Shift_JIS until its end flag is set. UTF-8 input comes back as Shift_JIS. UTF-16, NUL bytes
 * and broken encodings are refused at Open. A faulty later line is reported through
 * QVOWnImportFault with line, column and status, and reading goes on.
 */
#include "qvown/QVOWnImportFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "qvown/QVOWnImportFields.h"
#include "qvown/QVOWnImportStatus.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// Shift_JIS "あ" and "い", their UTF-8 forms, the full-width space in both.
#define SJIS_A "\x82\xA0"
#define SJIS_I "\x82\xA2"
#define UTF8_A "\xE3\x81\x82"
#define UTF8_I "\xE3\x81\x84"
#define BOM "\xEF\xBB\xBF"

TEST(QVOWnImportFieldsTest, SplitsAndCleansAsWritten) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      // A quoted comma and a doubled quote: a, comma, quote.
      {"\"a,\"\"\",x", {"a,\"", "x"}},
      {"\"\",\"\"\"\"", {"", "\""}},
      {"a,", {"a", ""}},
      {"", {""}},
      // An unclosed quote runs to the end of the line.
      {"\"a,b", {"a,b"}},
      // Text after the closing quote stays with its field.
      {"\"a\"b,c", {"ab", "c"}},
      // Leading spaces and full-width spaces, trailing spaces go; a trailing full-width space
      // and inner spaces stay.
      {"  x ,\x81\x40 \x81\x40y\x81\x40,a b", {"x", "y\x81\x40", "a b"}},
      // A two-byte character whose second byte is "," or a quote does not exist in Shift_JIS,
      // so "表" (0x95 0x5C) passes whole.
      {"\x95\x5C,\"\x95\x5C\"", {"\x95\x5C", "\x95\x5C"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> cleaned;
    for (const std::string& field : QVOWnImportSplitFields(c.line)) {
      cleaned.push_back(QVOWnImportCleanField(field));
    }
    EXPECT_EQ(cleaned, c.fields) << "line: " << c.line;
  }
}

TEST(QVOWnImportFieldsTest, CutsALongFieldWithoutHalfACharacter) {
  // The limit is 12000 bytes: one extra ASCII byte is simply dropped.
  const std::string long_ascii(12001, 'x');
  EXPECT_EQ(QVOWnImportCleanField(long_ascii), std::string(12000, 'x'));
  // Byte 12000 starts a two-byte character: the cut keeps 11999 bytes.
  const std::string split_char = std::string(11999, 'x') + SJIS_A;
  EXPECT_EQ(QVOWnImportCleanField(split_char), std::string(11999, 'x'));
  // 11998 x plus the two-byte character fill exactly 12000 bytes, so only the trailing z is cut.
  const std::string whole_char = std::string(11998, 'x') + SJIS_A + "z";
  EXPECT_EQ(QVOWnImportCleanField(whole_char), std::string(11998, 'x') + SJIS_A);
}

// Reads a whole file: the fields of each line up to the end, and the first fault.
struct ReadResult {
  // Status from Open; when it is not 0, no line is read.
  int open_status = 0;
  QVOWnImportFault fault;
  Lines lines;
};

// Reads the whole file as a caller would: a nonzero NextLine status records the fault and reading
// continues, and the end flag stops the loop. The loop is capped at 100 calls, so a reader that
// never signals the end cannot hang the test.
ReadResult ReadAll(const std::string& bytes) {
  qvotest::TempDir dir;
  const std::string path = dir.File("import.csv");
  qvotest::WriteFile(path, bytes);
  ReadResult result;
  QVOWnImportFile file;
  result.open_status = file.Open(path, &result.fault);
  if (result.open_status != 0) return result;
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<std::string> fields;
    bool end = false;
    QVOWnImportFault fault;
    const int rc = file.NextLine(&fields, &end, &fault);
    if (rc != 0) {
      // Only the first fault is kept, so a later faulty line cannot hide the one the test expects.
      if (result.fault.status == 0) result.fault = fault;
      continue;
    }
    if (end) break;
    result.lines.push_back(fields);
  }
  return result;
}

// Line ends may be CR LF, LF or CR alone, and the last line needs no end. An empty line stops
// reading, and a line of 8191 bytes is still accepted. UTF-8 with or without a byte order mark
// comes back as Shift_JIS.
TEST(QVOWnImportFileTest, ReadsLinesOfEitherEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::string line_8191(8191, 'x');
  const Case cases[] = {
      {"Shift_JIS with CR LF", "a," SJIS_A "\r\nb," SJIS_I "\r\n", {{"a", SJIS_A}, {"b", SJIS_I}}},
      {"line feeds, no end on the last line", "a\nb", {{"a"}, {"b"}}},
      {"CR-only line ends", "a,1\rb,2\r", {{"a", "1"}, {"b", "2"}}},
      {"an empty line ends the file", "a\n\nb\n", {{"a"}}},
      {"an empty CR LF line ends the file", "a\r\n\r\nb\r\n", {{"a"}}},
      {"an empty file", "", {}},
      {"a line of 8191 bytes is read whole", line_8191 + "\nb\n", {{line_8191}, {"b"}}},
      {"UTF-8 with a byte order mark", BOM UTF8_A "," UTF8_I "\r\n", {{SJIS_A, SJIS_I}}},
      {"UTF-8 without a byte order mark", "x," UTF8_A "\n\xE3\x80\x80y\n", {{"x", SJIS_A}, {"y"}}},
      {"ASCII with a byte order mark", BOM "a,b\n", {{"a", "b"}}},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadAll(c.bytes);
    EXPECT_EQ(result.open_status, 0) << c.name;
    EXPECT_EQ(result.fault.status, 0) << c.name << " line " << result.fault.line;
    EXPECT_EQ(result.lines, c.lines) << c.name;
  }
}

// These faults are found when the file is opened: Open returns the status, the fault names the
// line counted from 1, and no line is ever returned.
TEST(QVOWnImportFileTest, RefusesAFileOfTheWrongKindBeforeAnyLine) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    int line;
  };
  const Case cases[] = {
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "a\0,\0b\0\r\0\n\0",
                   12),
       kWnErrImportUtf16, 1},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0,\0b", 8), kWnErrImportUtf16, 1},
      {"a NUL byte", std::string("a,b\nc\0d\n", 8), kWnErrImportNulByte, 2},
      {"a lead byte without its second byte", "a\n" SJIS_A "\x82\n", kWnErrImportBadSjis, 2},
      {"a byte that is no Shift_JIS", "a\n\xFF\n", kWnErrImportBadSjis, 2},
      {"broken UTF-8 after a byte order mark", BOM "a\n" UTF8_A "\xE3\x81\n", kWnErrImportBadUtf8,
       2},
      {"broken UTF-8 after good UTF-8", UTF8_A "\n" UTF8_I "\xE3\x28\xA1\n", kWnErrImportBadUtf8,
       2},
      {"an overlong UTF-8 form", BOM "\xC0\xAF\n", kWnErrImportBadUtf8, 1},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadAll(c.bytes);
    EXPECT_EQ(result.open_status, c.status) << c.name;
    EXPECT_EQ(result.fault.status, c.status) << c.name;
    EXPECT_EQ(result.fault.line, c.line) << c.name;
    EXPECT_TRUE(result.lines.empty()) << c.name;
  }
}

// A line that is too long or cannot be converted is reported by NextLine and skipped, and the next
// line still reads. The emoji fault also names column 2, the field holding it, and the other
// faults give column 0.
TEST(QVOWnImportFileTest, AFaultyLineIsNamedAndTheNextLinesStillRead) {
  struct Case {
    const char* name;
    std::string bytes;
    QVOWnImportFault fault;
    Lines lines;
  };
  const std::string huge(100000, 'x');
  const std::string line_8192(8192, 'x');
  // The limit is counted in Shift_JIS: 8190 x plus a character of two bytes in Shift_JIS make
  // 8192, one over the 8191 accepted.
  const Case cases[] = {
      {"a line of 100,000 bytes",
       "a\n" + huge + "\nb\n",
       {2, 0, kWnErrImportLineTooLong},
       {{"a"}, {"b"}}},
      {"a line of 8192 bytes", line_8192 + "\r\nb\r\n", {1, 0, kWnErrImportLineTooLong}, {{"b"}}},
      // A UTF-8 line whose Shift_JIS form is over the limit.
      {"a UTF-8 line too long in Shift_JIS",
       BOM + std::string(8190, 'x') + UTF8_A "\nb\n",
       {1, 0, kWnErrImportLineTooLong},
       {{"b"}}},
      // An emoji has no Shift_JIS form.
      {"a character without a Shift_JIS form",
       UTF8_A ",a\nb,\"c,\xF0\x9F\x98\x80\"\nd\n",
       {2, 2, kWnErrImportNoSjisForm},
       {{SJIS_A, "a"}, {"d"}}},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadAll(c.bytes);
    EXPECT_EQ(result.open_status, 0) << c.name;
    EXPECT_EQ(result.fault.status, c.fault.status) << c.name;
    EXPECT_EQ(result.fault.line, c.fault.line) << c.name;
    EXPECT_EQ(result.fault.column, c.fault.column) << c.name;
    EXPECT_EQ(result.lines, c.lines) << c.name;
  }
}

// A missing file fails in Open with kWnErrImportOpen, given both as the return value and in the
// fault.
TEST(QVOWnImportFileTest, AMissingFileCannotBeOpened) {
  QVOWnImportFile file;
  QVOWnImportFault fault;
  EXPECT_EQ(file.Open("/nonexistent/import.csv", &fault), kWnErrImportOpen);
  EXPECT_EQ(fault.status, kWnErrImportOpen);
}

}  // namespace
