#ifndef QVO_CDDB_CDCOLUMNTYPE_H_
#define QVO_CDDB_CDCOLUMNTYPE_H_

#include <functional>
#include <string>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnKind.h"
#include "cddb/CdDBDialect.h"

// The value of a posted request parameter by field name; null when it was not posted.
using CdPostedValue = std::function<const char*(const std::string& field)>;
// Makes the one-way hash of a password (the user table's hash); 0 or a failure status.
using CdPasswordHash = std::function<int(const char* plain, std::string* hash)>;

// What a password column shows in place of its value, in pages and exports alike; a posted
// or imported password equal to it leaves the stored hash as it is.
constexpr const char* kCdPasswordMask = "***************";

// What a search form compares in a column of a type.
enum class CdColumnCompare {
  kNone,        // not searchable (passwords)
  kText,        // one value, matched as a text
  kRange,       // a lower and an upper value (numbers, dates)
  kChoices,     // one or several choices
  kAttachment,  // "0" none, "1" one or more
};

// One COLUMN_TYPE: everything the database layer and the screens know of a type lives in the
// type's object, so that no caller switches on the code. Objects are immutable singletons
// reached through CdFindColumnType.
class CdColumnType {
 public:
  virtual ~CdColumnType() = default;

  int Code() const { return code_; }
  // The SQL type of the data column: "varchar", "decimal" or "char"; null for a type without
  // a data column.
  const char* SqlType() const { return sql_type_; }
  // True when the column's values live in an attachment table.
  bool HasAttachmentTable() const { return attachment_table_; }
  virtual CdColumnCompare Compare() const = 0;

  // Checks a value about to be stored and gives its normal form in *value (empty for
  // nothing). -1704 too long for the data column (DataLength, bytes) or not a date, -1705 not
  // a number, -1708 not a choice of SELVAL. *value is empty on failure.
  [[nodiscard]] virtual int Normalize(const CdColumn& column, const char* text,
                                      std::string* value) const;

  // Checks a value entered for a column against the column's rules: 0, or -1702 a must
  // column (MUSTCHK "1") left empty, -1703 no date or date and time, -1704 more bytes than
  // COLUMN_LEN, -1705 not a whole number, -1712 above the attribute TLIMIT, -1713 below
  // BLIMIT. A password is checked in its plain text, the mask counting as nothing typed.
  [[nodiscard]] virtual int CheckEntry(const CdColumn& column, const std::string& value) const;
  // CheckEntry of what a form posted for a column, read before ReadPosted turns it into the
  // stored form (a password's hash). On an existing row, a field whose stored value stays
  // (a password posted empty or as its mask) passes.
  [[nodiscard]] virtual int CheckPosted(const CdColumn& column, const std::string& name,
                                        const char* suffix, const CdPostedValue& posted,
                                        bool existing_row) const;

  // Reads the posted fields of a column (named by CdColumnFieldName from the field name and
  // suffix) back into
  // the value to store. *changed is false when the stored value is to stay as it is (a
  // password posted empty or as its mask). hash is used only by passwords. -1102 out of
  // memory, statuses of hash; *value empty on failure.
  [[nodiscard]] virtual int ReadPosted(const CdColumn& column, const std::string& name,
                                       const char* suffix, const CdPostedValue& posted,
                                       const CdPasswordHash& hash, std::string* value,
                                       bool* changed) const;

  // Converts an imported text: *made true and the value in *value, or *made false when the
  // text is to be stored as it came. -1708 a choice that matches none, -1701 a type that
  // cannot be imported, statuses of hash.
  [[nodiscard]] virtual int ConvertImport(const CdColumn& column, const char* text,
                                          const CdPasswordHash& hash, std::string* value,
                                          bool* made) const;

  // Appends the SQL condition of one column's search values (see CdViewAppendCondition, which
  // has checked the column name). Nothing for empty values.
  [[nodiscard]] virtual int AppendCondition(const CdDBDialect& dialect, const char* column,
                                            const char* value, const char* value2, bool like,
                                            int mode, std::string* sql) const = 0;

  // The text an export shows for a stored value, before CSV quoting.
  virtual std::string ExportText(const CdColumn& column, const char* value) const;

  // The value the field of a new row starts with: PREVAL here. Empty on failure.
  [[nodiscard]] virtual int EntryDefault(const CdColumn& column, std::string* value) const;
  // True when the system fills the value, so that a posted form never sets it.
  virtual bool IsFilledBySystem() const { return false; }
  // True when a list may show the column as an input of its own: a value typed into its data
  // column, not attachments, nothing the system fills and no id chosen in a pop-up.
  virtual bool EditableInList() const {
    return sql_type_ != nullptr && !attachment_table_ && !IsFilledBySystem();
  }
  // True for numbers: written bare into SQL (NULL when empty) and shown right-aligned.
  virtual bool IsNumber() const { return false; }
  // True when the value is the id of a user, chosen in the user selection.
  virtual bool HoldsUserId() const { return false; }
  // True when the value is a code of the suite's code table; the next column keeps its name.
  virtual bool HoldsCompanyCode() const { return false; }
  // True when the value is the name of the code in the column before, filled from that code.
  virtual bool IsCodeName() const { return false; }
  // True when the stored value never goes into the form of another row: a new row's field
  // starts empty, a copy's too.
  virtual bool IsSecret() const { return false; }
  // How the column setting screen shows and edits columns of the type.
  virtual const CdColumnKind& Kind() const { return CdColumnKindNamed("string"); }
  // The length of the data column for a COLUMN_LEN: the length itself, unless what is stored
  // is longer than what is typed.
  virtual int DataLength(int column_len) const { return column_len; }

 protected:
  CdColumnType(int code, const char* sql_type, bool attachment_table)
      : code_(code), sql_type_(sql_type), attachment_table_(attachment_table) {}

  // -1702 when the column must be filled and nothing was entered, else 0.
  static int CheckMust(const CdColumn& column, bool entered);
  // -1704 when a value of `bytes` is longer than COLUMN_LEN (no limit when unset), else 0.
  static int CheckLength(const CdColumn& column, size_t bytes);

 private:
  int code_;
  const char* sql_type_;
  bool attachment_table_;
};

// The type object of a COLUMN_TYPE; null for an unknown code.
const CdColumnType* CdFindColumnType(int code);

// The SQL type of a code's data column (SqlType); null for an unknown code.
const char* CdColumnSqlType(int code);
// True when a code's values live in an attachment table; false for an unknown code.
bool CdColumnHasAttachmentTable(int code);

// The name of a form field of a column: name, "name_suffix" with a suffix, and for the
// parts of a field (from 1) "name.part" or "name.part_suffix".
std::string CdColumnFieldName(const std::string& name, const char* suffix, int part = 0);

// Appends text to *out as one CSV field: quoted, with quotes doubled, when it holds a comma,
// a quote or a line break; as it is otherwise.
void CdAppendCsvField(const std::string& text, std::string* out);

#endif  // QVO_CDDB_CDCOLUMNTYPE_H_
