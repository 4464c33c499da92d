/*
 * Checks CdSysDBTableDef in two ways. Plain tests write a definition into an NUioObjList, write
 * and reread it through NUFileIO, and read it back into a new definition; there is one COLUMN line
 * per column, each field ends in "/\n", and the change mark comes last. Malformed COLUMN lines
 * must be refused. Backend tests build dictionary rows with AddTable, load the definition, and let
 * it create, alter and drop the data and attachment tables. Where a test must count statements or
 * make one fail with the backend's own duplicate-key error, it sends them through
 * InjectingConnection. ColumnsOf reads a table's column names in order and shows the effect of
 * each DDL step.
 */
#include "cddb/CdSysDBTableDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "TempDir.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "cddb/CdSysDBTable.h"
#include "nu/NUFileIO.h"

namespace {

// The physical name comes from CdColumnPhysicalName, and SEQNO equals the id, so the display order
// follows the ids unless a test sets SEQNO itself.
CdColumn MakeColumn(const std::string& table_id, int column_id, int type, const char* length,
                    bool unique, int mark) {
  CdColumn column;
  std::string id = std::to_string(column_id);
  std::string name_a;
  EXPECT_EQ(CdColumnPhysicalName(column_id, &name_a), 0);
  column.Set(CdColumnField::kTableId, table_id.c_str());
  column.Set(CdColumnField::kColumnId, id.c_str());
  column.Set(CdColumnField::kColumnType, std::to_string(type).c_str());
  column.Set(CdColumnField::kColumnLen, length);
  column.Set(CdColumnField::kUniq, unique ? "1" : "0");
  column.Set(CdColumnField::kNameA, name_a.c_str());
  column.Set(CdColumnField::kSeqno, id.c_str());
  column.set_change_mark(mark);
  return column;
}

// The saved form keeps every field and mark, through the list and through its record file.
TEST(CdSysDBTableDefTest, SavedFormReadsBackWhole) {
  CdSysDBTableDef def;
  def.table_id = "abc123";
  def.status = "1";
  def.regist_date = "20240101120000";
  def.seqno = "abc123";
  def.name_a = "QUVO_TBLabc123";
  def.name = "Customers / 2024";
  def.note = "";
  CdColumn first = MakeColumn("abc123", 1, 3, "20", true, kCdColumnToAdd);
  first.Set(CdColumnField::kName, "plain");
  CdColumn second = MakeColumn("abc123", 2, 9, "10", false, kCdColumnUnchanged);
  // Tabs, slashes and newlines in the values check that the saved form escapes its own separators;
  // the round trip below compares every field.
  second.Set(CdColumnField::kSelVal, "\ta/b\tc/\n/d\t//\ne:f/");
  second.Set(CdColumnField::kColumnAttr, "ROW=5\tCOL=40");
  second.Set(CdColumnField::kPreVal, "line 1\nline 2/");
  def.AppendColumn(first);
  def.AppendColumn(second);

  NUioObjList list;
  ASSERT_EQ(def.Save(&list), 0);
  const char* entry = nullptr;
  ASSERT_EQ(list.GetValue("COLUMN", &entry), 0);
  // Empty fields stay as a bare "/\n", and the change mark is the last item of the line.
  EXPECT_STREQ(
      entry,
      "abc123/\n1/\n3/\n20/\n/\n/\n/\n1/\n/\n/\nCOL000000001/\nplain/\n/\n/\n/\n/\n1/\n1/\n");
  ASSERT_EQ(list.GetValue("NAME", &entry), 0);
  EXPECT_STREQ(entry, "Customers / 2024");

  qvotest::TempDir dir;
  ASSERT_EQ(list.SetFilePath(dir.File("tabledef").c_str()), 0);
  NUFileIO io;
  ASSERT_EQ(io.Write(list, false, false), 0);
  NUioObjList from_file;
  ASSERT_EQ(from_file.SetFilePath(dir.File("tabledef").c_str()), 0);
  ASSERT_EQ(io.Read(from_file, false, false, true), 0);

  CdSysDBTableDef back;
  // Read takes the prefix as its second argument. table_name is built from it ("QT" gives
  // "QT_TBLabc123") and not taken from the saved NAME_A.
  ASSERT_EQ(back.Read(from_file, "QT"), 0);
  EXPECT_EQ(back.table_id, "abc123");
  EXPECT_EQ(back.regist_date, "20240101120000");
  EXPECT_EQ(back.name, "Customers / 2024");
  EXPECT_EQ(back.table_name, "QT_TBLabc123");
  ASSERT_EQ(back.columns.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CdColumn& want = *def.columns[i];
    const CdColumn& got = *back.columns[i];
    // Every field is compared by index, so a field that the saved form dropped or mangled shows up
    // under its name.
    for (int field = 0; field < kCdColumnFieldCount; ++field) {
      auto f = static_cast<CdColumnField>(field);
      EXPECT_EQ(got.Get(f), want.Get(f)) << "column " << i << " " << CdColumn::FieldName(f);
    }
    EXPECT_EQ(got.change_mark(), want.change_mark()) << "column " << i;
  }

  // RemoveColumn looks a column up by its id, not by position. Removing id 1 leaves the column
  // with id 2, and removing id 1 again gives kCdDBErrNoSuchRow.
  ASSERT_EQ(back.RemoveColumn(1), 0);
  EXPECT_EQ(back.RemoveColumn(1), kCdDBErrNoSuchRow);
  ASSERT_EQ(back.columns.size(), 1u);
  EXPECT_EQ(back.columns[0]->ColumnId(), 2);
  // Free empties the column list and the table's own fields.
  back.Free();
  EXPECT_TRUE(back.columns.empty());
  EXPECT_EQ(back.table_id, "");
}

TEST(CdSysDBTableDefTest, MalformedSavedFormsAreRefused) {
  std::string fields;
  // kCdColumnFieldCount fields of "x/\n"; followed by the mark "0/\n" they make a well-formed
  // COLUMN line.
  for (int i = 0; i < kCdColumnFieldCount; ++i) fields += "x/\n";
  // Each case breaks one thing: one field short (substr(3) drops one "x/\n"), one field too many,
  // text after the mark, a mark that is not a number, a last slash without its newline, or a table
  // id with a space.
  struct Case {
    const char* what;
    const char* table_id;
    std::string column;
  } cases[] = {
      {"a field missing", "t1", fields.substr(3) + "0/\n"},
      {"a field too many", "t1", fields + "x/\n0/\n"},
      {"text after the mark", "t1", fields + "0/\nx"},
      {"mark not a number", "t1", fields + "x/\n"},
      {"a single slash before the end", "t1", fields + "0/"},
      {"a table id that cannot name a table", "t 1", fields + "0/\n"},
  };
  for (const Case& c : cases) {
    NUioObjList list;
    for (const char* name :
         {"STATUS", "REGIST_DATE", "UPDATE_DATE", "SEQNO", "NAME_A", "NAME", "NOTE"}) {
      ASSERT_EQ(list.SetLine(name, ""), 0);
    }
    ASSERT_EQ(list.SetLine("TABLE_ID", c.table_id), 0);
    // A valid column comes first and then the broken one. The read must fail and keep no columns,
    // not even the one it read correctly.
    ASSERT_EQ(list.SetLine("COLUMN", (fields + "0/\n").c_str()), 0);
    ASSERT_EQ(list.SetLine("COLUMN", c.column.c_str()), 0);
    CdSysDBTableDef def;
    EXPECT_NE(def.Read(list, "QT"), 0) << c.what;
    EXPECT_TRUE(def.columns.empty()) << c.what;
  }
  NUioObjList no_table;
  CdSysDBTableDef def;
  // A list without a TABLE_ID line is refused with kCdDBErrArgument.
  EXPECT_EQ(def.Read(no_table, "QT"), kCdDBErrArgument);
}

// Forwards to a real connection, counts the statements, and makes the statements that hold a
// given text fail with the backend's own duplicate-key error (by sending a duplicate insert
// in their place), as when a new unique constraint meets duplicate values.
class InjectingConnection : public CdDBConnection {
 public:
  // The duplicate insert must already have put its key in place once, so running it again fails
  // with the backend's real duplicate-key status and message.
  InjectingConnection(CdDBConnection* inner, std::string duplicate_insert)
      : CdDBConnection(CdDBConnectionSettings{}),
        inner_(inner),
        duplicate_insert_(std::move(duplicate_insert)) {}

  // This connection is never opened itself; it only works over an inner connection that is already
  // open.
  int Open(const char*, const char*, const char*, const char*, int, CdDBAccess) override {
    return kCdDBErrOpen;
  }
  int Close() override { return inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  // Only Execute, ExecuteScript and ExecuteBatch count and can fail; binary transfers and
  // recordset calls go straight to the inner connection.
  int Execute(const char* sql, const char* text_param, const char* binary_path,
              const char* const* long_texts, int long_text_count) override {
    ++statements;
    if (Fails(sql)) return Inject();
    int rc = inner_->Execute(sql, text_param, binary_path, long_texts, long_text_count);
    return Copy(rc);
  }
  int ExecuteScript(const char* sql) override {
    ++statements;
    if (Fails(sql)) return Inject();
    return Copy(inner_->ExecuteScript(sql));
  }
  int ExecuteBatch(const char* sql, int parameter_count, const CdDBBatchRows& next_row) override {
    ++statements;
    if (Fails(sql)) return Inject();
    return Copy(inner_->ExecuteBatch(sql, parameter_count, next_row));
  }
  int WriteBinaryFromFile(const char* table, const char* column, const char* where,
                          const char* path) override {
    return Copy(inner_->WriteBinaryFromFile(table, column, where, path));
  }
  int ReadBinary(const char* table, const char* column, const char* where,
                 const CdDBBinarySink& sink) override {
    return Copy(inner_->ReadBinary(table, column, where, sink));
  }
  int GetFieldCount() override { return inner_->GetFieldCount(); }
  int GetFieldName(const char** name, int column) override {
    return inner_->GetFieldName(name, column);
  }
  int GetFieldValue(const char** value, size_t* length, int column) override {
    return inner_->GetFieldValue(value, length, column);
  }
  int GetFieldToFile(int column, const char* path) override {
    return inner_->GetFieldToFile(column, path);
  }
  int MoveNext() override { return inner_->MoveNext(); }
  bool IsEOF() override { return inner_->IsEOF(); }
  int CloseRecordset() override { return inner_->CloseRecordset(); }
  int Commit() override { return inner_->Commit(); }
  int Rollback() override { return inner_->Rollback(); }
  const CdDBDialect& Dialect() const override { return inner_->Dialect(); }

  std::string fail_when;  // statements holding this text fail; empty for none
  int statements = 0;

 private:
  // An empty fail_when matches nothing; otherwise any statement containing the text fails. The
  // duplicate test uses "unique".
  bool Fails(const char* sql) const {
    return !fail_when.empty() && strstr(sql, fail_when.c_str()) != nullptr;
  }
  // The injected statement runs on the inner connection, so the error code and message come from
  // the backend itself.
  int Inject() {
    return Copy(inner_->Execute(duplicate_insert_.c_str(), nullptr, nullptr, nullptr, 0));
  }
  // Mirrors the inner connection's error into this one, because callers read the error from the
  // connection they were given; success clears it.
  int Copy(int rc) {
    if (rc == 0) {
      ClearError();
    } else {
      RecordError(inner_->GetErrorCode(), inner_->GetErrorMessage(), "test", "");
    }
    return rc;
  }

  // A plain pointer: the caller keeps the inner connection alive for as long as this object is
  // used.
  CdDBConnection* inner_;
  std::string duplicate_insert_;
};

class CdSysDBTableDefBackendTest : public cddbtest::DictionaryTest {
 protected:
  // A table of kind '01' with dictionary rows for the given columns; its definition.
  std::unique_ptr<CdSysDBTableDef> AddTable(const std::vector<CdColumn>& columns,
                                            const char* kind = "01") {
    // Adds the table row of the given kind, then one dictionary row per column, and loads the
    // resulting definition.
    CdSysDBTable tables(prefix_.c_str(), conn_->Dialect());
    std::string table_id;
    EXPECT_EQ(tables.Add(conn_.get(), "0", "table", nullptr, kind, &table_id), 0);
    DataTable(table_id);
    CdSysDBColumn dictionary(prefix_.c_str(), conn_->Dialect());
    for (const CdColumn& column : columns) {
      // These references keep the strings alive while values holds pointers into them, through the
      // dictionary Add.
      const std::string& type = column.Get(CdColumnField::kColumnType);
      const std::string& length = column.Get(CdColumnField::kColumnLen);
      const std::string& uniq = column.Get(CdColumnField::kUniq);
      const std::string& seqno = column.Get(CdColumnField::kSeqno);
      CdSysDBColumnValues values;
      values.column_type = type.c_str();
      values.column_len = length.c_str();
      values.uniq = uniq.c_str();
      values.seqno = seqno.c_str();
      EXPECT_EQ(dictionary.Add(conn_.get(), table_id.c_str(), values,
                               column.Get(CdColumnField::kColumnId).c_str(), nullptr),
                0);
      if (CdColumnHasAttachmentTable(column.ColumnType())) {
        AttachmentTable(table_id, column.Get(CdColumnField::kNameA));
      }
    }
    std::unique_ptr<CdSysDBTableDef> def;
    EXPECT_EQ(CdSysDBTableDef::Load(conn_.get(), prefix_.c_str(), table_id.c_str(), &def), 0);
    return def;
  }

  // The column names of a table, in their order.
  std::string ColumnsOf(const std::string& table) {
    // Row 0 of the select gives the column names. GetValue fails past the last column, which ends
    // the loop. Names are upper-cased so that the comparison does not depend on how a backend
    // cases them.
    CdDB db(prefix_.c_str(), conn_->Dialect());
    db.SetSQL(("SELECT * FROM " + table).c_str());
    EXPECT_EQ(db.Select(conn_.get(), 0, 0), 0) << conn_->GetErrorMessage();
    std::string names;
    for (int column = 0;; ++column) {
      const char* name = nullptr;
      if (db.GetValue(0, column, &name) != 0) break;
      if (!names.empty()) names += ',';
      for (const char* p = name; *p != '\0'; ++p) names += static_cast<char>(toupper(*p));
    }
    return names;
  }

  std::string Count(const std::string& table) { return QueryOne("SELECT COUNT(*) FROM " + table); }
};

TEST_P(CdSysDBTableDefBackendTest, LoadsTablesOfKindOneWithTheirColumns) {
  // Column 1 has SEQNO 1 and is loaded first although it was added second. The kind "02" table
  // must not appear in LoadAll.
  auto def = AddTable({MakeColumn("", 2, 3, "20", false, 0), MakeColumn("", 1, 5, "9", true, 0)});
  AddTable({MakeColumn("", 1, 3, "20", false, 0)}, "02");
  std::vector<std::unique_ptr<CdSysDBTableDef>> defs;
  ASSERT_EQ(CdSysDBTableDef::LoadAll(conn_.get(), prefix_.c_str(), &defs), 0);
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0]->table_id, def->table_id);
  EXPECT_EQ(defs[0]->table_name, prefix_ + "_TBL" + def->table_id);
  ASSERT_EQ(defs[0]->columns.size(), 2u);
  EXPECT_EQ(defs[0]->columns[0]->Get(CdColumnField::kNameA), "COL000000001");
  EXPECT_TRUE(defs[0]->columns[0]->IsUnique());
  EXPECT_EQ(defs[0]->columns[1]->Get(CdColumnField::kColumnLen), "20");

  std::unique_ptr<CdSysDBTableDef> missing;
  // An unknown id gives kCdDBErrNoSuchRow and a quoted one kCdDBErrIdUnsafe; missing stays null
  // after both.
  EXPECT_EQ(CdSysDBTableDef::Load(conn_.get(), prefix_.c_str(), "nosuch", &missing),
            kCdDBErrNoSuchRow);
  EXPECT_EQ(CdSysDBTableDef::Load(conn_.get(), prefix_.c_str(), "'a','b'", &missing),
            kCdDBErrIdUnsafe);
  EXPECT_EQ(missing, nullptr);
  // A prefix without tables gives kCdDBErrTableList and empties defs, which held one entry before.
  EXPECT_EQ(CdSysDBTableDef::LoadAll(conn_.get(), (prefix_ + "NONE").c_str(), &defs),
            kCdDBErrTableList);
  EXPECT_TRUE(defs.empty());
}

// The round trip of a table: created with one column of every type, rows added, changed and
// deleted with their attachments, unique columns added and dropped, the table dropped.
TEST_P(CdSysDBTableDefBackendTest, TableRoundTripThroughTheDdl) {
  // Ids 1 to 16 follow this list in order. Types 12 and 16 (ids 8 and 9) have no data column.
  struct TypeColumn {
    int type;
    const char* length;
    const char* value;  // null: the type has no data column
  } types[] = {
      {3, "20", "text"},      {4, "200", "area\nlines"},  {5, "9", "123456789"},
      {6, "8", "20240229"},   {7, "100", "\ta\tb\t"},     {8, "10", "x"},
      {9, "10", "y"},         {12, "14", nullptr},        {16, "0", nullptr},
      {17, "1", "1"},         {18, "12", "000000000001"}, {19, "50", "http://x/"},
      {20, "128", "$y$hash"}, {22, "12", "c1"},           {23, "10", "code"},
      {24, "30", "side"},
  };
  std::vector<CdColumn> columns;
  int id = 0;
  for (const TypeColumn& t : types) {
    // SEQNO is 100 - id: id 1 gets 99 and id 16 gets 84, so the data table lists ids 16 down to 1.
    CdColumn column = MakeColumn("", ++id, t.type, t.length, false, 0);
    // Display order is the reverse of the ids.
    column.Set(CdColumnField::kSeqno, std::to_string(100 - id).c_str());
    columns.push_back(column);
  }
  auto def = AddTable(columns);
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->CreateDataTable(conn_.get()), 0) << conn_->GetErrorMessage();
  for (const auto& column : def->columns) {
    if (!CdColumnHasAttachmentTable(column->ColumnType())) continue;
    ASSERT_EQ(CdSysDBTableDef::CreateAttachmentTable(conn_.get(), prefix_.c_str(),
                                                     def->table_id.c_str(), column->ColumnId()),
              0)
        << conn_->GetErrorMessage();
  }
  std::string table = def->table_name;
  // The six fixed columns come first, then the user columns in SEQNO order; ids 8 and 9 are absent
  // because their types have no data column.
  EXPECT_EQ(ColumnsOf(table),
            "ID,REGIST_DATE,UPDATE_DATE,UPDATE_USER_ID,UPDATE_USER_NM,SEQNO,COL000000016,"
            "COL000000015,COL000000014,COL000000013,COL000000012,COL000000011,COL000000010,"
            "COL000000007,COL000000006,COL000000005,COL000000004,COL000000003,COL000000002,"
            "COL000000001");
  // Column 9 (type 16) has an attachment table with these five columns.
  EXPECT_EQ(ColumnsOf(prefix_ + "_TBLATT" + def->table_id + "COL000000009"),
            "ID,ATTACH_ID,DISPNAME,MIMETYPE,ATTACH_BIN");

  // Rows: add with every value, change, reject a value that is too long, delete.
  CdSysDBDynamic rows(prefix_.c_str(), conn_->Dialect(), nullptr, def->table_id.c_str());
  std::string first;
  for (int i = 0; i < 16; ++i) {
    if (types[i].value == nullptr) continue;
    std::string name;
    ASSERT_EQ(CdColumnPhysicalName(i + 1, &name), 0);
    // Type 5 is set with SetValue; every other type is set as a string.
    int rc = types[i].type == 5 ? rows.SetValue(name.c_str(), types[i].value)
                                : rows.SetStrValue(name.c_str(), types[i].value);
    ASSERT_EQ(rc, 0);
  }
  ASSERT_EQ(rows.AddRecord(conn_.get(), def->table_id.c_str(), true, &first, nullptr), 0)
      << conn_->GetErrorMessage();
  std::string second;
  ASSERT_EQ(rows.AddRecord(conn_.get(), def->table_id.c_str(), true, &second, nullptr), 0);
  ASSERT_EQ(rows.SelectByKey(conn_.get(), first.c_str(), nullptr, true), 0);
  ASSERT_EQ(rows.GetRowCount(), 1);
  for (int i = 0; i < 16; ++i) {
    if (types[i].value == nullptr) continue;
    std::string name;
    ASSERT_EQ(CdColumnPhysicalName(i + 1, &name), 0);
    const char* value = nullptr;
    // GetValueByName returns 1 when it finds the column.
    ASSERT_EQ(rows.GetValueByName(1, name.c_str(), &value), 1) << name;
    std::string got = value;
    // For types 6 and 17 the value read back may be longer than the one written, so only its first
    // strlen(value) characters are compared.
    if (types[i].type == 6 || types[i].type == 17) got.resize(strlen(types[i].value));
    EXPECT_EQ(got, types[i].value) << "type " << types[i].type;
  }
  rows.ClearValues();
  ASSERT_EQ(rows.SetStrValue("COL000000001", "changed"), 0);
  ASSERT_EQ(rows.ModifyRecord(conn_.get(), nullptr, first.c_str()), 0);
  EXPECT_EQ(QueryOne("SELECT COL000000001 FROM " + table + " WHERE ID='" + first + "'"), "changed");
  // 21 characters exceed column 1's length of 20, so the modify is refused with kCdDBErrTooLong.
  ASSERT_EQ(rows.SetStrValue("COL000000001", std::string(21, 'x').c_str()), 0);
  EXPECT_EQ(rows.ModifyRecord(conn_.get(), nullptr, first.c_str()), kCdDBErrTooLong);
  rows.ClearValues();

  CdSysDBDynamicAtt attachments(prefix_.c_str(), conn_->Dialect(), def->table_id.c_str(),
                                "COL000000009");
  qvotest::TempDir dir;
  qvotest::WriteFile(dir.File("a.bin"), "bytes");
  // Two attachments go to the first row and one to the second. Removing the first row takes its
  // two with it and leaves one.
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(attachments.AddAttachment(conn_.get(), first.c_str(), dir.File("a.bin").c_str(),
                                        "a.bin", "application/octet-stream", n, nullptr),
              0);
  }
  ASSERT_EQ(attachments.AddAttachment(conn_.get(), second.c_str(), dir.File("a.bin").c_str(),
                                      "a.bin", "application/octet-stream", 1, nullptr),
            0);
  std::string attachment_table = prefix_ + "_TBLATT" + def->table_id + "COL000000009";
  ASSERT_EQ(rows.RemoveRecord(conn_.get(), nullptr, first.c_str()), 0);
  EXPECT_EQ(Count(attachment_table), "1");
  EXPECT_EQ(Count(table), "1");

  // A unique column added to a table with rows: the empty values are no duplicates here.
  def->AppendColumn(MakeColumn(def->table_id, 17, 3, "20", true, kCdColumnToAdd));
  // A non-unique number column is added in the same save as the unique one.
  def->AppendColumn(MakeColumn(def->table_id, 18, 5, "9", false, kCdColumnToAdd));
  ASSERT_EQ(def->ApplyChanges(conn_.get()), 0) << conn_->GetErrorMessage();
  // A new row is added with no values, since they were cleared, and its id is stored in first.
  // Giving it and the second row the same value in column 17 fails with kCdDBErrDuplicateKey.
  ASSERT_EQ(rows.AddRecord(conn_.get(), def->table_id.c_str(), true, &first, nullptr), 0);
  rows.ClearValues();
  ASSERT_EQ(rows.SetStrValue("COL000000017", "same"), 0);
  ASSERT_EQ(rows.SetValue("COL000000018", "42"), 0);
  ASSERT_EQ(rows.ModifyRecord(conn_.get(), nullptr, first.c_str()), 0);
  EXPECT_EQ(rows.ModifyRecord(conn_.get(), nullptr, second.c_str()), kCdDBErrDuplicateKey);

  // Dropping the unique column drops its constraint; the values may then repeat.
  for (const auto& column : def->columns) {
    int column_id = column->ColumnId();
    // Column 17 and column 10 (type 17, with an attachment table) are marked for dropping. Every
    // other column is marked unchanged, so the earlier kCdColumnToAdd marks of 17 and 18 are not
    // applied again.
    column->set_change_mark(column_id == 17 || column_id == 10 ? kCdColumnToDrop
                                                               : kCdColumnUnchanged);
  }
  ASSERT_EQ(def->ApplyChanges(conn_.get()), 0) << conn_->GetErrorMessage();
  EXPECT_EQ(ColumnsOf(table).find("COL000000017"), std::string::npos);
  EXPECT_EQ(ColumnsOf(table).find("COL000000010"), std::string::npos);
  // Column 10's attachment table went with the column, so counting its rows fails and QueryOne's
  // result starts with "error".
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + prefix_ + "_TBLATT" + def->table_id + "COL000000010")
                .substr(0, 5),
            "error");
  // Dropping what is already missing succeeds: the column and its attachment table.
  for (const auto& column : def->columns) {
    if (column->ColumnId() == 17) column->Set(CdColumnField::kUniq, "0");
  }
  ASSERT_EQ(def->ApplyChanges(conn_.get()), 0) << conn_->GetErrorMessage();

  // The dropped columns are taken out of the definition before DropTables.
  ASSERT_EQ(def->RemoveColumn(10), 0);
  ASSERT_EQ(def->RemoveColumn(17), 0);

  // The table and its attachment tables go.
  ASSERT_EQ(def->DropTables(conn_.get()), 0) << conn_->GetErrorMessage();
  // Both the data table and column 9's attachment table are gone.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table).substr(0, 5), "error");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + attachment_table).substr(0, 5), "error");
}

TEST_P(CdSysDBTableDefBackendTest, DuplicatesUnderANewUniqueColumnGiveTheirOwnStatus) {
  auto def = AddTable({MakeColumn("", 1, 3, "20", false, 0)});
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->CreateDataTable(conn_.get()), 0);
  // This row makes the same insert, when InjectingConnection runs it again, fail with a real
  // duplicate key.
  Exec("INSERT INTO " + Table("TM_LASTID_SYS") + " (TABLE_KIND, LAST_ID) VALUES ('9', 'x')");
  InjectingConnection connection(conn_.get(), "INSERT INTO " + Table("TM_LASTID_SYS") +
                                                  " (TABLE_KIND, LAST_ID) VALUES ('9', 'x')");
  // Statements containing "unique" get the injected duplicate-key failure.
  connection.fail_when = "unique";
  def->AppendColumn(MakeColumn(def->table_id, 2, 3, "20", true, kCdColumnToAdd));
  def->AppendColumn(MakeColumn(def->table_id, 3, 3, "20", false, kCdColumnToAdd));
  SetLastDBError(0);
  // The backend's duplicate key during the unique step comes back as kCdDBErrUniqueOverDuplicates
  // and is also set as the last error. Neither new column is left in the data table.
  EXPECT_EQ(def->ApplyChanges(&connection), kCdDBErrUniqueOverDuplicates);
  EXPECT_EQ(GetLastDBError(), kCdDBErrUniqueOverDuplicates);
  EXPECT_EQ(ColumnsOf(def->table_name),
            "ID,REGIST_DATE,UPDATE_DATE,UPDATE_USER_ID,UPDATE_USER_NM,SEQNO,COL000000001");

  // Another failure keeps its own status.
  connection.fail_when = "";
  // Column 3 now has id 1 and physical name COL000000001, which the data table already holds, and
  // column 2 is removed. The add therefore fails on a column that exists, without any injected
  // duplicate.
  def->columns.back()->Set(CdColumnField::kNameA, "COL000000001");
  def->columns.back()->Set(CdColumnField::kColumnId, "1");
  def->columns.erase(def->columns.begin() + 1);
  int rc = def->ApplyChanges(&connection);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, kCdDBErrUniqueOverDuplicates);
}

TEST_P(CdSysDBTableDefBackendTest, ColumnsThatCannotBeAddedStopEverythingBeforeAStatement) {
  auto def = AddTable({MakeColumn("", 1, 3, "20", false, 0)});
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->CreateDataTable(conn_.get()), 0);
  // An empty duplicate insert is never run, because fail_when stays empty; this connection only
  // counts statements.
  InjectingConnection connection(conn_.get(), "");
  struct Case {
    const char* what;
    const char* name_a;  // null: the physical name of the id
    int type;
    int status;
  } cases[] = {
      {"date and time", nullptr, 12, kCdDBErrColumnNotAddable},
      {"attachments only", nullptr, 16, kCdDBErrColumnNotAddable},
      {"unknown type", nullptr, 99, kCdDBErrColumnNotAddable},
      {"stored name not the id's", "COL000000002;x", 3, kCdDBErrIdUnsafe},
  };
  for (const Case& c : cases) {
    // Each case starts from column 1 alone and appends a good column 2 to add, the bad column 3,
    // and column 1 again marked for dropping. A count of zero statements shows that every column
    // is checked before anything is sent, so column 2 is not added and column 1 is not dropped.
    def->columns.resize(1);
    def->AppendColumn(MakeColumn(def->table_id, 2, 3, "20", false, kCdColumnToAdd));
    CdColumn bad = MakeColumn(def->table_id, 3, c.type, "20", false, kCdColumnToAdd);
    if (c.name_a != nullptr) bad.Set(CdColumnField::kNameA, c.name_a);
    def->AppendColumn(bad);
    def->AppendColumn(MakeColumn(def->table_id, 1, 3, "20", false, kCdColumnToDrop));
    connection.statements = 0;
    EXPECT_EQ(def->ApplyChanges(&connection), c.status) << c.what;
    EXPECT_EQ(connection.statements, 0) << c.what;
  }
  // After all cases the data table still has only its fixed columns and column 1.
  EXPECT_EQ(ColumnsOf(def->table_name),
            "ID,REGIST_DATE,UPDATE_DATE,UPDATE_USER_ID,UPDATE_USER_NM,SEQNO,COL000000001");
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBTableDefBackendTest);

}  // namespace
