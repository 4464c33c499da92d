/*
 * Fills a user table with generated rows. It finds the table by id or name and loads the users as
 * possible registrants. It keeps the columns that have a physical data column, together with their
 * names. QVOFillValues then supplies each row's values through the callback of CdSysDBAddRows. The
 * names list and the values of each row share one order: the two update-user columns first, then
 * the kept columns.
 */
#include "tools/QVOFill.h"

#include <memory>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdSysDBRowBatch.h"
#include "cddb/CdSysDBTableDef.h"
#include "nu/NUCp932.h"
#include "qvodb/QVOdbUser.h"
#include "tools/QVOCtlStatus.h"
#include "tools/QVOFillValues.h"

namespace {

int Fail(int rc, const std::string& message, std::string* error) {
  *error = message + " (" + std::to_string(rc) + ")";
  return rc;
}

// The user table of an id or a name: exactly one must match.
int FindTable(CdDBConnection* connection, const std::string& table,
              std::unique_ptr<CdSysDBTableDef>* found, std::string* error) {
  std::vector<std::unique_ptr<CdSysDBTableDef>> tables;
  int rc = CdSysDBTableDef::LoadAll(connection, kCdDBTablePrefix, &tables);
  if (rc != 0) return Fail(rc, "cannot read the tables", error);
  std::string name;
  // A name with no CP932 form cannot equal a stored name, so in that case only the id is matched.
  bool has_name = NUUtf8ToCp932(table, nullptr, &name);
  int matches = 0;
  for (auto& def : tables) {
    if (def->table_id == table || (has_name && def->name == name)) {
      ++matches;
      *found = std::move(def);
    }
  }
  if (matches == 1) return 0;
  found->reset();
  std::string reason =
      matches == 0 ? "no user table has the id or name " : "several user tables are named ";
  return Fail(kCtlErrNoTable, reason + table, error);
}

int LoadUsers(CdDBConnection* connection, std::vector<QVOFillUser>* users, std::string* error) {
  QVOdbUser table(kCdDBTablePrefix, connection->Dialect());
  int rc = table.SelectUsers(connection);
  if (rc != 0) return Fail(rc, "cannot read the users", error);
  // Result rows count from 1. Column 0 is the id and column 1 the name, and a NULL becomes an
  // empty text.
  for (int row = 1; row <= table.GetRowCount(); ++row) {
    const char* id = nullptr;
    const char* name = nullptr;
    rc = table.GetValue(row, 0, &id);
    if (rc == 0) rc = table.GetValue(row, 1, &name);
    if (rc != 0) return Fail(rc, "cannot read the users", error);
    users->push_back({id == nullptr ? "" : id, name == nullptr ? "" : name});
  }
  // Refused here because QVOFillValues needs at least one registrant to draw from.
  if (users->empty()) return Fail(kCtlErrNoUser, "the installation has no users", error);
  return 0;
}

}  // namespace

int QVOFillTable(CdDBConnection* connection, const QVOFillSettings& settings, std::string* table_id,
                 std::string* error) {
  table_id->clear();
  error->clear();
  if (settings.rows < 1)
    return Fail(kCtlErrArgument, "the number of rows must be 1 or more", error);
  std::unique_ptr<CdSysDBTableDef> table;
  int rc = FindTable(connection, settings.table, &table, error);
  if (rc != 0) return rc;
  std::vector<QVOFillUser> users;
  rc = LoadUsers(connection, &users, error);
  if (rc != 0) return rc;
  // The columns with a data column; a date-time or attachment-only column has none.
  std::vector<const CdColumn*> columns;
  // These two lead the list because NextRow writes the registrant's id and name into the first two
  // values.
  std::vector<std::string> names = {"UPDATE_USER_ID", "UPDATE_USER_NM"};
  for (const auto& column : table->columns) {
    std::string name;
    if (column->ColumnId() < 1 || CdColumnSqlType(column->ColumnType()) == nullptr ||
        CdColumnPhysicalName(column->ColumnId(), &name) != 0) {
      continue;
    }
    columns.push_back(column.get());
    // Pushed together with the column so that names[k + 2] and columns[k] stay paired.
    names.push_back(name);
  }
  QVOFillValues values(columns, users, settings.seed);
  std::string refused;
  // Checked before any row is written, so a table whose unique column cannot take row ids gets no
  // rows at all.
  if (!values.Fits(&refused)) {
    return Fail(kCtlErrArgument, "the unique column " + refused + " cannot take generated values",
                error);
  }
  rc = CdSysDBAddRows(connection, kCdDBTablePrefix, table->table_id.c_str(), names, settings.rows,
                      [&values](const std::string& id, const char** row_values) {
                        values.NextRow(id, row_values);
                      });
  if (rc != 0) {
    return Fail(rc, "cannot add rows to " + settings.table + ": " + connection->GetErrorMessage(),
                error);
  }
  *table_id = table->table_id;
  return 0;
}
