/*
 * Reads and writes the column dictionary, one row per column of a user table. BuildColumnWhere
 * checks a table id and an optional list of integer column ids and builds the condition that
 * LoadByIds, Modify, Remove and Move use. Add picks the new COLUMN_ID itself and derives NAME_A
 * from it. Add and Modify call ClearValues and then fill the inherited value buffer through
 * SetFields, so values from an earlier call never reach their statement. Move loads the table's
 * columns in SEQNO order, reads COLUMN_ID and SEQNO from each row and hands these to MoveRows.
 */
#include "cddb/CdSysDBColumn.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

// Only the parse status matters; the parsed value is dropped.
int CheckNumber(const char* text) {
  int value = 0;
  return CdColumnParseInt(text, &value);
}

// A list of integers joined by ",".
int CheckNumberList(const char* list) {
  // Example: "3,12" checks "3" at the comma, then "12" at the end; an empty entry, as in "3,,4" or
  // after a trailing ",", is checked as "". list must not be null.
  std::string entry;
  for (const char* p = list;; ++p) {
    if (*p != ',' && *p != '\0') {
      entry += *p;
      continue;
    }
    int rc = CheckNumber(entry.c_str());
    if (rc != 0) return rc;
    if (*p == '\0') return kCdDBOk;
    entry.clear();
  }
}

// Sets each given field: numbers bare after a check, texts quoted.
int SetFields(CdDB* db, const CdSysDBColumnValues& values, bool with_name_a) {
  // COLUMN_TYPE and COLUMN_LEN go into the SQL bare, so each is checked as an integer before
  // SetValue.
  const std::pair<const char*, const char*> numbers[] = {
      {"COLUMN_TYPE", values.column_type},
      {"COLUMN_LEN", values.column_len},
  };
  for (const auto& [column, text] : numbers) {
    if (text == nullptr) continue;
    int rc = CheckNumber(text);
    if (rc == 0) rc = db->SetValue(column, text);
    if (rc != 0) return rc;
  }
  // With with_name_a false, NAME_A is passed as null and skipped, since Add sets it from the
  // COLUMN_ID.
  return CdSysDBSetGivenTexts(db, {
                                      {"NOCHG", values.nochg},
                                      {"MUSTCHK", values.mustchk},
                                      {"PKEY", values.pkey},
                                      {"UNIQ", values.uniq},
                                      {"NAME_A", with_name_a ? values.name_a : nullptr},
                                      {"NAME", values.name},
                                      {"PREVAL", values.preval},
                                      {"SELVAL", values.selval},
                                      {"COLUMN_ATTR", values.column_attr},
                                      {"NOTE", values.note},
                                  });
}

}  // namespace

CdSysDBColumn::CdSysDBColumn(const char* prefix, const CdDBDialect& dialect)
    : CdSysDB(prefix, dialect) {
  // Every later statement of this object uses prefix + kCdSysTableColumn, fixed here.
  SetTableName((GetPrefix() + kCdSysTableColumn).c_str());
}

CdSysDBColumn::~CdSysDBColumn() = default;

int CdSysDBColumn::BuildColumnWhere(const char* table_id, const char* column_ids,
                                    std::string* where) {
  // where is cleared before any check so it is empty on every failure.
  if (where == nullptr) return kCdDBErrArgument;
  where->clear();
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  if (column_ids != nullptr) {
    rc = CheckNumberList(column_ids);
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    *where = std::string("TABLE_ID='") + table_id + "'";
    // Example: table "t" with "3,5" gives "TABLE_ID='t' AND COLUMN_ID IN(3,5)", and with "3" it
    // ends " AND COLUMN_ID=3"; column ids stay unquoted because they passed the integer check.
    if (column_ids == nullptr) return kCdDBOk;
    if (strchr(column_ids, ',') != nullptr) {
      *where += std::string(" AND COLUMN_ID IN(") + column_ids + ")";
    } else {
      *where += std::string(" AND COLUMN_ID=") + column_ids;
    }
    return kCdDBOk;
  });
}

int CdSysDBColumn::Load(CdDBConnection* connection, const char* where, int first_row,
                        int last_row) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string sql =
        "SELECT TABLE_ID,COLUMN_ID,COLUMN_TYPE,COLUMN_LEN,NOCHG,MUSTCHK,PKEY,UNIQ,REGIST_DATE,"
        "UPDATE_DATE,NAME_A,NAME,PREVAL,SELVAL,COLUMN_ATTR,NOTE,SEQNO FROM " +
        GetTableName() + Dialect().NoLockHint();
    if (!CdDBIsEmptyText(where)) sql += std::string(" WHERE ") + where;
    sql += " ORDER BY SEQNO";
    // Clears the parameters of an earlier statement, as this SELECT binds none.
    ClearParams();
    SetSQL(sql.c_str());
    return Select(connection, first_row, last_row);
  });
}

int CdSysDBColumn::LoadByIds(CdDBConnection* connection, const char* table_id,
                             const char* column_ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildColumnWhere(table_id, column_ids, &where);
    if (rc != 0) return rc;
    return Load(connection, where.c_str(), 0, 0);
  });
}

int CdSysDBColumn::Add(CdDBConnection* connection, const char* table_id,
                       const CdSysDBColumnValues& values, const char* column_id,
                       std::string* new_column_id) {
  // Cleared first and set only after the insert succeeds.
  if (new_column_id != nullptr) new_column_id->clear();
  if (connection == nullptr) return kCdDBErrArgument;
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  // SEQNO is written bare, so it is checked before anything is read or written.
  if (values.seqno != nullptr) {
    rc = CheckNumber(values.seqno);
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    int id = 0;
    int rc = 0;
    // Example: highest COLUMN_ID 7 and highest SEQNO 12 give id 13; a table with no columns yields
    // empty maxima and id 1. Taking SEQNO too puts the default SEQNO, which equals the id, after
    // every existing one.
    if (CdDBIsEmptyText(column_id)) {
      std::string where = std::string("TABLE_ID='") + table_id + "'";
      long highest = 0;
      for (const char* column : {"COLUMN_ID", "SEQNO"}) {
        rc = SelectMax(connection, column, where.c_str());
        const char* max = nullptr;
        // SelectMax's single value is read from row 1, column 0.
        if (rc == 0) rc = GetValue(1, 0, &max);
        if (rc != 0) return rc;
        if (!CdDBIsEmptyText(max)) highest = std::max(highest, atol(max));
      }
      id = static_cast<int>(highest + 1);
    } else {
      rc = CdColumnParseInt(column_id, &id);
      if (rc != 0) return rc;
    }
    std::string name_a;
    rc = CdColumnPhysicalName(id, &name_a);
    if (rc != 0) return rc;
    std::string id_text = std::to_string(id);
    std::string now;
    rc = NowText(&now);
    if (rc != 0) return rc;
    // Drops values left by an earlier call so only this row's fields are inserted.
    ClearValues();
    rc = SetStrValue("TABLE_ID", table_id);
    if (rc == 0) rc = SetValue("COLUMN_ID", id_text.c_str());
    if (rc == 0) rc = SetStrValue("NAME_A", name_a.c_str());
    if (rc == 0) rc = SetStrValue("REGIST_DATE", now.c_str());
    if (rc == 0) rc = SetFields(this, values, false);
    // Without a given SEQNO the COLUMN_ID is used, so a column whose id was chosen here sorts
    // after the existing ones.
    if (rc == 0) rc = SetValue("SEQNO", values.seqno != nullptr ? values.seqno : id_text.c_str());
    if (rc == 0) rc = Insert(connection, nullptr, nullptr);
    if (rc != 0) return rc;
    if (new_column_id != nullptr) *new_column_id = id_text;
    return kCdDBOk;
  });
}

int CdSysDBColumn::Modify(CdDBConnection* connection, const char* table_id, const char* column_id,
                          const CdSysDBColumnValues& values) {
  // Modify changes one named column, so a null or empty id is refused before any other check.
  if (connection == nullptr || CdDBIsEmptyText(column_id)) return kCdDBErrArgument;
  if (values.seqno != nullptr) {
    int rc = CheckNumber(values.seqno);
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    std::string where;
    int rc = BuildColumnWhere(table_id, column_id, &where);
    if (rc != 0) return rc;
    // BuildColumnWhere accepts a list, so ids joined by "," are refused here; the list check runs
    // first, so a non-integer entry reports its own status.
    if (strchr(column_id, ',') != nullptr) return kCdDBErrIdUnsafe;
    std::string now;
    rc = NowText(&now);
    if (rc != 0) return rc;
    ClearValues();
    rc = SetStrValue("UPDATE_DATE", now.c_str());
    // true lets NAME_A be changed, unlike in Add.
    if (rc == 0) rc = SetFields(this, values, true);
    // SEQNO is written only when given, so the order stays as it was otherwise.
    if (rc == 0 && values.seqno != nullptr) rc = SetValue("SEQNO", values.seqno);
    if (rc != 0) return rc;
    return Update(connection, where.c_str());
  });
}

int CdSysDBColumn::Remove(CdDBConnection* connection, const char* table_id,
                          const char* column_ids) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    std::string where;
    // Null column_ids makes the condition cover every column row of the table.
    int rc = BuildColumnWhere(table_id, column_ids, &where);
    if (rc != 0) return rc;
    return Delete(connection, where.c_str());
  });
}

int CdSysDBColumn::Move(CdDBConnection* connection, const char* table_id,
                        const std::vector<std::string>& selected_column_ids, int shift) {
  if (connection == nullptr) return kCdDBErrArgument;
  return CdDBGuarded([&] {
    NUNVList selected;
    // Each selected id must be one integer; its condition text is kept as a name with an empty
    // value.
    for (const std::string& column_id : selected_column_ids) {
      std::string where;
      int rc = BuildColumnWhere(table_id, column_id.c_str(), &where);
      if (rc == 0 && column_id.find(',') != std::string::npos) rc = kCdDBErrIdUnsafe;
      if (rc != 0) return rc;
      if (selected.AddString(where.c_str(), "") != 0) return kCdDBErrNoMemory;
    }
    // All of the table's columns are loaded in SEQNO order, so MoveRows gets the full order.
    int rc = LoadByIds(connection, table_id, nullptr);
    if (rc != 0) return rc;
    NUNVList rows;
    for (int row = 1; row <= GetRowCount(); ++row) {
      const char* column_id = nullptr;
      const char* seqno = nullptr;
      rc = GetValue(row, 1, &column_id);
      // The indexes follow Load's SELECT list: 1 is COLUMN_ID and 16 is SEQNO; rows count from 1.
      if (rc == 0) rc = GetValue(row, 16, &seqno);
      if (rc != 0) return rc;
      std::string where;
      rc = BuildColumnWhere(table_id, column_id, &where);
      if (rc != 0) return rc;
      if (rows.AddString(where.c_str(), seqno) != 0) return kCdDBErrNoMemory;
    }
    // A table with no column rows is refused.
    if (rows.Count() == 0) return kCdDBErrArgument;
    // Only SEQNO may be written to the moved rows.
    ClearValues();
    return MoveRows(connection, "SEQNO", rows, selected, shift, true);
  });
}
