/*
 * Creates user tables and adds columns to them, each step returning early on its first non-zero
 * code inside CdDBGuarded. CdSysDBCreateUserTable writes the table dictionary row and checks the
 * new id. It then writes the six fixed column rows and the three views, builds the data table from
 * a definition holding only the prefix and id, and grants "see" to all users.
 * CdSysDBAddUserColumns checks every column type before any database work. It then loads the
 * definition, appends marked column records and saves them through CdSysDBSaveTableDef, and reads
 * the new ids off the tail of the column list.
 */
#include "cddb/CdSysDBUserTable.h"

#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBSaveTableDef.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBTableDef.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysTables.h"

namespace {

// The dictionary rows of the fixed columns, in the order the table administration writes them.
struct FixedColumn {
  const char* column_id;
  const char* column_type;
  const char* column_len;
  const char* mustchk;
  const char* pkey;
  // Pointer to the member of CdSysDBFixedColumnNames that holds this column's display name, read
  // with names.*name.
  std::string CdSysDBFixedColumnNames::*name;
};
// Only ID is required and the primary key; the others pass a null pkey. -5 comes before -4 to keep
// the order the administration writes them.
const FixedColumn kFixedColumns[] = {
    {"-1", "3", "12", "1", "1", &CdSysDBFixedColumnNames::id},
    {"-2", "3", "14", "0", nullptr, &CdSysDBFixedColumnNames::regist_date},
    {"-3", "3", "14", "0", nullptr, &CdSysDBFixedColumnNames::update_date},
    {"-5", "18", "12", "0", nullptr, &CdSysDBFixedColumnNames::update_user_id},
    {"-4", "19", "128", "0", nullptr, &CdSysDBFixedColumnNames::update_user_nm},
    {"-6", "3", "12", "0", nullptr, &CdSysDBFixedColumnNames::seqno},
};

// The fixed columns that the base and default views of a new table carry, in order.
const char* const kViewFixedColumns[] = {"-1", "-2", "-3", "-5", "-4"};
constexpr const char* kNotListed = "0";

int AddFixedColumns(CdDBConnection* connection, const char* prefix, const std::string& table_id,
                    const CdSysDBFixedColumnNames& names) {
  CdSysDBColumn columns(prefix, connection->Dialect());
  for (const FixedColumn& fixed : kFixedColumns) {
    CdSysDBColumnValues values;
    values.column_type = fixed.column_type;
    values.column_len = fixed.column_len;
    values.nochg = "1";
    values.mustchk = fixed.mustchk;
    values.pkey = fixed.pkey;
    values.uniq = "0";
    values.name = (names.*fixed.name).c_str();
    // The fixed negative COLUMN_ID is passed explicitly, so these rows never take a free positive
    // id.
    int rc = columns.Add(connection, table_id.c_str(), values, fixed.column_id, nullptr);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int AddViews(CdDBConnection* connection, const char* prefix, const std::string& table_id) {
  // The two %s placeholders stay unfilled and are stored as the view's ready statement.
  const std::string statement =
      "select * from " + CdColumnDataTable(prefix, table_id.c_str()) + " %s order by %s";
  const struct {
    const char* kind;
    bool with_columns;
  } kViews[] = {{kCdViewKindBase, true}, {kCdViewKindDefault, true}, {kCdViewKindImport, false}};
  CdSysDBView views(prefix, connection->Dialect());
  for (const auto& view : kViews) {
    std::string view_id;
    int rc = views.AddView(connection, table_id.c_str(), nullptr, view.kind, nullptr,
                           statement.c_str(), nullptr, &view_id);
    if (rc != 0) return rc;
    if (!view.with_columns) continue;
    std::vector<CdViewListColumn> list;
    for (const char* column_id : kViewFixedColumns) {
      list.push_back({table_id, column_id, kNotListed, ""});
    }
    CdSysDBViewCol view_columns(prefix, connection->Dialect(), view_id.c_str(), nullptr);
    rc = view_columns.SaveListColumns(connection, list);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

// The column record of a column to add, marked to be added.
CdColumn NewColumn(const CdSysDBColumnValues& values) {
  const struct {
    CdColumnField field;
    const char* value;
  } fields[] = {
      {CdColumnField::kColumnType, values.column_type},
      {CdColumnField::kColumnLen, values.column_len},
      {CdColumnField::kNoChg, values.nochg},
      {CdColumnField::kMustChk, values.mustchk},
      {CdColumnField::kPKey, values.pkey},
      {CdColumnField::kUniq, values.uniq},
      {CdColumnField::kName, values.name},
      {CdColumnField::kPreVal, values.preval},
      {CdColumnField::kSelVal, values.selval},
      {CdColumnField::kColumnAttr, values.column_attr},
      {CdColumnField::kNote, values.note},
  };
  CdColumn column;
  // name_a and seqno of values are never set here.
  for (const auto& entry : fields) column.Set(entry.field, entry.value);
  // The add mark is what makes ApplyChanges create the data column and its constraints.
  column.set_change_mark(kCdColumnToAdd);
  return column;
}

}  // namespace

int CdSysDBCreateUserTable(CdDBConnection* connection, const char* prefix, const char* name,
                           const CdSysDBFixedColumnNames& names, std::string* table_id) {
  // The out id is cleared before the other checks, so it is empty on every failure once it is
  // non-null.
  if (table_id == nullptr) return kCdDBErrArgument;
  table_id->clear();
  if (connection == nullptr || prefix == nullptr || name == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string id;
    CdSysDBTable tables(prefix, connection->Dialect());
    int rc = tables.Add(connection, "0", name, "", kCdTableKindUser, &id);
    // The id is checked right after Add because data table and constraint names are built from it.
    if (rc == 0) rc = CdColumnCheckTableId(id.c_str());
    if (rc == 0) rc = AddFixedColumns(connection, prefix, id, names);
    if (rc == 0) rc = AddViews(connection, prefix, id);
    if (rc != 0) return rc;
    // The definition has no column records, so CreateDataTable gets no user columns to add.
    CdSysDBTableDef def;
    def.prefix = prefix;
    def.table_id = id;
    rc = def.CreateDataTable(connection);
    if (rc != 0) return rc;
    CdDBAcc access(prefix, connection->Dialect());
    std::string all_table = std::string(prefix) + kCdSysTableAccAllDb;
    rc = access.AddAccess(connection, all_table.c_str(), kCdDBRightSee, kCdSysAccAllUsersId,
                          id.c_str());
    if (rc != 0) return rc;
    *table_id = id;
    return kCdDBOk;
  });
}

int CdSysDBAddUserColumns(CdDBConnection* connection, const char* prefix, const char* table_id,
                          const std::vector<CdSysDBNewColumn>& columns,
                          std::vector<std::string>* column_ids) {
  if (column_ids != nullptr) column_ids->clear();
  if (connection == nullptr || prefix == nullptr) return kCdDBErrArgument;
  int rc = CdColumnCheckTableId(table_id);
  if (rc != 0) return rc;
  for (const CdSysDBNewColumn& column : columns) {
    int type = 0;
    rc = CdColumnParseInt(column.values.column_type, &type);
    if (rc != 0) return rc;
    // Checked before the guard, so a type without an SQL type, such as 12, returns -1711 with
    // nothing written.
    if (CdColumnSqlType(type) == nullptr) return kCdDBErrColumnNotAddable;
  }
  return CdDBGuarded([&] {
    std::unique_ptr<CdSysDBTableDef> def;
    int rc = CdSysDBTableDef::Load(connection, prefix, table_id, &def);
    if (rc != 0) return rc;
    std::vector<std::string> colviews;
    for (const CdSysDBNewColumn& column : columns) {
      def->AppendColumn(NewColumn(column.values));
      // A null flag is stored as "0", not listed.
      colviews.emplace_back(column.colview == nullptr ? kNotListed : column.colview);
    }
    rc = CdSysDBSaveTableDef(connection, def.get(), colviews, nullptr);
    if (rc != 0) return rc;
    if (column_ids != nullptr) {
      // The new records are the last columns.size() entries. For example, 8 loaded plus 2 appended
      // gives i = 8 and 9, whose COLUMN_IDs are read after the save.
      for (size_t i = def->columns.size() - columns.size(); i < def->columns.size(); ++i) {
        column_ids->push_back(def->columns[i]->Get(CdColumnField::kColumnId));
      }
    }
    return kCdDBOk;
  });
}
