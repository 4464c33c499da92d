/*
 * Saves an edited table definition against the stored one, with each column's change mark choosing
 * its path. CdSysDBSaveTableDef loads the stored definition and copies its table name into def.
 * CheckKeptColumns then checks every unchanged stored column and collects unique-flag changes,
 * refusing any column that would become unique over duplicate values. These checks run before
 * anything is written. Then WriteDictionary removes dropped columns, adds and numbers new ones and
 * modifies changed ones. AddViewColumns lists the new columns in the base and default views,
 * def->ApplyChanges runs, and the unique constraints are added or dropped last.
 */
#include "cddb/CdSysDBSaveTableDef.h"

#include <memory>

#include "cddb/CdColumn.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "cddb/CdSysTables.h"

namespace {

// The COLVIEW value given to added columns that new_colviews has no entry for.
constexpr const char* kListed = "1";

// The dictionary fields that a column setting may change on a column already in the database.
constexpr CdColumnField kChangeableFields[] = {
    CdColumnField::kNoChg, CdColumnField::kMustChk,    CdColumnField::kUniq,
    CdColumnField::kName,  CdColumnField::kPreVal,     CdColumnField::kSelVal,
    CdColumnField::kNote,  CdColumnField::kColumnAttr, CdColumnField::kSeqno,
};

// A user column of the definition: COLUMN_ID 1 or more, or one still to be numbered.
bool IsUserColumn(const CdColumn& column) {
  // Columns with COLUMN_ID 0 or below are skipped unless they are marked for adding.
  return column.ColumnId() >= 1 || column.change_mark() == kCdColumnToAdd;
}

const CdColumn* FindColumn(const CdSysDBTableDef& def, const std::string& column_id) {
  for (const auto& column : def.columns) {
    // COLUMN_ID is compared as text.
    if (column->Get(CdColumnField::kColumnId) == column_id) return column.get();
  }
  return nullptr;
}

// The dictionary fields of a column; the borrowed texts live as long as the column.
CdSysDBColumnValues ValuesOf(const CdColumn& column) {
  CdSysDBColumnValues values;
  values.column_type = column.Get(CdColumnField::kColumnType).c_str();
  values.column_len = column.Get(CdColumnField::kColumnLen).c_str();
  values.nochg = column.Get(CdColumnField::kNoChg).c_str();
  values.mustchk = column.Get(CdColumnField::kMustChk).c_str();
  values.pkey = column.Get(CdColumnField::kPKey).c_str();
  values.uniq = column.Get(CdColumnField::kUniq).c_str();
  values.name = column.Get(CdColumnField::kName).c_str();
  values.preval = column.Get(CdColumnField::kPreVal).c_str();
  values.selval = column.Get(CdColumnField::kSelVal).c_str();
  values.column_attr = column.Get(CdColumnField::kColumnAttr).c_str();
  values.note = column.Get(CdColumnField::kNote).c_str();
  values.seqno = column.Get(CdColumnField::kSeqno).c_str();
  return values;
}

bool Differs(const CdColumn& edited, const CdColumn& stored) {
  for (CdColumnField field : kChangeableFields) {
    // Only the fields in kChangeableFields count here. Type, length and physical name were already
    // required to match in CheckKeptColumns.
    if (edited.Get(field) != stored.Get(field)) return true;
  }
  return false;
}

// The VIEW_IDs of the table's base and default views.
int ListViewIds(CdDBConnection* connection, const char* prefix, const char* table_id,
                std::vector<std::string>* view_ids) {
  CdSysDBView views(prefix, connection->Dialect());
  std::string where = std::string("TABLE_ID='") + table_id + "' AND VIEW_KIND IN('" +
                      kCdViewKindBase + "','" + kCdViewKindDefault + "')";
  int rc = views.LoadViews(connection, where.c_str(), 0, 0, false);
  if (rc != 0) return rc;
  for (int row = 1; row <= views.GetRowCount(); ++row) {
    const char* view_id = nullptr;
    rc = views.GetValueByName(row, "VIEW_ID", &view_id);
    // Only negative statuses stop the listing. A row with an empty VIEW_ID fails with
    // kCdDBErrNoColumn.
    if (rc < 0) return rc;
    if (CdDBIsEmptyText(view_id)) return kCdDBErrNoColumn;
    view_ids->push_back(view_id);
  }
  return kCdDBOk;
}

// Removes a column's dictionary row and every view row that names it.
int RemoveColumnRows(CdDBConnection* connection, const std::string& prefix,
                     const std::string& table_id, int column_id) {
  const std::string id = std::to_string(column_id);
  CdSysDBColumn dictionary(prefix.c_str(), connection->Dialect());
  // The dictionary row goes first, then the rows in the view-column, private view-column and
  // view-where tables. The first failure stops the removal.
  int rc = dictionary.Remove(connection, table_id.c_str(), id.c_str());
  if (rc != 0) return rc;
  // COLUMN_ID is numeric here, so it is not quoted.
  const std::string where = "TABLE_ID='" + table_id + "' AND COLUMN_ID=" + id;
  for (const char* table : {kCdSysTableViewCol, kCdSysTablePrivateViewCol, kCdSysTableViewWhere}) {
    CdDB rows(prefix.c_str(), connection->Dialect());
    rows.SetTableName((prefix + table).c_str());
    rc = rows.Delete(connection, where.c_str());
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

// A unique flag that changes on a column already in the database.
struct UniqueChange {
  std::string column;  // physical name
  bool unique;
};

// Everything checked before the first write: the kept columns against the dictionary, and the
// values of the columns that become unique.
int CheckKeptColumns(CdDBConnection* connection, const CdSysDBTableDef& def,
                     const CdSysDBTableDef& stored, std::vector<UniqueChange>* unique_changes,
                     std::vector<CdSysDBDuplicate>* duplicates) {
  for (const auto& column : def.columns) {
    // A drop mark on a column that never had an id is refused before any write.
    if (column->change_mark() == kCdColumnToDrop && column->ColumnId() < 1) {
      return kCdDBErrArgument;
    }
    // Only unchanged columns that are already numbered are compared with the stored definition;
    // added and dropped columns are handled by WriteDictionary.
    if (column->change_mark() != kCdColumnUnchanged || column->ColumnId() < 1) continue;
    const CdColumn* before = FindColumn(stored, column->Get(CdColumnField::kColumnId));
    if (before == nullptr) return kCdDBErrNoSuchRow;
    // Type, length and physical name of a kept column must equal the stored ones, or the save is
    // refused with kCdDBErrArgument.
    if (column->ColumnType() != before->ColumnType() ||
        column->Get(CdColumnField::kColumnLen) != before->Get(CdColumnField::kColumnLen) ||
        column->Get(CdColumnField::kNameA) != before->Get(CdColumnField::kNameA)) {
      return kCdDBErrArgument;
    }
    if (column->IsUnique() == before->IsUnique()) continue;
    const std::string& name = column->Get(CdColumnField::kNameA);
    if (column->IsUnique()) {
      // Only a column becoming unique needs its values checked; dropping a unique flag cannot fail
      // on duplicates.
      int rc = CdSysDBListDuplicates(connection, def.prefix.c_str(), def.table_id.c_str(),
                                     name.c_str(), kCdSysDBListedDuplicates, duplicates);
      if (rc != 0) return rc;
      // Any duplicate stops the save before the first write, and the found values reach the caller
      // through *duplicates.
      if (!duplicates->empty()) {
        SetLastDBError(kCdDBErrUniqueOverDuplicates);
        return kCdDBErrUniqueOverDuplicates;
      }
    }
    unique_changes->push_back({name, column->IsUnique()});
  }
  return kCdDBOk;
}

// Writes the dictionary rows; *added gets the columns that were added, in order.
int WriteDictionary(CdDBConnection* connection, CdSysDBTableDef* def, const CdSysDBTableDef& stored,
                    std::vector<CdColumn*>* added) {
  CdSysDBColumn dictionary(def->prefix.c_str(), connection->Dialect());
  // Numbers user columns 1, 2, 3 in definition order, skipping dropped ones. For example, kept A,
  // dropped B and added C give A 1 and C 2.
  int seqno = 0;
  for (const auto& column : def->columns) {
    int rc = kCdDBOk;
    if (column->change_mark() == kCdColumnToDrop) {
      rc = RemoveColumnRows(connection, def->prefix, def->table_id, column->ColumnId());
      if (rc != 0) return rc;
      continue;
    }
    if (!IsUserColumn(*column)) continue;
    column->Set(CdColumnField::kSeqno, std::to_string(++seqno).c_str());
    column->Set(CdColumnField::kTableId, def->table_id.c_str());
    if (column->change_mark() == kCdColumnToAdd) {
      // A new column that already carries an id passes it to Add; otherwise null is passed and
      // column_id returns the id Add assigned.
      const bool numbered = column->ColumnId() >= 1;
      std::string column_id;
      rc = dictionary.Add(connection, def->table_id.c_str(), ValuesOf(*column),
                          numbered ? column->Get(CdColumnField::kColumnId).c_str() : nullptr,
                          &column_id);
      int new_id = 0;
      // The new id is parsed and turned into its physical name. Both are written back so that
      // AddViewColumns and later steps on def see them.
      if (rc == 0) rc = CdColumnParseInt(column_id.c_str(), &new_id);
      std::string name_a;
      if (rc == 0) rc = CdColumnPhysicalName(new_id, &name_a);
      if (rc != 0) return rc;
      column->Set(CdColumnField::kColumnId, column_id.c_str());
      column->Set(CdColumnField::kNameA, name_a.c_str());
      added->push_back(column.get());
      continue;
    }
    const CdColumn* before = FindColumn(stored, column->Get(CdColumnField::kColumnId));
    // Columns without a stored counterpart, or without a change in the changeable fields, are not
    // written.
    if (before == nullptr || !Differs(*column, *before)) continue;
    CdSysDBColumnValues values = ValuesOf(*column);
    // Type and length are passed as null; CheckKeptColumns already required them equal to the
    // stored ones.
    values.column_type = nullptr;
    values.column_len = nullptr;
    rc = dictionary.Modify(connection, def->table_id.c_str(),
                           column->Get(CdColumnField::kColumnId).c_str(), values);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int AddViewColumns(CdDBConnection* connection, const CdSysDBTableDef& def,
                   const std::vector<CdColumn*>& added,
                   const std::vector<std::string>& new_colviews) {
  if (added.empty()) return kCdDBOk;
  std::vector<std::string> view_ids;
  int rc = ListViewIds(connection, def.prefix.c_str(), def.table_id.c_str(), &view_ids);
  if (rc != 0) return rc;
  std::vector<CdViewListColumn> list;
  for (size_t i = 0; i < added.size(); ++i) {
    // new_colviews is matched to the added columns by position. With 3 added columns and 1 entry,
    // the second and third get "1".
    const std::string colview = i < new_colviews.size() ? new_colviews[i] : kListed;
    list.push_back({def.table_id, added[i]->Get(CdColumnField::kColumnId), colview, ""});
  }
  for (const std::string& view_id : view_ids) {
    CdSysDBViewCol view_columns(def.prefix.c_str(), connection->Dialect(), view_id.c_str(),
                                nullptr);
    // The same list is saved into every base and default view of the table.
    rc = view_columns.SaveListColumns(connection, list);
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

int ApplyUniqueChanges(CdDBConnection* connection, const CdSysDBTableDef& def,
                       const std::vector<UniqueChange>& changes) {
  const CdDBDialect& dialect = connection->Dialect();
  for (const UniqueChange& change : changes) {
    // The constraint name is derived from the table name and the column's physical name, so adding
    // and dropping use the same name.
    const std::string name = CdSysDBTableDef::UniqueName(def.table_name, change.column);
    std::string sql;
    if (change.unique) {
      dialect.AddUniqueStatement(def.table_name.c_str(), change.column.c_str(), name.c_str(), &sql);
    } else {
      dialect.DropUniqueStatement(def.table_name.c_str(), name.c_str(), &sql);
    }
    int rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
    // Values written since the check still make the constraint fail as duplicates.
    if (rc != 0 && connection->LastErrorIs(CdDBErrorKind::kDuplicateKey)) {
      SetLastDBError(kCdDBErrUniqueOverDuplicates);
      return kCdDBErrUniqueOverDuplicates;
    }
    if (rc != 0) return rc;
  }
  return kCdDBOk;
}

}  // namespace

int CdSysDBSaveTableDef(CdDBConnection* connection, CdSysDBTableDef* def,
                        const std::vector<std::string>& new_colviews,
                        std::vector<CdSysDBDuplicate>* duplicates) {
  // Cleared first so the caller never sees entries from an earlier call, even when the arguments
  // are refused.
  if (duplicates != nullptr) duplicates->clear();
  if (connection == nullptr || def == nullptr) return kCdDBErrArgument;
  int rc = CdColumnCheckTableId(def->table_id.c_str());
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::unique_ptr<CdSysDBTableDef> stored;
    int rc = CdSysDBTableDef::Load(connection, def->prefix.c_str(), def->table_id.c_str(), &stored);
    if (rc != 0) return rc;
    // The stored table name is used by ApplyUniqueChanges to build the constraint statements.
    def->table_name = stored->table_name;
    std::vector<UniqueChange> unique_changes;
    std::vector<CdSysDBDuplicate> found;
    rc = CheckKeptColumns(connection, *def, *stored, &unique_changes, &found);
    // The found values are handed over even on failure, so kCdDBErrUniqueOverDuplicates arrives
    // together with the offending values.
    if (duplicates != nullptr) *duplicates = found;
    if (rc != 0) return rc;
    std::vector<CdColumn*> added;
    rc = WriteDictionary(connection, def, *stored, &added);
    if (rc == 0) rc = AddViewColumns(connection, *def, added, new_colviews);
    // The table changes run after the dictionary and view rows, and the unique constraints are
    // changed only after all of them succeed.
    if (rc == 0) rc = def->ApplyChanges(connection);
    if (rc == 0) rc = ApplyUniqueChanges(connection, *def, unique_changes);
    return rc;
  });
}
