#ifndef QVO_CDDB_CDSYSDBTABLEDEF_H_
#define QVO_CDDB_CDSYSDBTABLEDEF_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdDBConnection.h"
#include "nu/NUioObjList.h"

// One user-defined table with its columns, as the table and column setting screens edit it:
// the table dictionary row, the data table name and the column records with their change
// marks. The object owns its columns; destroying it (or Free) releases them.
//
// The data table, attachment table and constraint names are made from the table id and the
// column ids, never taken from stored names: the table id must be letters and digits
// (CdColumnCheckTableId), and each column's NAME_A must be the physical name of its COLUMN_ID
// (-1109 otherwise).
class CdSysDBTableDef {
 public:
  CdSysDBTableDef() = default;
  CdSysDBTableDef(const CdSysDBTableDef&) = delete;
  CdSysDBTableDef& operator=(const CdSysDBTableDef&) = delete;
  ~CdSysDBTableDef() = default;

  // Every table of KIND '01' in SEQNO order, each with its columns in SEQNO order. *defs is
  // emptied first and on failure. -1709 when the table list cannot be read; a column read
  // failure is returned as it is.
  [[nodiscard]] static int LoadAll(CdDBConnection* connection, const char* prefix,
                                   std::vector<std::unique_ptr<CdSysDBTableDef>>* defs);
  // The table of a bare table id with its columns. -1106 when there is no such table.
  [[nodiscard]] static int Load(CdDBConnection* connection, const char* prefix,
                                const char* table_id, std::unique_ptr<CdSysDBTableDef>* def);

  // Appends a copy of the column record.
  void AppendColumn(const CdColumn& column);
  // Removes the column record of a COLUMN_ID; -1106 when there is none.
  [[nodiscard]] int RemoveColumn(int column_id);
  // Forgets every field and column.
  void Free();

  // Writes the definition into the list (emptied first): the entries TABLE_ID, STATUS,
  // REGIST_DATE, UPDATE_DATE, SEQNO, NAME_A, NAME and NOTE, then one entry "COLUMN" per column
  // holding its seventeen fields, each followed by "/" and a line feed, and its change mark
  // followed by the same. A "/" inside a field is written twice, so that a field holding "/"
  // and a line feed reads back whole.
  [[nodiscard]] int Save(NUioObjList* list) const;
  // Reads a definition written by Save, replacing this one; the data table name is made from
  // the prefix and the table id. -1099 for a missing table entry or a malformed column entry
  // (this definition is then empty).
  [[nodiscard]] int Read(const NUioObjList& list, const char* prefix);

  // Creates the data table: the six fixed columns, one column per user column (COLUMN_ID 1
  // or more, in SEQNO order) with an SQL type, the primary key on ID, the unique constraint of
  // each user column whose UNIQ is "1", the sort indexes (cddb/CdSysDBSortIndex.h) and the
  // row counter with its triggers (cddb/CdSysDBRowCounter.h).
  [[nodiscard]] int CreateDataTable(CdDBConnection* connection) const;
  // Creates the attachment table of a column (types 16 and 17) of a table, whose rows are
  // deleted with their data row.
  [[nodiscard]] static int CreateAttachmentTable(CdDBConnection* connection, const char* prefix,
                                                 const char* table_id, int column_id);
  // Applies the change marks to the data table: adds the columns marked 1 (with their unique
  // constraints and sort indexes), drops those marked 2 (with theirs), creates the attachment
  // tables of the added columns of types 16 and 17 and drops those of the dropped ones. -1711
  // before any statement when a column to add has no SQL type (12, 16, unknown); -1111, also
  // recorded as the last database error, when duplicates prevent a unique constraint. A column or
  // attachment table that is already missing counts as dropped.
  [[nodiscard]] int ApplyChanges(CdDBConnection* connection) const;
  // The name of the unique constraint (or index) of a data column.
  static std::string UniqueName(const std::string& data_table, const std::string& column);
  // Drops the attachment tables of the columns of types 16 and 17, then the data table and its
  // row counter.
  [[nodiscard]] int DropTables(CdDBConnection* connection) const;

  std::string table_id;
  std::string status;
  std::string regist_date;
  std::string update_date;
  std::string seqno;
  std::string name_a;
  std::string name;
  std::string note;
  std::string prefix;      // the table name prefix the definition was loaded or read with
  std::string table_name;  // the data table: prefix + "_TBL" + table id
  std::vector<std::unique_ptr<CdColumn>> columns;
};

#endif  // QVO_CDDB_CDSYSDBTABLEDEF_H_
