#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "cddb/CdDBConnection_SQLite.h"
#include "cddb/CdDBDialect.h"

namespace {

bool IsTextType(const std::string& type) { return type == "varchar" || type == "char"; }

class SQLiteDialect : public CdDBDialect {
 public:
  const char* Name() const override { return "sqlite"; }

  // One writer at a time: a run that may write holds the write lock from the start of its
  // transaction, so reads need no hint and no row lock.
  const char* NoLockHint() const override { return ""; }
  const char* UpdateLockHint() const override { return ""; }
  const char* UpdateLockClause() const override { return ""; }
  void KeyLockStatement(const char* /*key*/, std::string* out) const override { out->clear(); }

  const char* IsNullFunction() const override { return "IFNULL"; }
  const char* ByteLengthFunction() const override { return "LENGTH"; }
  const char* BinaryType() const override { return "BLOB"; }

  // SQLite keeps any length in any column; a CHECK holds text columns to their length in
  // bytes, and its name tells the connection that the failure is "data too long".
  void AppendColumn(const CdDBColumnDef& column, std::string* out) const override {
    *out += column.name + " " + column.type + "(" + column.length + ")";
    if (IsTextType(column.type)) {
      *out += " CONSTRAINT " + column.name + kCdDBSQLiteLengthCheckSuffix + " CHECK(length(CAST(" +
              column.name + " AS BLOB))<=" + column.length + ")";
    }
  }

  // One column per ALTER TABLE, and no UNIQUE in it: the unique index comes after.
  void AddColumnsStatements(const char* table, const std::vector<CdDBColumnDef>& columns,
                            std::vector<std::string>* statements) const override {
    statements->clear();
    for (const CdDBColumnDef& column : columns) {
      std::string statement = std::string("alter table ") + table + " add ";
      AppendColumn(column, &statement);
      statements->push_back(statement);
    }
    for (const CdDBColumnDef& column : columns) {
      if (column.unique_name.empty()) continue;
      statements->emplace_back();
      AddUniqueStatement(table, column.name.c_str(), column.unique_name.c_str(),
                         &statements->back());
    }
  }

  // SQLite adds no constraint to an existing table: a unique index does the same work.
  void AddUniqueStatement(const char* table, const char* column, const char* name,
                          std::string* out) const override {
    *out = std::string("create unique index ") + name + " on " + table + "(" + column + ")";
  }

  void DropUniqueStatement(const char* /*table*/, const char* name,
                           std::string* out) const override {
    *out = std::string("drop index ") + name;
  }

  void AppendLikeLiteral(char c, std::string* out) const override {
    *out += '\\';
    *out += c;
  }
  char LikeEscapeChar() const override { return '\\'; }
  const char* LikeEscapeClause() const override { return " ESCAPE '\\'"; }

  bool BackslashContinuesLine() const override { return false; }

  // With a LIMIT, SQLite sorts into a B-tree that keeps LIMIT + OFFSET rows, which for a deep
  // page is several times slower than a plain sort read past the skipped rows.
  bool AppendPaging(int offset, int count, std::string* sql) const override {
    if (offset > 0) return false;
    *sql += " LIMIT " + std::to_string(count);
    return true;
  }

  void AppendRowLimit(int offset, int count, std::string* sql) const override {
    *sql += " LIMIT " + std::to_string(count) + " OFFSET " + std::to_string(offset);
  }

  const char* NullsOrder(bool /*descending*/) const override { return ""; }

  // SQLite as built here keeps no histogram of a column (no sqlite_stat4): even after ANALYZE
  // it takes any range for a small part of its index. "+" drops the column's affinity, which
  // changes no comparison: a bound is already a literal of the column's kind.
  const char* RangeColumnPrefix() const override { return "+"; }

  // Row triggers: each changed row moves the counter by one.
  void RowCounterDropStatements(const char* data_table,
                                std::vector<std::string>* statements) const override {
    statements->clear();
    for (const char* suffix : kCdDBRowCounterTriggers)
      statements->push_back("DROP TRIGGER IF EXISTS " + std::string(data_table) + suffix);
  }

  void RowCounterStatements(const char* data_table, const char* counter_table,
                            const char* /*function*/, const char* table_id,
                            std::vector<std::string>* statements) const override {
    const struct {
      const char* suffix;
      const char* event;
      const char* rows;
    } kTriggers[] = {{kCdDBRowCounterTriggers[0], "INSERT", "ROW_COUNT=ROW_COUNT+1,"},
                     {kCdDBRowCounterTriggers[1], "DELETE", "ROW_COUNT=ROW_COUNT-1,"},
                     {kCdDBRowCounterTriggers[2], "UPDATE", ""}};
    statements->clear();
    for (const auto& trigger : kTriggers) {
      statements->push_back(std::string("CREATE TRIGGER ") + data_table + trigger.suffix +
                            " AFTER " + trigger.event + " ON " + data_table + " BEGIN UPDATE " +
                            counter_table + " SET " + trigger.rows +
                            "CHANGE_COUNT=CHANGE_COUNT+1 WHERE TABLE_ID='" + table_id + "'; END");
    }
  }

  bool IsError(CdDBErrorKind kind, int code, const char* message) const override {
    bool plain_error = (code & 0xff) == SQLITE_ERROR;
    switch (kind) {
      case CdDBErrorKind::kDuplicateKey:
        return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
      case CdDBErrorKind::kColumnMissing:
        return plain_error && message != nullptr && strncmp(message, "no such column", 14) == 0;
      case CdDBErrorKind::kTableMissing:
        return plain_error && message != nullptr && strncmp(message, "no such table", 13) == 0;
    }
    return false;
  }
};

}  // namespace

const CdDBDialect& CdDBSQLiteDialect() {
  static const SQLiteDialect dialect;
  return dialect;
}
