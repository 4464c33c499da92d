#include "cddb/CdSysDBUserTableCopy.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysDBViewWhere.h"
#include "cddb/CdSysTables.h"
#include "nu/NUSjisCut.h"

namespace {

// The text of a named column of a fetched row; null when the column is missing or NULL.
const char* Field(const CdDB& rows, int row, const char* column) {
  const char* value = nullptr;
  return rows.GetValueByName(row, column, &value) == 1 ? value : nullptr;
}

// A fetched value as a batch binds it: empty is NULL, as CdDB writes a column value.
const char* Bound(const CdDB& rows, int row, const char* column) {
  const char* value = Field(rows, row, column);
  return CdDBIsEmptyText(value) ? nullptr : value;
}

bool Is(const char* text, const char* expected) {
  return text != nullptr && strcmp(text, expected) == 0;
}

// One table's ids and names, source and copy.
struct CopyTarget {
  CdDBConnection* connection;
  const char* prefix;
  std::string source_id;
  std::string new_id;
  CdSysDBCopyMode mode;
};

// The column dictionary rows go in as one batch, as Add would write each: registered now,
// with the source's id, physical name and fields.
int CopyColumns(const CopyTarget& copy) {
  CdSysDBColumn columns(copy.prefix, copy.connection->Dialect());
  int rc = columns.LoadByIds(copy.connection, copy.source_id.c_str(), nullptr);
  if (rc != 0) return rc;
  if (columns.GetRowCount() == 0) return kCdDBOk;
  std::string now;
  rc = CdSysDB::NowText(&now);
  if (rc != 0) return rc;
  static constexpr const char* kCopied[] = {
      "COLUMN_ID", "NAME_A", "COLUMN_TYPE", "COLUMN_LEN", "NOCHG",       "MUSTCHK", "PKEY",
      "UNIQ",      "NAME",   "PREVAL",      "SELVAL",     "COLUMN_ATTR", "NOTE",    "SEQNO"};
  constexpr int kCopiedCount = static_cast<int>(std::size(kCopied));
  std::string sql = "INSERT INTO " + columns.GetTableName() + " (TABLE_ID,REGIST_DATE";
  for (const char* column : kCopied) sql += std::string(",") + column;
  sql += ") VALUES (?,?";
  for (int i = 0; i < kCopiedCount; ++i) sql += ",?";
  sql += ")";
  for (int row = 1; row <= columns.GetRowCount(); ++row) {
    if (CdDBIsEmptyText(Field(columns, row, "COLUMN_ID"))) return kCdDBErrNoColumn;
  }
  int row = 0;
  return copy.connection->ExecuteBatch(sql.c_str(), kCopiedCount + 2, [&](const char** values) {
    if (row == columns.GetRowCount()) return false;
    ++row;
    values[0] = copy.new_id.c_str();
    values[1] = now.c_str();
    for (int i = 0; i < kCopiedCount; ++i) values[i + 2] = Bound(columns, row, kCopied[i]);
    return true;
  });
}

int CopyAccess(const CopyTarget& copy, const char* table) {
  const std::string name = std::string(copy.prefix) + table;
  CdDBAcc access(copy.prefix, copy.connection->Dialect());
  int rc =
      access.SelectAccess(copy.connection, name.c_str(), 0, nullptr, copy.source_id.c_str(), false);
  if (rc != 0) return rc;
  CdDBAcc added(copy.prefix, copy.connection->Dialect());
  for (int row = 1; row <= access.GetRowCount(); ++row) {
    int kind = 0;
    rc = CdColumnParseInt(Field(access, row, "ACCKIND"), &kind);
    if (rc == 0) {
      rc = added.AddAccess(copy.connection, name.c_str(), kind, Field(access, row, "ASSIGN_ID"),
                           copy.new_id.c_str());
    }
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int CopyRights(const CopyTarget& copy) {
  if (copy.mode == CdSysDBCopyMode::kDefinitionOnly) return kCdDBOk;
  int rc = CopyAccess(copy, kCdSysTableAccAllDb);
  if (rc != 0 || copy.mode != CdSysDBCopyMode::kEveryRight) return rc;
  rc = CopyAccess(copy, kCdSysTableAccGroupDb);
  if (rc != 0) return rc;
  return CopyAccess(copy, kCdSysTableAccUserDb);
}

// The statement text with every naming of the source data table turned to the copy's.
std::string Renamed(const char* text, const std::string& from, const std::string& to) {
  std::string renamed = text != nullptr ? text : "";
  for (size_t at = renamed.find(from); at != std::string::npos;
       at = renamed.find(from, at + to.size())) {
    renamed.replace(at, from.size(), to);
  }
  return renamed;
}

bool KeepsView(CdSysDBCopyMode mode, const char* kind) {
  if (mode != CdSysDBCopyMode::kDefinitionOnly) return true;
  return Is(kind, kCdViewKindBase) || Is(kind, kCdViewKindImport) || Is(kind, kCdViewKindDefault);
}

bool KeepsViewColumn(CdSysDBCopyMode mode, const char* kind, const char* colseqno) {
  if (mode != CdSysDBCopyMode::kDefinitionOnly) return true;
  if (Is(kind, kCdViewKindImport)) return false;
  if (!Is(kind, kCdViewKindBase)) return true;
  int seqno = 0;
  return CdColumnParseInt(colseqno, &seqno) == 0 && seqno > 0;
}

// The view columns kept go in as one batch: a view has a row per column of the table, and
// one statement each would cost a round trip each.
int CopyViewColumns(const CopyTarget& copy, const char* kind, const char* source_view,
                    const std::string& new_view) {
  CdSysDBViewCol columns(copy.prefix, copy.connection->Dialect(), source_view, nullptr);
  int rc = columns.LoadListColumns(copy.connection, nullptr);
  if (rc != 0) return rc;
  std::vector<int> kept;
  for (int row = 1; row <= columns.GetRowCount(); ++row) {
    if (KeepsViewColumn(copy.mode, kind, Field(columns, row, "COLSEQNO"))) kept.push_back(row);
  }
  if (kept.empty()) return kCdDBOk;
  const std::string sql = "INSERT INTO " + columns.GetTableName() +
                          " (VIEW_ID,ID,TABLE_ID,COLUMN_ID,COLSEQNO,COLVIEW) VALUES (?,?,?,?,?,?)";
  size_t next = 0;
  return copy.connection->ExecuteBatch(sql.c_str(), 6, [&](const char** values) {
    if (next == kept.size()) return false;
    const int row = kept[next++];
    values[0] = new_view.c_str();
    values[1] = Bound(columns, row, "ID");
    values[2] = copy.new_id.c_str();
    values[3] = Bound(columns, row, "COLUMN_ID");
    values[4] = Bound(columns, row, "COLSEQNO");
    values[5] = Bound(columns, row, "COLVIEW");
    return true;
  });
}

int CopyConditions(const CopyTarget& copy, const char* source_view, const std::string& new_view) {
  CdSysDBViewWhere conditions(copy.prefix, copy.connection->Dialect());
  int rc = conditions.LoadViewConditions(copy.connection, source_view, nullptr);
  if (rc != 0) return rc;
  CdSysDBViewWhere added(copy.prefix, copy.connection->Dialect());
  for (int row = 1; row <= conditions.GetRowCount(); ++row) {
    std::string id;
    rc = added.AddCondition(copy.connection, copy.new_id.c_str(), new_view.c_str(),
                            Field(conditions, row, "COLUMN_ID"), Field(conditions, row, "COMPFLG"),
                            Field(conditions, row, "COMPVAL"), &id);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int CopyViews(const CopyTarget& copy) {
  CdSysDBView views(copy.prefix, copy.connection->Dialect());
  const std::string where = "TABLE_ID='" + copy.source_id + "'";
  int rc = views.LoadViews(copy.connection, where.c_str(), 0, 0, true);
  if (rc != 0) return rc;
  const std::string from = CdColumnDataTable(copy.prefix, copy.source_id.c_str());
  const std::string to = CdColumnDataTable(copy.prefix, copy.new_id.c_str());
  CdSysDBView added(copy.prefix, copy.connection->Dialect());
  for (int row = 1; row <= views.GetRowCount(); ++row) {
    const char* view_id = Field(views, row, "VIEW_ID");
    const char* kind = Field(views, row, "VIEW_KIND");
    if (CdDBIsEmptyText(view_id) || CdDBIsEmptyText(kind)) return kCdDBErrNoColumn;
    if (!KeepsView(copy.mode, kind)) continue;
    const char* sql_form = Field(views, row, "SQL_FORM");
    const char* sql_real = Field(views, row, "SQL_REAL");
    const std::string form = Renamed(sql_form, from, to);
    const std::string real = Renamed(sql_real, from, to);
    std::string new_view;
    rc = added.AddView(copy.connection, copy.new_id.c_str(), nullptr, kind,
                       sql_form != nullptr ? form.c_str() : nullptr,
                       sql_real != nullptr ? real.c_str() : nullptr, Field(views, row, "NOTE"),
                       &new_view);
    if (rc == 0) rc = CopyViewColumns(copy, kind, view_id, new_view);
    if (rc == 0 && Is(kind, kCdViewKindSearch)) rc = CopyConditions(copy, view_id, new_view);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

// The data table from the copied definition, so that it has the source's unique constraints
// and sort indexes as well, and the attachment tables.
int CreateTables(const CopyTarget& copy) {
  std::unique_ptr<CdSysDBTableDef> def;
  int rc = CdSysDBTableDef::Load(copy.connection, copy.prefix, copy.new_id.c_str(), &def);
  if (rc != 0) return rc;
  if (def->CreateDataTable(copy.connection) != 0) return kCdDBErrCopyDataTable;
  for (const auto& column : def->columns) {
    if (column->ColumnId() < 1 || !CdColumnHasAttachmentTable(column->ColumnType())) continue;
    rc = CdSysDBTableDef::CreateAttachmentTable(copy.connection, copy.prefix, copy.new_id.c_str(),
                                                column->ColumnId());
    if (rc != 0) return kCdDBErrCopyDataTable;
  }
  return kCdDBOk;
}

}  // namespace

CdSysDBCopyMode CdSysDBCopyModeOf(const char* choice) {
  if (Is(choice, "1")) return CdSysDBCopyMode::kEveryRight;
  if (Is(choice, "2")) return CdSysDBCopyMode::kDefinitionOnly;
  return CdSysDBCopyMode::kRightsForAll;
}

std::string CdSysDBCopyName(const char* header, const char* source_name) {
  const std::string whole =
      std::string(header != nullptr ? header : "") + (source_name != nullptr ? source_name : "");
  std::string name;
  NUSjisCut(whole.c_str(), kCdSysDBCopyNameLimit, nullptr, &name);
  return name;
}

int CdSysDBCopyUserTable(CdDBConnection* connection, const char* prefix, const char* source_id,
                         const char* name_header, CdSysDBCopyMode mode, std::string* new_id) {
  if (new_id == nullptr) return kCdDBErrArgument;
  new_id->clear();
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  int rc = CdColumnCheckTableId(source_id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    CdSysDBTable tables(prefix, connection->Dialect());
    int rc = tables.LoadUserTable(connection, source_id);
    if (rc != 0) return rc;
    if (tables.GetRowCount() != 1) return kCdDBErrNoSuchRow;
    const std::string name = CdSysDBCopyName(name_header, Field(tables, 1, "NAME"));
    CopyTarget copy{connection, prefix, source_id, "", mode};
    rc = tables.Add(connection, "0", name.c_str(), "", kCdTableKindUser, &copy.new_id);
    if (rc == 0) rc = CdColumnCheckTableId(copy.new_id.c_str());
    if (rc == 0) rc = CopyColumns(copy);
    if (rc == 0) rc = CopyRights(copy);
    if (rc == 0) rc = CopyViews(copy);
    if (rc == 0) rc = CreateTables(copy);
    if (rc != 0) return rc;
    *new_id = copy.new_id;
    return kCdDBOk;
  });
}
