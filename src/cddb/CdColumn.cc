/*
 * Keeps one column-dictionary row as seventeen texts, each cut by Set to its limit in kFields, and
 * turns column and table ids into physical SQL names. CdColumnPhysicalName and CdColumnCheckName
 * agree on the fixed names and on the "COL" plus nine digits form. The table name builders trust
 * ids that CdColumnCheckTableId has already passed.
 */
#include "cddb/CdColumn.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"
#include "nu/NUSjisCut.h"

namespace {

struct FieldInfo {
  const char* name;
  size_t limit;
};

// Indexed by the CdColumnField value, so the entries must stay in enum order; a limit of 0 (SELVAL
// only) means no cut.
constexpr FieldInfo kFields[kCdColumnFieldCount] = {
    {"TABLE_ID", 19},    {"COLUMN_ID", 16},   {"COLUMN_TYPE", 16},  {"COLUMN_LEN", 8},
    {"NOCHG", 8},        {"MUSTCHK", 8},      {"PKEY", 8},          {"UNIQ", 8},
    {"REGIST_DATE", 21}, {"UPDATE_DATE", 21}, {"NAME_A", 39},       {"NAME", 135},
    {"PREVAL", 2008},    {"SELVAL", 0},       {"COLUMN_ATTR", 262}, {"NOTE", 262},
    {"SEQNO", 17},
};

// Position i holds the name of COLUMN_ID -(i+1): -1 gives index 0 "ID", and -6 gives index 5
// "SEQNO".
constexpr const char* kFixedNames[] = {
    "ID", "REGIST_DATE", "UPDATE_DATE", "UPDATE_USER_NM", "UPDATE_USER_ID", "SEQNO"};

constexpr long kMaxColumnId = 999999999;

// The longest prefix of text within limit bytes (0: no limit) that does not end inside a
// two-byte character.
size_t CutLength(const char* text, size_t limit) {
  const std::string_view whole(text);
  return limit == 0 ? whole.size() : NUSjisFitLength(whole, limit);
}

}  // namespace

void CdColumn::CopyFrom(const CdColumn& other) {
  fields_ = other.fields_;
  change_mark_ = other.change_mark_;
}

void CdColumn::Set(CdColumnField field, const char* text) {
  std::string& target = fields_[static_cast<size_t>(field)];
  if (text == nullptr) {
    target.clear();
    return;
  }
  // A 45-byte NAME_A keeps at most its first 39 bytes, and fewer when byte 39 would split a
  // two-byte character.
  target.assign(text, CutLength(text, Limit(field)));
}

size_t CdColumn::Limit(CdColumnField field) { return kFields[static_cast<size_t>(field)].limit; }

const char* CdColumn::FieldName(CdColumnField field) {
  return kFields[static_cast<size_t>(field)].name;
}

int CdColumn::ColumnId() const {
  int value = 0;
  // A failed parse and a stored "0" both give 0, so 0 cannot tell a missing id from a zero one.
  return CdColumnParseInt(Get(CdColumnField::kColumnId).c_str(), &value) == 0 ? value : 0;
}

int CdColumn::ColumnType() const {
  int value = 0;
  return CdColumnParseInt(Get(CdColumnField::kColumnType).c_str(), &value) == 0 ? value : 0;
}

int CdColumnPhysicalName(long column_id, std::string* name) {
  if (name == nullptr) return kCdDBErrArgument;
  name->clear();
  // Only -6 to -1 name fixed columns; 0 and anything below -6 fall to the range check below and
  // fail.
  if (column_id < 0 && column_id >= kCdColumnIdSeqno) {
    *name = kFixedNames[-column_id - 1];
    return kCdDBOk;
  }
  if (column_id < 1 || column_id > kMaxColumnId) return kCdDBErrArgument;
  char buffer[16];
  snprintf(buffer, sizeof(buffer), "COL%09ld", column_id);
  *name = buffer;
  return kCdDBOk;
}

int CdColumnParseInt(const char* text, int* value) {
  if (value == nullptr) return kCdDBErrArgument;
  *value = 0;
  if (text == nullptr) return kCdDBErrIdUnsafe;
  // At most nine digits keeps the sum below an int. "-42" gives count 2, number 42 and *value -42,
  // while "-", "+5", "12a" and "0123456789" fail with *value 0.
  const char* digits = text[0] == '-' ? text + 1 : text;
  size_t count = strspn(digits, "0123456789");
  if (count == 0 || count > 9 || digits[count] != '\0') return kCdDBErrIdUnsafe;
  int number = 0;
  for (size_t i = 0; i < count; ++i) number = number * 10 + (digits[i] - '0');
  *value = digits == text ? number : -number;
  return kCdDBOk;
}

int CdColumnCheckTableId(const char* table_id) {
  if (table_id == nullptr || table_id[0] == '\0') return kCdDBErrArgument;
  int rc = CdDBCheckId(table_id);
  if (rc != 0) return rc;
  // Statuses of CdDBCheckId come back first; this loop then refuses anything but ASCII letters and
  // digits.
  for (const char* p = table_id; *p != '\0'; ++p) {
    bool letter_or_digit =
        (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z');
    if (!letter_or_digit) return kCdDBErrIdUnsafe;
  }
  return kCdDBOk;
}

int CdColumnCheckName(const char* name) {
  if (name == nullptr) return kCdDBErrArgument;
  for (const char* fixed : kFixedNames) {
    if (strcmp(name, fixed) == 0) return kCdDBOk;
  }
  // Length 12 with nine digits after "COL" leaves nothing after them, so "COL000000001" passes
  // while "COL1" and "COL0000000012" fail.
  if (strncmp(name, "COL", 3) == 0 && strlen(name) == 12 && strspn(name + 3, "0123456789") == 9) {
    return kCdDBOk;
  }
  return kCdDBErrIdUnsafe;
}

std::string CdColumnDataTable(const char* prefix, const char* table_id) {
  return std::string(prefix == nullptr ? "" : prefix) + kCdSysDataTableInfix +
         (table_id == nullptr ? "" : table_id);
}

std::string CdColumnAttachmentTable(const char* prefix, const char* table_id, int column_id) {
  char column[16];
  snprintf(column, sizeof(column), "COL%09d", column_id);
  return std::string(prefix == nullptr ? "" : prefix) + "_TBLATT" +
         (table_id == nullptr ? "" : table_id) + column;
}

int CdColumnAttr(const char* attrs, const char* name, size_t limit, std::string* value) {
  if (value == nullptr || name == nullptr) return kCdDBErrArgument;
  value->clear();
  if (attrs == nullptr || name[0] == '\0') return kCdDBErrNoSuchRow;
  size_t name_length = strlen(name);
  for (const char* entry = attrs;;) {
    const char* tab = strchr(entry, '\t');
    // The name must be followed directly by "=", so name "W" skips "WIDTH=20". For "A=1\tWIDTH=20"
    // and name "WIDTH", the first entry fails, the loop steps past the tab and returns "20".
    if (strncmp(entry, name, name_length) == 0 && entry[name_length] == '=') {
      const char* start = entry + name_length + 1;
      std::string text = tab == nullptr ? std::string(start) : std::string(start, tab);
      value->assign(text, 0, CutLength(text.c_str(), limit));
      return kCdDBOk;
    }
    if (tab == nullptr) return kCdDBErrNoSuchRow;
    entry = tab + 1;
  }
}
