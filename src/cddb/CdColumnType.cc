/*
 * Finds the singleton type objects by COLUMN_TYPE code and holds the defaults the type classes
 * inherit. A posted form goes through CheckPosted, which reads the value with ReadPosted and then
 * tests it with CheckEntry. Normalize measures a stored value against DataLength, which a type may
 * make longer than COLUMN_LEN. The free helpers build form field names and CSV fields.
 */
#include "cddb/CdColumnType.h"

#include <cstdlib>
#include <cstring>

#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdDBStatus.h"

namespace {

using TypeAccessor = const CdColumnType& (*)();

// Every COLUMN_TYPE, one row each.
constexpr TypeAccessor kTypes[] = {
    CdColumnTypeText,           CdColumnTypeTextArea,    CdColumnTypeNumber,
    CdColumnTypeDate,           CdColumnTypeMultiChoice, CdColumnTypeSingleChoice,
    CdColumnTypeListChoice,     CdColumnTypeDateTime,    CdColumnTypeAttachment,
    CdColumnTypeAttachmentText, CdColumnTypeUser,        CdColumnTypeLinkText,
    CdColumnTypePassword,       CdColumnTypeCustomer,    CdColumnTypeCompanyCode,
    CdColumnTypeSideText,
};

}  // namespace

const CdColumnType* CdFindColumnType(int code) {
  for (TypeAccessor type : kTypes) {
    if (type().Code() == code) return &type();
  }
  return nullptr;
}

const char* CdColumnSqlType(int code) {
  const CdColumnType* type = CdFindColumnType(code);
  return type == nullptr ? nullptr : type->SqlType();
}

bool CdColumnHasAttachmentTable(int code) {
  const CdColumnType* type = CdFindColumnType(code);
  return type != nullptr && type->HasAttachmentTable();
}

int CdColumnType::CheckEntry(const CdColumn& /*column*/, const std::string& /*value*/) const {
  return kCdDBOk;
}

int CdColumnType::CheckPosted(const CdColumn& column, const std::string& name, const char* suffix,
                              const CdPostedValue& posted, bool /*existing_row*/) const {
  std::string value;
  bool changed = true;
  // Passes an empty CdPasswordHash, which the base ReadPosted never calls; neither existing_row
  // nor changed alters the check here.
  const int rc = ReadPosted(column, name, suffix, posted, CdPasswordHash(), &value, &changed);
  if (rc != 0) return rc;
  return CheckEntry(column, value);
}

int CdColumnType::CheckMust(const CdColumn& column, bool entered) {
  return !entered && column.IsMust() ? kCdDBErrMustBeFilled : kCdDBOk;
}

int CdColumnType::CheckLength(const CdColumn& column, size_t bytes) {
  // atol gives 0 for an unset or non-numeric COLUMN_LEN, which means no limit; with "10", an
  // 11-byte value gives kCdDBErrValueTooLong.
  long limit = atol(column.Get(CdColumnField::kColumnLen).c_str());
  return limit > 0 && bytes > static_cast<size_t>(limit) ? kCdDBErrValueTooLong : kCdDBOk;
}

int CdColumnType::Normalize(const CdColumn& column, const char* text, std::string* value) const {
  value->clear();
  if (text == nullptr) return kCdDBOk;
  // What is stored must fit the data column, which may be longer than what is typed.
  const int limit = DataLength(atoi(column.Get(CdColumnField::kColumnLen).c_str()));
  // strlen counts bytes, so a two-byte character counts twice against the limit.
  if (limit > 0 && strlen(text) > static_cast<size_t>(limit)) return kCdDBErrValueTooLong;
  *value = text;
  return kCdDBOk;
}

int CdColumnType::ReadPosted(const CdColumn& /*column*/, const std::string& name,
                             const char* suffix, const CdPostedValue& posted,
                             const CdPasswordHash& /*hash*/, std::string* value,
                             bool* changed) const {
  const char* text = posted(CdColumnFieldName(name, suffix));
  *value = text == nullptr ? "" : text;
  *changed = true;
  return kCdDBOk;
}

int CdColumnType::ConvertImport(const CdColumn& /*column*/, const char* /*text*/,
                                const CdPasswordHash& /*hash*/, std::string* value,
                                bool* made) const {
  // The base type converts nothing, so an imported text is stored as it came.
  value->clear();
  *made = false;
  return kCdDBOk;
}

std::string CdColumnType::ExportText(const CdColumn& /*column*/, const char* value) const {
  return value == nullptr ? "" : value;
}

int CdColumnType::EntryDefault(const CdColumn& column, std::string* value) const {
  *value = column.Get(CdColumnField::kPreVal);
  return kCdDBOk;
}

std::string CdColumnFieldName(const std::string& name, const char* suffix, int part) {
  std::string field = name;
  // Only a part above 0 adds ".part": name "F", part 2 and suffix "x" give "F.2_x"; an empty or
  // null suffix adds nothing.
  if (part > 0) field += "." + std::to_string(part);
  if (suffix != nullptr && suffix[0] != '\0') {
    field += '_';
    field += suffix;
  }
  return field;
}

void CdAppendCsvField(const std::string& text, std::string* out) {
  // Quotes only when needed: a"b,c becomes "a""b,c", while abc is appended as it is.
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    *out += text;
    return;
  }
  *out += '"';
  for (char c : text) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}
