#include "cddb/CdSysDBUserTableCopy.h"

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// The same as a string, empty for null.
std::string Text(const CdDB& rows, int row, const char* column) {
  const char* value = Field(rows, row, column);
  return value != nullptr ? value : "";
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

// A kept view of the source and what its copy is written with.
struct CopiedView {
  std::string source_id;
  std::string new_id;
  std::string kind;
  std::string sql_form;  // the statements naming the copy's data table
  std::string sql_real;
  std::string note;
};

// Copied views by their source ids.
using ViewsBySource = std::map<std::string, const CopiedView*>;

// The views (all, or the saved search views only) by their source ids, and the where
// condition of the source view ids on column. An empty *by_source leaves *where empty.
int IndexViews(const std::vector<CopiedView>& views, bool searches_only, const char* column,
               ViewsBySource* by_source, std::string* where) {
  std::string ids;
  for (const CopiedView& view : views) {
    if (searches_only && !Is(view.kind.c_str(), kCdViewKindSearch)) continue;
    (*by_source)[view.source_id] = &view;
    if (!ids.empty()) ids += ',';
    ids += "'" + view.source_id + "'";
  }
  if (by_source->empty()) return kCdDBOk;
  // A list of one is its bare id.
  if (by_source->size() == 1) ids = by_source->begin()->first;
  return CdSysDB::BuildIdListWhere(column, ids.c_str(), where);
}

// The view columns of every kept view go in as one batch: a view has a row per column of the
// table, and a statement each (or a select each) would cost a round trip each.
int CopyViewColumns(const CopyTarget& copy, const std::vector<CopiedView>& views) {
  ViewsBySource by_source;
  std::string where;
  int rc = IndexViews(views, false, "a.VIEW_ID", &by_source, &where);
  if (rc != 0 || by_source.empty()) return rc;
  const std::string table = std::string(copy.prefix) + kCdSysTableViewCol;
  // As the list of a view selects them: only the rows whose column still exists.
  CdDB rows(copy.prefix, copy.connection->Dialect());
  rows.SetSQL(("select a.VIEW_ID,a.ID,a.COLUMN_ID,a.COLSEQNO,a.COLVIEW from " + table + " a," +
               copy.prefix + kCdSysTableColumn + " b where " + where +
               " and a.TABLE_ID=b.TABLE_ID and a.COLUMN_ID=b.COLUMN_ID order by a.VIEW_ID,"
               "a.COLSEQNO")
                  .c_str());
  rc = rows.Select(copy.connection, 0, 0);
  if (rc != 0) return rc;
  std::vector<std::pair<int, const CopiedView*>> kept;
  for (int row = 1; row <= rows.GetRowCount(); ++row) {
    const auto view = by_source.find(Text(rows, row, "VIEW_ID"));
    if (view == by_source.end()) return kCdDBErrNoColumn;
    if (KeepsViewColumn(copy.mode, view->second->kind.c_str(), Field(rows, row, "COLSEQNO"))) {
      kept.emplace_back(row, view->second);
    }
  }
  if (kept.empty()) return kCdDBOk;
  const std::string sql = "INSERT INTO " + table +
                          " (VIEW_ID,ID,TABLE_ID,COLUMN_ID,COLSEQNO,COLVIEW) VALUES (?,?,?,?,?,?)";
  size_t next = 0;
  return copy.connection->ExecuteBatch(sql.c_str(), 6, [&](const char** values) {
    if (next == kept.size()) return false;
    const auto [row, view] = kept[next++];
    values[0] = view->new_id.c_str();
    values[1] = Bound(rows, row, "ID");
    values[2] = copy.new_id.c_str();
    values[3] = Bound(rows, row, "COLUMN_ID");
    values[4] = Bound(rows, row, "COLSEQNO");
    values[5] = Bound(rows, row, "COLVIEW");
    return true;
  });
}

// The conditions of the saved search views go in as one batch, numbered 1, 2, ... within
// each view in their order, as a new view numbers the conditions added to it.
int CopyConditions(const CopyTarget& copy, const std::vector<CopiedView>& views) {
  ViewsBySource by_source;
  std::string where;
  int rc = IndexViews(views, true, "a.VIEW_ID", &by_source, &where);
  if (rc != 0 || by_source.empty()) return rc;
  CdSysDBViewWhere conditions(copy.prefix, copy.connection->Dialect());
  rc = conditions.LoadConditions(copy.connection, where.c_str(), 0, 0);
  if (rc != 0) return rc;
  struct Condition {
    const CopiedView* view;
    int number;
    std::string id;
    int row;
  };
  std::vector<Condition> added;
  for (int row = 1; row <= conditions.GetRowCount(); ++row) {
    const auto view = by_source.find(Text(conditions, row, "VIEW_ID"));
    if (view == by_source.end() || CdDBIsEmptyText(Field(conditions, row, "COLUMN_ID"))) {
      return kCdDBErrNoColumn;
    }
    const bool same_view = !added.empty() && added.back().view == view->second;
    const int number = same_view ? added.back().number + 1 : 1;
    added.push_back({view->second, number, std::to_string(number), row});
  }
  if (added.empty()) return kCdDBOk;
  const std::string sql = "INSERT INTO " + conditions.GetTableName() +
                          " (ID,VIEW_ID,TABLE_ID,COLUMN_ID,COMPFLG,COMPVAL) VALUES (?,?,?,?,?,?)";
  size_t next = 0;
  return copy.connection->ExecuteBatch(sql.c_str(), 6, [&](const char** values) {
    if (next == added.size()) return false;
    const Condition& condition = added[next++];
    values[0] = condition.id.c_str();
    values[1] = condition.view->new_id.c_str();
    values[2] = copy.new_id.c_str();
    values[3] = Field(conditions, condition.row, "COLUMN_ID");
    values[4] = Field(conditions, condition.row, "COMPFLG");
    values[5] = Field(conditions, condition.row, "COMPVAL");
    return true;
  });
}

// The kept views go in as one batch under a block of new ids, registered now, each with its
// kind, note and statements naming the copy's data table.
int AddViews(const CopyTarget& copy, std::vector<CopiedView>* views) {
  CdSysDBView added(copy.prefix, copy.connection->Dialect());
  std::vector<std::string> ids;
  int rc = added.AllocateSysIds(copy.connection, "2", static_cast<int>(views->size()), &ids);
  if (rc != 0) return rc;
  for (size_t i = 0; i < views->size(); ++i) (*views)[i].new_id = ids[i];
  std::string now;
  rc = CdSysDB::NowText(&now);
  if (rc != 0) return rc;
  const std::string sql = "INSERT INTO " + added.GetTableName() +
                          " (VIEW_ID,SEQNO,REGIST_DATE,VIEW_KIND,TABLE_ID,NOTE,SQL_FORM,SQL_REAL)"
                          " VALUES (?,?,?,?,?,?,?,?)";
  size_t next = 0;
  return copy.connection->ExecuteBatch(sql.c_str(), 8, [&](const char** values) {
    if (next == views->size()) return false;
    const CopiedView& view = (*views)[next++];
    values[0] = view.new_id.c_str();
    values[1] = view.new_id.c_str();
    values[2] = now.c_str();
    values[3] = view.kind.c_str();
    values[4] = copy.new_id.c_str();
    values[5] = view.note.c_str();
    values[6] = view.sql_form.c_str();
    values[7] = view.sql_real.c_str();
    return true;
  });
}

int CopyViews(const CopyTarget& copy) {
  CdSysDBView views(copy.prefix, copy.connection->Dialect());
  const std::string where = "TABLE_ID='" + copy.source_id + "'";
  int rc = views.LoadViews(copy.connection, where.c_str(), 0, 0, true);
  if (rc != 0) return rc;
  const std::string from = CdColumnDataTable(copy.prefix, copy.source_id.c_str());
  const std::string to = CdColumnDataTable(copy.prefix, copy.new_id.c_str());
  std::vector<CopiedView> kept;
  for (int row = 1; row <= views.GetRowCount(); ++row) {
    const char* view_id = Field(views, row, "VIEW_ID");
    const char* kind = Field(views, row, "VIEW_KIND");
    if (CdDBIsEmptyText(view_id) || CdDBIsEmptyText(kind)) return kCdDBErrNoColumn;
    if (!KeepsView(copy.mode, kind)) continue;
    kept.push_back({view_id, "", kind, Renamed(Field(views, row, "SQL_FORM"), from, to),
                    Renamed(Field(views, row, "SQL_REAL"), from, to), Text(views, row, "NOTE")});
  }
  if (kept.empty()) return kCdDBOk;
  rc = AddViews(copy, &kept);
  if (rc == 0) rc = CopyViewColumns(copy, kept);
  if (rc == 0) rc = CopyConditions(copy, kept);
  return rc;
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
