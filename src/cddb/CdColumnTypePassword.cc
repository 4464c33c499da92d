#include <algorithm>
#include <cstring>

#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// The longest password taken from a form or an import, in bytes.
constexpr size_t kMostPasswordBytes = 255;

// False for nothing typed: an empty field, or the mask sent back unchanged.
bool IsTyped(const char* text) {
  return !CdDBIsEmptyText(text) && strcmp(text, kCdPasswordMask) != 0;
}

// Room for a password's hash with its method and salt.
constexpr int kStoredHashLength = 255;

// Passwords are stored as one-way hashes in a varchar; a page or an export shows only the
// mask, and a form or import that sends the mask back leaves the hash as it is.
class PasswordType : public CdColumnType {
 public:
  PasswordType() : CdColumnType(kCdColumnPassword, "varchar", false) {}

  CdColumnCompare Compare() const override { return CdColumnCompare::kNone; }
  bool IsSecret() const override { return true; }

  // The column holds the hash, whatever length the typed password may have.
  int DataLength(int column_len) const override { return std::max(column_len, kStoredHashLength); }

  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    if (!IsTyped(value.c_str())) return CheckMust(column, false);
    return CheckLength(column, value.size());
  }

  // The plain text is checked here: what ReadPosted gives is its hash.
  int CheckPosted(const CdColumn& column, const std::string& name, const char* suffix,
                  const CdPostedValue& posted, bool existing_row) const override {
    const char* text = posted(CdColumnFieldName(name, suffix));
    if (existing_row && !IsTyped(text)) return kCdDBOk;
    return CheckEntry(column, text == nullptr ? "" : text);
  }

  int ReadPosted(const CdColumn& /*column*/, const std::string& name, const char* suffix,
                 const CdPostedValue& posted, const CdPasswordHash& hash, std::string* value,
                 bool* changed) const override {
    value->clear();
    *changed = false;
    const char* text = posted(CdColumnFieldName(name, suffix));
    if (!IsTyped(text)) return kCdDBOk;
    return Hash(text, hash, value, changed);
  }

  int ConvertImport(const CdColumn& /*column*/, const char* text, const CdPasswordHash& hash,
                    std::string* value, bool* made) const override {
    value->clear();
    *made = false;
    if (!IsTyped(text)) return kCdDBOk;
    return Hash(text, hash, value, made);
  }

  int AppendCondition(const CdDBDialect& /*dialect*/, const char* /*column*/, const char* /*value*/,
                      const char* /*value2*/, bool /*like*/, int /*mode*/,
                      std::string* /*sql*/) const override {
    return kCdDBOk;
  }

  std::string ExportText(const CdColumn& /*column*/, const char* /*value*/) const override {
    return kCdPasswordMask;
  }

 private:
  // A plain text too long to be a password is refused rather than stored in any form.
  static int Hash(const char* text, const CdPasswordHash& hash, std::string* value, bool* done) {
    if (strlen(text) > kMostPasswordBytes) return kCdDBErrValueTooLong;
    if (!hash) return kCdDBErrArgument;
    int rc = hash(text, value);
    if (rc != 0) {
      value->clear();
      return rc;
    }
    *done = true;
    return kCdDBOk;
  }
};

}  // namespace

const CdColumnType& CdColumnTypePassword() {
  static const PasswordType type;
  return type;
}
