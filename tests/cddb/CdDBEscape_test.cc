/*
 * Tests the literal escaper, the needs-escape check and the id check. Quotes are doubled, and a
 * two-byte character whose second byte is 0x5C is copied whole rather than read as a backslash.
 * Characters listed in like_chars are made literal in whatever way the dialect asks.
 * LineContinuationDialect forwards every hook to the sqlite dialect except the LIKE and
 * line-continuation hooks, so the same escaper can be checked under bracket-style LIKE literals
 * and the backslash-line-break rule.
 */
#include "cddb/CdDBEscape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cddb/CdDBDialect.h"
#include "cddb/CdDBStatus.h"

namespace {

// SQL Server's rule for a backslash before a line break, on top of the SQLite fragments.
class LineContinuationDialect : public CdDBDialect {
 public:
  const char* Name() const override { return "test"; }
  const char* NoLockHint() const override { return base_.NoLockHint(); }
  const char* UpdateLockHint() const override { return base_.UpdateLockHint(); }
  const char* UpdateLockClause() const override { return base_.UpdateLockClause(); }
  void KeyLockStatement(const char* key, std::string* out) const override {
    base_.KeyLockStatement(key, out);
  }
  const char* IsNullFunction() const override { return base_.IsNullFunction(); }
  const char* ByteLengthFunction() const override { return base_.ByteLengthFunction(); }
  const char* BinaryType() const override { return base_.BinaryType(); }
  void AppendColumn(const CdDBColumnDef& column, std::string* out) const override {
    base_.AppendColumn(column, out);
  }
  void AddColumnsStatements(const char* table, const std::vector<CdDBColumnDef>& columns,
                            std::vector<std::string>* statements) const override {
    base_.AddColumnsStatements(table, columns, statements);
  }
  void DropUniqueStatement(const char* table, const char* name, std::string* out) const override {
    base_.DropUniqueStatement(table, name, out);
  }
  // Makes a character literal by wrapping it in brackets instead of prefixing an escape character.
  // Because of that, LikeEscapeChar is '\0' and no ESCAPE clause is emitted.
  void AppendLikeLiteral(char c, std::string* out) const override {
    *out += '[';
    *out += c;
    *out += ']';
  }
  char LikeEscapeChar() const override { return '\0'; }
  const char* LikeEscapeClause() const override { return ""; }
  bool BackslashContinuesLine() const override { return true; }
  bool AppendPaging(int offset, int count, std::string* sql) const override {
    return base_.AppendPaging(offset, count, sql);
  }
  void AppendRowLimit(int offset, int count, std::string* sql) const override {
    base_.AppendRowLimit(offset, count, sql);
  }
  const char* NullsOrder(bool descending) const override { return base_.NullsOrder(descending); }
  void RowCounterStatements(const char* data_table, const char* counter_table, const char* function,
                            const char* table_id,
                            std::vector<std::string>* statements) const override {
    base_.RowCounterStatements(data_table, counter_table, function, table_id, statements);
  }
  void RowCounterDropStatements(const char* data_table,
                                std::vector<std::string>* statements) const override {
    base_.RowCounterDropStatements(data_table, statements);
  }
  bool IsError(CdDBErrorKind kind, int code, const char* message) const override {
    return base_.IsError(kind, code, message);
  }

 private:
  // Binds to the dialect object that CdDBDialectFor returns for "sqlite", which must be non-null.
  const CdDBDialect& base_ = *CdDBDialectFor("sqlite");
};

// like_chars is nullptr for a plain literal. expected is the output that follows the "<" prefix.
struct EscapeCase {
  const char* what;
  const char* text;
  const char* like_chars;
  const char* expected;
};

TEST(CdDBEscapeTest, EscapesForSQLiteAndPostgreSQL) {
  // sqlite and postgresql must give the same output for every case. With like_chars set, backslash
  // acts as the LIKE escape, so a literal backslash is doubled. Without like_chars, it is kept as
  // it is.
  const EscapeCase cases[] = {
      {"plain", "abc", nullptr, "abc"},
      {"quote doubled", "O'Neil", nullptr, "O''Neil"},
      {"0x5C second byte kept", "\x83\x5C\x95\x5C'", nullptr, "\x83\x5C\x95\x5C''"},
      {"stray lead byte before a quote", "\x81'x", nullptr, "\x81''x"},
      {"lead byte at the end", "a\x81", nullptr, "a\x81"},
      {"backslash before a line break kept", "a\\\nb\\\rc", nullptr, "a\\\nb\\\rc"},
      {"LIKE characters made literal", "50%_x", "%_", "50\\%\\_x"},
      {"LIKE escape character doubled", "a\\b%", "%", "a\\\\b\\%"},
      {"0x5C second byte in a pattern", "\x95\x5C%'", "%", "\x95\x5C\\%''"},
  };
  for (const char* driver : {"sqlite", "postgresql"}) {
    for (const EscapeCase& c : cases) {
      // Starting non-empty shows that CdDBEscape appends to out rather than overwriting it.
      std::string out = "<";
      CdDBEscape(*CdDBDialectFor(driver), c.text, &out, c.like_chars);
      EXPECT_EQ(out, std::string("<") + c.expected) << driver << ": " << c.what;
    }
  }
  std::string out;
  // Null text appends nothing.
  CdDBEscape(*CdDBDialectFor("sqlite"), nullptr, &out);
  EXPECT_EQ(out, "");
}

TEST(CdDBEscapeTest, LineContinuationAndBracketsWhereTheDialectNeedsThem) {
  LineContinuationDialect dialect;
  std::string out;
  CdDBEscape(dialect, "a\\\nb\\\rc\\d", &out);
  // A backslash before a line break is doubled and followed by an extra "\n". For example, "\\\n"
  // becomes "\\\\\n\n" and "\\\r" becomes "\\\\\n\r". A backslash before anything else, as in
  // "c\\d", is left alone.
  EXPECT_EQ(out, "a\\\\\n\nb\\\\\n\rc\\d");
  // 0xFD starts no character, so the backslash after it is one; "表" ends in 0x5C.
  out.clear();
  // The lone 0xFD leaves the next backslash a real one, so it gets the line-break treatment. In
  // the pair 0x95 0x5C, the 0x5C belongs to the character, so the newline after it is copied
  // unchanged.
  CdDBEscape(dialect, "\xFD\\\n\x95\x5C\n", &out);
  EXPECT_EQ(out, "\xFD\\\\\n\n\x95\x5C\n");
  out.clear();
  // Both % and [ go inside brackets, and the quote is still doubled.
  CdDBEscape(dialect, "50%[x'", &out, "%[");
  EXPECT_EQ(out, "50[%][[]x''");
}

TEST(CdDBEscapeTest, NeedsEscapeAndIdCheck) {
  struct Case {
    const char* text;
    bool needs_escape;
    int id_status;
  } cases[] = {
      {"000000000001", false, kCdDBOk},
      {"0000000000012", false, kCdDBErrIdLength},
      {"1'", true, kCdDBErrIdUnsafe},
      {"1\\\n", true, kCdDBErrIdUnsafe},
      {"1\\\r", true, kCdDBErrIdUnsafe},
      {"1\\2", false, kCdDBOk},
      {"\x83\x5C\n", false, kCdDBOk},
      {"\x81'", true, kCdDBErrIdUnsafe},
      {"\xFD\\\n", true, kCdDBErrIdUnsafe},  // 0xFD starts no character
      {"", false, kCdDBOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CdDBNeedsEscape(c.text), c.needs_escape) << c.text;
    EXPECT_EQ(CdDBCheckId(c.text), c.id_status) << c.text;
  }
  // Null text needs no escaping, yet the id check rejects null as an argument error.
  EXPECT_FALSE(CdDBNeedsEscape(nullptr));
  EXPECT_EQ(CdDBCheckId(nullptr), kCdDBErrArgument);
}

}  // namespace
