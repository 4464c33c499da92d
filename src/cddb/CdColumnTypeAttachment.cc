#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// Attachments live in the column's attachment table; the data column (17 only) holds their
// count, searched as "0" (none) or "1" (some).
class AttachmentType : public CdColumnType {
 public:
  AttachmentType(int code, const char* sql_type) : CdColumnType(code, sql_type, true) {}

  CdColumnCompare Compare() const override { return CdColumnCompare::kAttachment; }
  const CdColumnKind& Kind() const override { return CdColumnKindNamed("file"); }

  // The value of an attachment field is the number of files attached.
  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    int count = 0;
    return CheckMust(column, CdColumnParseInt(value.c_str(), &count) == 0 && count > 0);
  }

  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                      const char* /*value2*/, bool /*like*/, int /*mode*/,
                      std::string* sql) const override {
    if (CdDBIsEmptyText(value)) return kCdDBOk;
    *sql += dialect.IsNullFunction();
    *sql += '(';
    *sql += column;
    *sql += ",'0')='";
    CdDBEscape(dialect, value, sql);
    *sql += '\'';
    return kCdDBOk;
  }
};

}  // namespace

const CdColumnType& CdColumnTypeAttachment() {
  static const AttachmentType type(kCdColumnAttachment, nullptr);
  return type;
}

const CdColumnType& CdColumnTypeAttachmentText() {
  static const AttachmentType type(kCdColumnAttachmentText, "char");
  return type;
}
