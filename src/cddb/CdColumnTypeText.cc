#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdColumnTypeSql.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdViewCondition.h"

namespace {

// How a text type's search value is matched.
enum class Match {
  kByFlags,   // LIKE or equality, as the search form asks
  kContains,  // '%value%'
  kBegins,    // 'value%'
  kEquals,    // the whole value (ids and codes)
};

// What an entered value of a text type is checked for.
enum class Entry {
  kFree,            // nothing (texts the system or a pop-up fills)
  kMust,            // a must column's value (ids of users and customers)
  kMustWithLength,  // a must column's value, and COLUMN_LEN (texts typed in)
};

// The types that hold one text in a varchar and are searched as texts.
class TextType : public CdColumnType {
 public:
  TextType(int code, Match match, Entry entry, bool filled_by_system = false)
      : CdColumnType(code, "varchar", false),
        match_(match),
        entry_(entry),
        filled_by_system_(filled_by_system) {}

  CdColumnCompare Compare() const override { return CdColumnCompare::kText; }
  bool IsFilledBySystem() const override { return filled_by_system_; }

  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    if (entry_ == Entry::kFree) return kCdDBOk;
    const int rc = CheckMust(column, !value.empty());
    if (rc != 0 || entry_ == Entry::kMust) return rc;
    return CheckLength(column, value.size());
  }

  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                      const char* /*value2*/, bool like, int mode,
                      std::string* sql) const override {
    if (CdDBIsEmptyText(value)) return kCdDBOk;
    switch (match_) {
      case Match::kByFlags:
        if (!like) break;
        if (mode != kCdViewMatchBegins && mode != kCdViewMatchContains) return kCdDBErrArgument;
        CdAppendLike(dialect, column, value, mode == kCdViewMatchContains, sql);
        return kCdDBOk;
      case Match::kContains:
        CdAppendLike(dialect, column, value, true, sql);
        return kCdDBOk;
      case Match::kBegins:
        CdAppendLike(dialect, column, value, false, sql);
        return kCdDBOk;
      case Match::kEquals:
        break;
    }
    CdAppendEquals(dialect, column, value, sql);
    return kCdDBOk;
  }

 private:
  Match match_;
  Entry entry_;
  bool filled_by_system_;
};

// The id of a user, chosen in the user selection.
class UserType : public TextType {
 public:
  UserType() : TextType(kCdColumnUser, Match::kEquals, Entry::kMust) {}
  bool HoldsUserId() const override { return true; }
  bool EditableInList() const override { return false; }
  const CdColumnKind& Kind() const override { return CdColumnKindNamed("seluser"); }
};

// The id of a customer, chosen in the customer selection.
class CustomerType : public TextType {
 public:
  CustomerType() : TextType(kCdColumnCustomer, Match::kContains, Entry::kMust) {}
  const CdColumnKind& Kind() const override { return CdColumnKindNamed("selcsm"); }
};

// A code of the code table, whose name the next column keeps.
class CodeType : public TextType {
 public:
  CodeType() : TextType(kCdColumnCompanyCode, Match::kBegins, Entry::kFree) {}
  bool HoldsCompanyCode() const override { return true; }
};

// The name of the code in the column before.
class CodeNameType : public TextType {
 public:
  CodeNameType() : TextType(kCdColumnSideText, Match::kContains, Entry::kFree) {}
  bool IsCodeName() const override { return true; }
};

}  // namespace

const CdColumnType& CdColumnTypeText() {
  static const TextType type(kCdColumnText, Match::kByFlags, Entry::kMustWithLength);
  return type;
}

const CdColumnType& CdColumnTypeTextArea() {
  static const TextType type(kCdColumnTextArea, Match::kContains, Entry::kMustWithLength);
  return type;
}

const CdColumnType& CdColumnTypeUser() {
  static const UserType type;
  return type;
}

const CdColumnType& CdColumnTypeLinkText() {
  static const TextType type(kCdColumnLinkText, Match::kContains, Entry::kFree, true);
  return type;
}

const CdColumnType& CdColumnTypeCustomer() {
  static const CustomerType type;
  return type;
}

const CdColumnType& CdColumnTypeCompanyCode() {
  static const CodeType type;
  return type;
}

const CdColumnType& CdColumnTypeSideText() {
  static const CodeNameType type;
  return type;
}
