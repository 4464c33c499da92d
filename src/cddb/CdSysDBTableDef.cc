/*
 * Loads table definitions (a dictionary row plus its column rows) from the database, saves them to
 * and reads them from an NUioObjList, and issues the DDL of the data table: creating it with fixed
 * and user columns, unique constraints, sort indexes and its row counter, applying added and
 * dropped columns, and dropping it. The eight text fields of the table are reached through the
 * member pointers kTableFields, whose order matches both CdSysDBTable::Load's columns and
 * kTableFieldNames. Columns are owned by unique_ptr in columns. The DDL methods derive the data
 * table name from prefix and table_id each time, checking the id before any SQL is built.
 */
#include "cddb/CdSysDBTableDef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBRowCounter.h"
#include "cddb/CdSysDBSortIndex.h"
#include "cddb/CdSysDBTable.h"

namespace {

// Name of the list line written once per column.
constexpr const char* kColumnEntry = "COLUMN";
// Every field ends with "/" and a line feed; a "/" inside a field is doubled so it cannot end one.
constexpr const char* kFieldEnd = "/\n";

// The fixed columns of every data table and their char lengths.
struct FixedColumn {
  const char* name;
  const char* length;
};
// Lengths are texts handed to the dialect as char lengths; ID becomes the primary key.
constexpr FixedColumn kFixedColumns[] = {
    {"ID", "12"},
    {"REGIST_DATE", "14"},
    {"UPDATE_DATE", "14"},
    {"UPDATE_USER_ID", "12"},
    {"UPDATE_USER_NM", "128"},
    {"SEQNO", "12"},
};

// The table's fields in the order of the saved form, with their members.
std::string CdSysDBTableDef::*const kTableFields[] = {
    &CdSysDBTableDef::table_id,    &CdSysDBTableDef::status, &CdSysDBTableDef::regist_date,
    &CdSysDBTableDef::update_date, &CdSysDBTableDef::seqno,  &CdSysDBTableDef::name_a,
    &CdSysDBTableDef::name,        &CdSysDBTableDef::note,
};
// Parallel to kTableFields: Save writes and Read looks up each field under the name at the same
// index.
constexpr const char* kTableFieldNames[] = {"TABLE_ID", "STATUS", "REGIST_DATE", "UPDATE_DATE",
                                            "SEQNO",    "NAME_A", "NAME",        "NOTE"};

// The table id is checked before the name is built, so an unchecked id never reaches a statement.
int DataTableName(const std::string& prefix, const std::string& table_id, std::string* name) {
  int rc = CdColumnCheckTableId(table_id.c_str());
  if (rc != 0) return rc;
  *name = CdColumnDataTable(prefix.c_str(), table_id.c_str());
  return kCdDBOk;
}

// The physical name of a column record, which must be what its NAME_A says.
int PhysicalName(const CdColumn& column, int* column_id, std::string* name) {
  int rc = CdColumnParseInt(column.Get(CdColumnField::kColumnId).c_str(), column_id);
  if (rc != 0) return rc;
  // No physical name for the id counts as an unsafe id.
  rc = CdColumnPhysicalName(*column_id, name);
  if (rc != 0) return kCdDBErrIdUnsafe;
  // NAME_A must equal the name its COLUMN_ID yields, so the NAME_A text used later in statements
  // is that derived name.
  return *name == column.Get(CdColumnField::kNameA) ? kCdDBOk : kCdDBErrIdUnsafe;
}

// The definition of a user column's data column; *has_type is false for a type without one.
int DataColumn(const CdColumn& column, const std::string& table, CdDBColumnDef* def,
               bool* has_type) {
  // Null for a column type that has no data column.
  const char* type = CdColumnSqlType(column.ColumnType());
  *has_type = type != nullptr;
  int column_id = 0;
  // The name is checked even for a type without a data column, so a bad record fails either way.
  int rc = PhysicalName(column, &column_id, &def->name);
  // With no SQL type this returns 0 after the name check, and def is left without a type.
  if (rc != 0 || type == nullptr) return rc;
  int length = 0;
  rc = CdColumnParseInt(column.Get(CdColumnField::kColumnLen).c_str(), &length);
  if (rc != 0) return rc;
  // A length below 1 is refused.
  if (length < 1) return kCdDBErrArgument;
  def->type = type;
  // The stored length is what the column type makes of COLUMN_LEN.
  def->length = std::to_string(CdFindColumnType(column.ColumnType())->DataLength(length));
  // Empty for a column without the unique flag; CreateDataTable only adds constraints for
  // non-empty names.
  def->unique_name = column.IsUnique() ? CdSysDBTableDef::UniqueName(table, def->name) : "";
  return kCdDBOk;
}

int Run(CdDBConnection* connection, const std::string& sql) {
  return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
}

// The user columns with a COLUMN_ID of 1 or more, in SEQNO order.
std::vector<const CdColumn*> UserColumnsInOrder(
    const std::vector<std::unique_ptr<CdColumn>>& columns) {
  std::vector<const CdColumn*> ordered;
  for (const auto& column : columns) {
    if (column->ColumnId() >= 1) ordered.push_back(column.get());
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const CdColumn* a, const CdColumn* b) {
    // atol reads non-numeric SEQNO as 0; stable_sort keeps the definition order of ties, so SEQNO
    // "2", "1", "1" gives both "1" columns in their order, then "2".
    return atol(a->Get(CdColumnField::kSeqno).c_str()) <
           atol(b->Get(CdColumnField::kSeqno).c_str());
  });
  return ordered;
}

int LoadColumns(CdDBConnection* connection, const char* prefix, CdSysDBTableDef* def) {
  CdSysDBColumn columns(prefix, connection->Dialect());
  int rc = columns.LoadByIds(connection, def->table_id.c_str(), nullptr);
  if (rc != 0) return rc;
  for (int row = 1; row <= columns.GetRowCount(); ++row) {
    auto column = std::make_unique<CdColumn>();
    // Each field is copied by position, so the selection's columns must follow the CdColumnField
    // order.
    for (int field = 0; field < kCdColumnFieldCount; ++field) {
      const char* value = nullptr;
      rc = columns.GetValue(row, field, &value);
      if (rc != 0) return rc;
      column->Set(static_cast<CdColumnField>(field), value);
    }
    def->columns.push_back(std::move(column));
  }
  return kCdDBOk;
}

// Fills a definition from row `row` of a table selection and loads its columns.
int FromRow(CdDBConnection* connection, const char* prefix, const CdSysDBTable& tables, int row,
            CdSysDBTableDef* def) {
  // Field index equals the column index of CdSysDBTable::Load.
  for (size_t field = 0; field < std::size(kTableFields); ++field) {
    const char* value = nullptr;
    int rc = tables.GetValue(row, static_cast<int>(field), &value);
    if (rc != 0) return rc;
    // A null value becomes an empty text.
    def->*kTableFields[field] = value == nullptr ? "" : value;
  }
  def->prefix = prefix;
  // A table id that fails the check fails the whole load.
  int rc = DataTableName(def->prefix, def->table_id, &def->table_name);
  if (rc != 0) return rc;
  return LoadColumns(connection, prefix, def);
}

// "a/b" is written as "a//b/" followed by a line feed.
void AppendField(const std::string& text, std::string* out) {
  for (char c : text) {
    *out += c;
    if (c == '/') *out += '/';
  }
  *out += kFieldEnd;
}

// Splits a saved column entry into its fields and change mark: each piece ends at a "/" that
// is not doubled and is followed by a line feed.
int SplitColumnEntry(const char* entry, std::vector<std::string>* pieces) {
  // Starts with one empty piece that collects text until the first terminator.
  pieces->assign(1, std::string());
  for (const char* p = entry; *p != '\0'; ++p) {
    // A doubled "/" stands for one "/" in the field.
    if (p[0] == '/' && p[1] == '/') {
      pieces->back() += '/';
      ++p;
    } else if (p[0] == '/' && p[1] == '\n') {
      pieces->emplace_back();
      ++p;
    } else {
      pieces->back() += *p;
    }
  }
  // The text after the last piece must be empty.
  if (!pieces->back().empty()) return kCdDBErrArgument;
  // Removes the empty piece opened after the last terminator.
  pieces->pop_back();
  // kCdColumnFieldCount fields plus the change mark: with two fields, "a/\nb//c/\n0/\n" gives "a",
  // "b/c", "0" and is accepted.
  return pieces->size() == kCdColumnFieldCount + 1 ? kCdDBOk : kCdDBErrArgument;
}

int ColumnFromEntry(const char* entry, CdColumn* column) {
  std::vector<std::string> pieces;
  int rc = SplitColumnEntry(entry, &pieces);
  if (rc != 0) return rc;
  for (int field = 0; field < kCdColumnFieldCount; ++field) {
    column->Set(static_cast<CdColumnField>(field), pieces[static_cast<size_t>(field)].c_str());
  }
  int mark = 0;
  // The last piece is the change mark; a non-numeric mark rejects the entry.
  if (CdColumnParseInt(pieces.back().c_str(), &mark) != 0) return kCdDBErrArgument;
  column->set_change_mark(mark);
  return kCdDBOk;
}

}  // namespace

int CdSysDBTableDef::LoadAll(CdDBConnection* connection, const char* prefix,
                             std::vector<std::unique_ptr<CdSysDBTableDef>>* defs) {
  if (defs == nullptr) return kCdDBErrArgument;
  // Emptied first, so a null connection or prefix also leaves it empty.
  defs->clear();
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  int rc = CdDBGuarded([&] {
    CdSysDBTable tables(prefix, connection->Dialect());
    // Any failure to list tables is reported as kCdDBErrTableList, not as the underlying status.
    if (tables.LoadUserTables(connection) != 0) return kCdDBErrTableList;
    for (int row = 1; row <= tables.GetRowCount(); ++row) {
      auto def = std::make_unique<CdSysDBTableDef>();
      int rc = FromRow(connection, prefix, tables, row, def.get());
      if (rc != 0) return rc;
      defs->push_back(std::move(def));
    }
    return kCdDBOk;
  });
  // No partial list survives a failure.
  if (rc != 0) defs->clear();
  return rc;
}

int CdSysDBTableDef::Load(CdDBConnection* connection, const char* prefix, const char* table_id,
                          std::unique_ptr<CdSysDBTableDef>* def) {
  if (def == nullptr) return kCdDBErrArgument;
  // Reset first so *def stays null on every failure.
  def->reset();
  if (connection == nullptr || prefix == nullptr || table_id == nullptr || table_id[0] == '\0') {
    return kCdDBErrArgument;
  }
  // A comma would make LoadByIds read a list; only one id is allowed.
  if (strchr(table_id, ',') != nullptr) return kCdDBErrIdUnsafe;
  return CdDBGuarded([&] {
    CdSysDBTable tables(prefix, connection->Dialect());
    int rc = tables.LoadByIds(connection, table_id);
    if (rc != 0) return rc;
    // LoadByIds has no KIND condition, so tables of any kind are found here, unlike LoadAll.
    if (tables.GetRowCount() == 0) return kCdDBErrNoSuchRow;
    auto loaded = std::make_unique<CdSysDBTableDef>();
    rc = FromRow(connection, prefix, tables, 1, loaded.get());
    if (rc != 0) return rc;
    *def = std::move(loaded);
    return kCdDBOk;
  });
}

void CdSysDBTableDef::AppendColumn(const CdColumn& column) {
  // The definition keeps its own copy of the column.
  columns.push_back(std::make_unique<CdColumn>(column));
}

int CdSysDBTableDef::RemoveColumn(int column_id) {
  for (auto it = columns.begin(); it != columns.end(); ++it) {
    // Only the first column with the id is removed.
    if ((*it)->ColumnId() == column_id) {
      columns.erase(it);
      return kCdDBOk;
    }
  }
  return kCdDBErrNoSuchRow;
}

void CdSysDBTableDef::Free() {
  // Clears the eight table fields through the member pointers.
  for (std::string CdSysDBTableDef::*field : kTableFields) (this->*field).clear();
  prefix.clear();
  table_name.clear();
  columns.clear();
}

int CdSysDBTableDef::Save(NUioObjList* list) const {
  if (list == nullptr) return kCdDBErrArgument;
  // Cleared first, so a failure leaves no mix of old and new lines.
  list->Clear();
  return CdDBGuarded([&] {
    for (size_t field = 0; field < std::size(kTableFields); ++field) {
      // Any failure to set a line is reported as out of memory.
      if (list->SetLine(kTableFieldNames[field], (this->*kTableFields[field]).c_str()) != 0) {
        return kCdDBErrNoMemory;
      }
    }
    for (const auto& column : columns) {
      std::string entry;
      for (int field = 0; field < kCdColumnFieldCount; ++field) {
        AppendField(column->Get(static_cast<CdColumnField>(field)), &entry);
      }
      // The change mark is written as a last field after the column fields.
      AppendField(std::to_string(column->change_mark()), &entry);
      if (list->SetLine(kColumnEntry, entry.c_str()) != 0) return kCdDBErrNoMemory;
    }
    return kCdDBOk;
  });
}

int CdSysDBTableDef::Read(const NUioObjList& list, const char* table_prefix) {
  // Emptied first; a null prefix then leaves the definition empty.
  Free();
  if (table_prefix == nullptr) return kCdDBErrArgument;
  int rc = CdDBGuarded([&] {
    for (size_t field = 0; field < std::size(kTableFields); ++field) {
      const char* value = nullptr;
      // Every table field must be present in the list.
      if (list.GetValue(kTableFieldNames[field], &value) != 0) return kCdDBErrArgument;
      this->*kTableFields[field] = value;
    }
    prefix = table_prefix;
    int rc = DataTableName(prefix, table_id, &table_name);
    if (rc != 0) return rc;
    std::vector<const char*> entries;
    // Column lines come in list order, which becomes the order of columns.
    list.GetAll(kColumnEntry, &entries);
    for (const char* entry : entries) {
      auto column = std::make_unique<CdColumn>();
      rc = ColumnFromEntry(entry, column.get());
      if (rc != 0) return rc;
      columns.push_back(std::move(column));
    }
    return kCdDBOk;
  });
  // No partly read definition is kept.
  if (rc != 0) Free();
  return rc;
}

int CdSysDBTableDef::CreateDataTable(CdDBConnection* connection) const {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string table;
    int rc = DataTableName(prefix, table_id, &table);
    if (rc != 0) return rc;
    const CdDBDialect& dialect = connection->Dialect();
    std::string sql = "CREATE TABLE " + table + " (";
    for (const FixedColumn& fixed : kFixedColumns) {
      sql += ' ';
      // Fixed columns are plain char columns with the lengths above.
      dialect.AppendColumn({fixed.name, "char", fixed.length, ""}, &sql);
      // A primary key column may hold NULL in SQLite unless it says otherwise.
      if (strcmp(fixed.name, "ID") == 0) sql += " NOT NULL";
      sql += ',';
    }
    std::vector<CdDBColumnDef> unique;
    std::vector<std::string> sorted(std::begin(kCdSysDBSortedFixedColumns),
                                    std::end(kCdSysDBSortedFixedColumns));
    // User columns are written in SEQNO order; those of a type without a data column are skipped.
    for (const CdColumn* column : UserColumnsInOrder(columns)) {
      CdDBColumnDef def;
      bool has_type = false;
      rc = DataColumn(*column, table, &def, &has_type);
      if (rc != 0) return rc;
      if (!has_type) continue;
      sql += ' ';
      dialect.AppendColumn(def, &sql);
      sql += ',';
      // Unique constraints are added after the table exists, one statement each.
      if (!def.unique_name.empty()) unique.push_back(def);
      // The sort index list starts with the fixed columns, so their indexes are created before
      // those of user columns.
      if (CdSysDBHasSortIndex(*column)) sorted.push_back(def.name);
    }
    // ID is the primary key.
    sql += " CONSTRAINT " + table + "_PK PRIMARY KEY (ID))";
    rc = Run(connection, sql);
    if (rc != 0) return rc;
    for (const CdDBColumnDef& def : unique) {
      std::string statement;
      dialect.AddUniqueStatement(table.c_str(), def.name.c_str(), def.unique_name.c_str(),
                                 &statement);
      rc = Run(connection, statement);
      if (rc != 0) return rc;
    }
    for (const std::string& column : sorted) {
      rc = CdSysDBCreateSortIndex(connection, table, column);
      if (rc != 0) return rc;
    }
    // The row counter is created last, after every index.
    return CdSysDBCreateRowCounter(connection, prefix.c_str(), table_id.c_str());
  });
}

int CdSysDBTableDef::CreateAttachmentTable(CdDBConnection* connection, const char* prefix,
                                           const char* table_id, int column_id) {
  if (connection == nullptr || prefix == nullptr || table_id == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string data_table;
    int rc = DataTableName(prefix, table_id, &data_table);
    if (rc != 0) return rc;
    std::string column_name;
    rc = CdColumnPhysicalName(column_id, &column_name);
    // A column id below 1 is refused even when a physical name exists for it.
    if (rc != 0 || column_id < 1) return kCdDBErrArgument;
    std::string table = CdColumnAttachmentTable(prefix, table_id, column_id);
    const CdDBDialect& dialect = connection->Dialect();
    std::string sql = "create table " + table + " ( ";
    dialect.AppendColumn({"ID", "char", "12", ""}, &sql);
    sql += " not null , ";
    dialect.AppendColumn({"ATTACH_ID", "decimal", "9, 0", ""}, &sql);
    sql += " not null , ";
    dialect.AppendColumn({"DISPNAME", "varchar", "255", ""}, &sql);
    sql += "  , ";
    dialect.AppendColumn({"MIMETYPE", "varchar", "127", ""}, &sql);
    // The foreign key deletes a data row's attachments with it (on delete cascade).
    sql += std::string("  , ATTACH_BIN ") + dialect.BinaryType() + ",  constraint PK_" + table +
           " primary key(ID,ATTACH_ID) ,constraint FK_" + table + "_1 foreign key(ID) references " +
           data_table + "(ID) on delete cascade)";
    return Run(connection, sql);
  });
}

int CdSysDBTableDef::ApplyChanges(CdDBConnection* connection) const {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string table;
    int rc = DataTableName(prefix, table_id, &table);
    if (rc != 0) return rc;
    const CdDBDialect& dialect = connection->Dialect();
    // Everything is checked before the first statement is sent.
    std::vector<CdDBColumnDef> added;
    std::vector<const CdColumn*> dropped;
    // Every added and dropped column is checked before the first statement.
    for (const auto& column : columns) {
      if (column->change_mark() == kCdColumnToAdd) {
        CdDBColumnDef def;
        bool has_type = false;
        rc = DataColumn(*column, table, &def, &has_type);
        if (rc != 0) return rc;
        // An added column must have a data column; nothing has been sent yet.
        if (!has_type) return kCdDBErrColumnNotAddable;
        added.push_back(def);
      } else if (column->change_mark() == kCdColumnToDrop) {
        int column_id = 0;
        std::string name;
        rc = PhysicalName(*column, &column_id, &name);
        if (rc != 0) return rc;
        dropped.push_back(column.get());
      }
    }

    std::vector<std::string> statements;
    // The dialect may give several statements for the added columns, or none.
    dialect.AddColumnsStatements(table.c_str(), added, &statements);
    if (!statements.empty()) {
      // Several statements run as one script, so that a refused unique constraint leaves no
      // column added, as a single statement would.
      std::string script;
      for (const std::string& statement : statements) script += statement + ";\n";
      // A single statement is sent alone; several go through ExecuteScript.
      rc = statements.size() == 1 ? Run(connection, statements[0])
                                  : connection->ExecuteScript(script.c_str());
      // A duplicate key here means a new unique constraint met existing duplicates; it becomes
      // kCdDBErrUniqueOverDuplicates and is recorded as the last error.
      if (rc != 0 && connection->LastErrorIs(CdDBErrorKind::kDuplicateKey)) {
        SetLastDBError(kCdDBErrUniqueOverDuplicates);
        return kCdDBErrUniqueOverDuplicates;
      }
      if (rc != 0) return rc;
    }
    // Sort indexes are made after the columns they cover exist.
    for (const auto& column : columns) {
      if (column->change_mark() != kCdColumnToAdd || !CdSysDBHasSortIndex(*column)) continue;
      rc = CdSysDBCreateSortIndex(connection, table, column->Get(CdColumnField::kNameA));
      if (rc != 0) return rc;
    }

    for (const CdColumn* column : dropped) {
      const std::string& name = column->Get(CdColumnField::kNameA);
      // SQLite drops no column that an index holds.
      rc = CdSysDBDropSortIndex(connection, table, name);
      if (rc != 0) return rc;
      // A unique constraint is dropped before its column.
      if (column->IsUnique()) {
        std::string drop_unique;
        dialect.DropUniqueStatement(table.c_str(), UniqueName(table, name).c_str(), &drop_unique);
        rc = Run(connection, drop_unique);
        if (rc != 0) return rc;
      }
      std::string drop_column = "alter table " + table;
      drop_column += " drop column  " + name + " ";
      rc = Run(connection, drop_column);
      // A column already gone is not a failure.
      if (rc != 0 && !connection->LastErrorIs(CdDBErrorKind::kColumnMissing)) return rc;
    }

    // Attachment tables of added columns are created after the data columns.
    for (const auto& column : columns) {
      if (column->change_mark() != kCdColumnToAdd ||
          !CdColumnHasAttachmentTable(column->ColumnType())) {
        continue;
      }
      rc = CreateAttachmentTable(connection, prefix.c_str(), table_id.c_str(), column->ColumnId());
      if (rc != 0) return rc;
    }

    for (const CdColumn* column : dropped) {
      if (!CdColumnHasAttachmentTable(column->ColumnType())) continue;
      std::string attachments =
          CdColumnAttachmentTable(prefix.c_str(), table_id.c_str(), column->ColumnId());
      rc = Run(connection, "drop table " + attachments);
      // An attachment table already gone is not a failure.
      if (rc != 0 && !connection->LastErrorIs(CdDBErrorKind::kTableMissing)) return rc;
    }
    return kCdDBOk;
  });
}

std::string CdSysDBTableDef::UniqueName(const std::string& data_table, const std::string& column) {
  // For data table T and column C the name is "T_C_un".
  return data_table + "_" + column + "_un";
}

int CdSysDBTableDef::DropTables(CdDBConnection* connection) const {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string table;
    int rc = DataTableName(prefix, table_id, &table);
    if (rc != 0) return rc;
    for (const auto& column : columns) {
      // Attachment tables go before the data table, which their foreign key references; column ids
      // below 1 have none.
      if (!CdColumnHasAttachmentTable(column->ColumnType()) || column->ColumnId() < 1) continue;
      rc = Run(connection, "DROP TABLE " + CdColumnAttachmentTable(prefix.c_str(), table_id.c_str(),
                                                                   column->ColumnId()));
      // Unlike ApplyChanges, a missing attachment table fails the drop.
      if (rc != 0) return rc;
    }
    rc = Run(connection, "DROP TABLE " + table);
    if (rc != 0) return rc;
    // The row counter is dropped last, after the data table.
    return CdSysDBDropRowCounter(connection, prefix.c_str(), table_id.c_str());
  });
}
