/*
 * The PostgreSQL dialect: a stateless class in an anonymous namespace, handed out only through the
 * single static object that CdDBPGDialect returns. Statement builders ask it for PostgreSQL forms
 * of locking, LIKE escaping, paging, NULL ordering and column definitions. Row counting is done
 * with statement-level triggers that read transition tables. The trigger function is recreated
 * under an advisory lock keyed by its name. Error kinds are recognised by SQLSTATE alone, through
 * CdDBPGErrorCode.
 */
#include <string>
#include <vector>

#include "cddb/CdDBConnection_PG.h"
#include "cddb/CdDBDialect.h"

namespace {

class PGDialect : public CdDBDialect {
 public:
  const char* Name() const override { return "postgresql"; }

  // Readers never wait for writers (MVCC); rows to be changed are locked by FOR UPDATE.
  const char* NoLockHint() const override { return ""; }
  const char* UpdateLockHint() const override { return ""; }
  const char* UpdateLockClause() const override { return " FOR UPDATE"; }
  // A transaction-scoped advisory lock on the key: released by commit or rollback.
  void KeyLockStatement(const char* key, std::string* out) const override {
    *out = "SELECT pg_advisory_xact_lock(hashtext('";
    // Each single quote is doubled so the key stays inside the literal: the key a'b becomes
    // hashtext('a''b').
    for (const char* p = key; *p != '\0'; ++p) {
      if (*p == '\'') *out += '\'';
      *out += *p;
    }
    *out += "'))";
  }

  const char* IsNullFunction() const override { return "COALESCE"; }
  const char* ByteLengthFunction() const override { return "OCTET_LENGTH"; }
  const char* BinaryType() const override { return "bytea"; }

  void AppendColumn(const CdDBColumnDef& column, std::string* out) const override {
    *out += column.name + " " + column.type + "(" + column.length + ")";
  }

  // One ALTER TABLE, each column with its own ADD.
  void AddColumnsStatements(const char* table, const std::vector<CdDBColumnDef>& columns,
                            std::vector<std::string>* statements) const override {
    // Cleared first, so an empty column list leaves the vector empty rather than holding a stale
    // statement.
    statements->clear();
    if (columns.empty()) return;
    std::string statement = std::string("alter table ") + table;
    const char* separator = " add ";
    for (const CdDBColumnDef& column : columns) {
      statement += separator;
      AppendColumn(column, &statement);
      if (!column.unique_name.empty()) statement += " constraint " + column.unique_name + " unique";
      // Every column after the first needs its own ADD: two columns give "alter table T add C1
      // varchar(9) constraint T_C1_un unique, add C2 char(3)".
      separator = ", add ";
    }
    statements->push_back(statement);
  }

  void DropUniqueStatement(const char* table, const char* name, std::string* out) const override {
    *out = std::string("alter table ") + table + " drop constraint " + name + " ";
  }

  // Every pattern character is made literal with a backslash, for example % becomes \%. This
  // matches LikeEscapeChar and the ESCAPE clause below.
  void AppendLikeLiteral(char c, std::string* out) const override {
    *out += '\\';
    *out += c;
  }
  char LikeEscapeChar() const override { return '\\'; }
  const char* LikeEscapeClause() const override { return " ESCAPE '\\'"; }

  bool BackslashContinuesLine() const override { return false; }

  // The server skips the rows: they never travel to the client.
  bool AppendPaging(int offset, int count, std::string* sql) const override {
    // PostgreSQL always takes the clause, so callers never step past the rows themselves.
    AppendRowLimit(offset, count, sql);
    return true;
  }

  void AppendRowLimit(int offset, int count, std::string* sql) const override {
    *sql += " LIMIT " + std::to_string(count) + " OFFSET " + std::to_string(offset);
  }

  // PostgreSQL's own rule is the opposite: NULL sorts as the largest value.
  const char* NullsOrder(bool descending) const override {
    // This reverses PostgreSQL's default, giving the SQLite order that the interface asks for.
    return descending ? " NULLS LAST" : " NULLS FIRST";
  }

  // Statement triggers that count the statement's rows from its transition table: a batch of
  // a million rows moves the counter once. The function is (re)made first, under a lock that
  // makes two transactions creating tables at once take turns.
  void RowCounterDropStatements(const char* data_table,
                                std::vector<std::string>* statements) const override {
    statements->clear();
    // IF EXISTS lets the drop run on tables where some or all of the three triggers are missing.
    for (const char* suffix : kCdDBRowCounterTriggers)
      statements->push_back("DROP TRIGGER IF EXISTS " + std::string(data_table) + suffix + " ON " +
                            data_table);
  }

  void RowCounterStatements(const char* data_table, const char* counter_table, const char* function,
                            const char* table_id,
                            std::vector<std::string>* statements) const override {
    statements->clear();
    statements->emplace_back();
    // The lock comes first and is keyed by the function name, so transactions that recreate the
    // same function run one after another until each commits or rolls back.
    KeyLockStatement(function, &statements->back());
    // An UPDATE leaves changed at 0, so only CHANGE_COUNT moves. The table id reaches the function
    // as TG_ARGV[0].
    statements->push_back(std::string("CREATE OR REPLACE FUNCTION ") + function +
                          "() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                          "DECLARE\n"
                          "  changed bigint := 0;\n"
                          "BEGIN\n"
                          "  IF TG_OP = 'INSERT' THEN\n"
                          "    SELECT count(*) INTO changed FROM qvo_rows;\n"
                          "  ELSIF TG_OP = 'DELETE' THEN\n"
                          "    SELECT -count(*) INTO changed FROM qvo_rows;\n"
                          "  END IF;\n"
                          "  UPDATE " +
                          counter_table +
                          " SET ROW_COUNT = ROW_COUNT + changed, CHANGE_COUNT = CHANGE_COUNT + 1\n"
                          "    WHERE TABLE_ID = TG_ARGV[0];\n"
                          "  RETURN NULL;\n"
                          "END\n"
                          "$$");
    const struct {
      const char* suffix;
      const char* event;
      const char* transition;
    } kTriggers[] = {{kCdDBRowCounterTriggers[0], "INSERT", " REFERENCING NEW TABLE AS qvo_rows"},
                     {kCdDBRowCounterTriggers[1], "DELETE", " REFERENCING OLD TABLE AS qvo_rows"},
                     {kCdDBRowCounterTriggers[2], "UPDATE", ""}};
    for (const auto& trigger : kTriggers) {
      // For table T and id 7 this gives "CREATE TRIGGER T_rci AFTER INSERT ON T REFERENCING NEW
      // TABLE AS qvo_rows FOR EACH STATEMENT EXECUTE FUNCTION f('7')".
      statements->push_back(std::string("CREATE TRIGGER ") + data_table + trigger.suffix +
                            " AFTER " + trigger.event + " ON " + data_table + trigger.transition +
                            " FOR EACH STATEMENT EXECUTE FUNCTION " + function + "('" + table_id +
                            "')");
    }
  }

  // Only the SQLSTATE is compared, for unique_violation, undefined_column and undefined_table. The
  // message is ignored.
  bool IsError(CdDBErrorKind kind, int code, const char* /*message*/) const override {
    switch (kind) {
      case CdDBErrorKind::kDuplicateKey:
        return code == CdDBPGErrorCode("23505");
      case CdDBErrorKind::kColumnMissing:
        return code == CdDBPGErrorCode("42703");
      case CdDBErrorKind::kTableMissing:
        return code == CdDBPGErrorCode("42P01");
    }
    // Reached only for a value outside the enumerators.
    return false;
  }
};

}  // namespace

const CdDBDialect& CdDBPGDialect() {
  // A function-local static is built once on first use and lives to the end of the program, which
  // keeps returned references valid.
  static const PGDialect dialect;
  return dialect;
}
