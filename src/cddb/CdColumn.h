#ifndef QVO_CDDB_CDCOLUMN_H_
#define QVO_CDDB_CDCOLUMN_H_

#include <array>
#include <cstddef>
#include <string>

// Column type codes (COLUMN_TYPE of the column dictionary).
constexpr int kCdColumnText = 3;             // single-line text
constexpr int kCdColumnTextArea = 4;         // text area
constexpr int kCdColumnNumber = 5;           // number
constexpr int kCdColumnDate = 6;             // date, 8 digits
constexpr int kCdColumnMultiChoice = 7;      // multiple choice: tab before and after each choice
constexpr int kCdColumnSingleChoice = 8;     // single choice (radio buttons)
constexpr int kCdColumnListChoice = 9;       // list choice (select box)
constexpr int kCdColumnDateTime = 12;        // date and time, 14 digits
constexpr int kCdColumnAttachment = 16;      // attachments only
constexpr int kCdColumnAttachmentText = 17;  // attachments with a text column
constexpr int kCdColumnUser = 18;            // user chosen in a pop-up (a user id)
constexpr int kCdColumnLinkText = 19;        // single-line text shown with links
constexpr int kCdColumnPassword = 20;        // password (stored as a one-way hash)
constexpr int kCdColumnCustomer = 22;        // customer reference
constexpr int kCdColumnCompanyCode = 23;     // company code
constexpr int kCdColumnSideText = 24;        // text with a side area

// The fixed columns of every data table, by COLUMN_ID.
constexpr int kCdColumnIdId = -1;          // ID
constexpr int kCdColumnIdRegistDate = -2;  // REGIST_DATE
constexpr int kCdColumnIdUpdateDate = -3;  // UPDATE_DATE
constexpr int kCdColumnIdUserName = -4;    // UPDATE_USER_NM
constexpr int kCdColumnIdUserId = -5;      // UPDATE_USER_ID
constexpr int kCdColumnIdSeqno = -6;       // SEQNO

// Change marks of a column in a table definition.
constexpr int kCdColumnUnchanged = 0;
constexpr int kCdColumnToAdd = 1;
constexpr int kCdColumnToDrop = 2;

// The fields of a column definition, in the order of the dictionary's columns.
enum class CdColumnField {
  kTableId,
  kColumnId,
  kColumnType,
  kColumnLen,
  kNoChg,
  kMustChk,
  kPKey,
  kUniq,
  kRegistDate,
  kUpdateDate,
  kNameA,
  kName,
  kPreVal,
  kSelVal,
  kColumnAttr,
  kNote,
  kSeqno,
};
constexpr int kCdColumnFieldCount = 17;

// One column definition in memory: the dictionary row's fields as texts, each kept to its
// longest length (SELVAL to any length), and a change mark.
class CdColumn {
 public:
  CdColumn() = default;
  CdColumn(const CdColumn& other) : fields_(other.fields_), change_mark_(other.change_mark_) {}
  CdColumn& operator=(const CdColumn& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  virtual ~CdColumn() = default;

  // Copies every field and the change mark from other.
  virtual void CopyFrom(const CdColumn& other);

  const std::string& Get(CdColumnField field) const { return fields_[static_cast<size_t>(field)]; }
  // Sets a field, cut to its longest length without splitting a Shift_JIS character; null
  // gives the empty text.
  void Set(CdColumnField field, const char* text);
  // The longest length of a field in bytes; 0 for no limit.
  static size_t Limit(CdColumnField field);
  // The dictionary column name of a field ("TABLE_ID", ..., "SEQNO").
  static const char* FieldName(CdColumnField field);

  // COLUMN_ID and COLUMN_TYPE as numbers; 0 when the text is not an integer.
  int ColumnId() const;
  int ColumnType() const;
  bool IsUnique() const { return Get(CdColumnField::kUniq) == "1"; }
  // True when a form must give the column a value.
  bool IsMust() const { return Get(CdColumnField::kMustChk) == "1"; }

  int change_mark() const { return change_mark_; }
  void set_change_mark(int mark) { change_mark_ = mark; }

 private:
  std::array<std::string, kCdColumnFieldCount> fields_;
  int change_mark_ = kCdColumnUnchanged;
};

// The physical column name of a COLUMN_ID: -1 "ID", -2 "REGIST_DATE", -3 "UPDATE_DATE",
// -4 "UPDATE_USER_NM", -5 "UPDATE_USER_ID", -6 "SEQNO", 1 to 999999999 "COL%09d".
// -1099 (and an empty *name) for any other id.
[[nodiscard]] int CdColumnPhysicalName(long column_id, std::string* name);

// Reads an integer id or number: optional "-", 1 to 9 digits, nothing else. -1109 otherwise.
[[nodiscard]] int CdColumnParseInt(const char* text, int* value);

// 0 when a table id may stand inside a table name: it passes CdDBCheckId and holds only
// letters and digits (-1109 otherwise); -1099 when null or empty.
[[nodiscard]] int CdColumnCheckTableId(const char* table_id);
// 0 when name is a physical column name of a data table: one of the fixed names or "COL" and
// nine digits; -1109 otherwise, -1099 when null.
[[nodiscard]] int CdColumnCheckName(const char* name);

// The data table name of a table id: prefix + "_TBL" + table id. The table id must have
// passed CdColumnCheckTableId.
std::string CdColumnDataTable(const char* prefix, const char* table_id);
// The attachment table name of a column: prefix + "_TBLATT" + table id + "COL%09d". The
// table id must have passed CdColumnCheckTableId.
std::string CdColumnAttachmentTable(const char* prefix, const char* table_id, int column_id);

// The value of one display attribute in a COLUMN_ATTR text of NAME=value entries separated by
// tabs: the text after the first "name=" that begins the text or follows a tab, up to the next
// tab or the end, cut to limit bytes (0: no limit). 0 found, -1106 not found (*value empty).
[[nodiscard]] int CdColumnAttr(const char* attrs, const char* name, size_t limit,
                               std::string* value);

#endif  // QVO_CDDB_CDCOLUMN_H_
