/*
 * Choice columns keep codes from the column's SELVAL list. Single and list choice keep one code.
 * Multiple choice keeps codes in choice order, each between tabs, so choices A and C give
 * "\tA\tC\t". Values reach the types through Normalize (codes only), ReadPosted (one posted part
 * per choice) or ConvertImport (codes or labels). AppendCondition builds the search SQL and
 * ExportText turns codes back into labels. Every call parses SELVAL again through ChoicesOf; no
 * parsed list is kept between calls.
 */
#include <cstring>

#include "cddb/CdColumnChoices.h"
#include "cddb/CdColumnTypeKinds.h"
#include "cddb/CdColumnTypeSql.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// The choice whose code is text, else the first whose label is; null when none.
const CdColumnChoice* Match(const std::vector<CdColumnChoice>& choices, const std::string& text) {
  // All codes are tried before any label, so a code wins over an equal label that belongs to
  // another choice.
  for (const CdColumnChoice& choice : choices) {
    if (choice.code == text) return &choice;
  }
  for (const CdColumnChoice& choice : choices) {
    if (choice.label == text) return &choice;
  }
  return nullptr;
}

// The label of a stored code; the code itself when the choices no longer hold it.
std::string Label(const std::vector<CdColumnChoice>& choices, const std::string& code) {
  // Only codes are compared here, and the first hit gives the label.
  for (const CdColumnChoice& choice : choices) {
    if (choice.code == code) return choice.label;
  }
  return code;
}

// Used to validate input that must already be in code form; labels never pass this test.
bool HoldsCode(const std::vector<CdColumnChoice>& choices, const std::string& code) {
  for (const CdColumnChoice& choice : choices) {
    if (choice.code == code) return true;
  }
  return false;
}

// The choices are parsed from SELVAL anew on each call, so every caller holds its own copy.
std::vector<CdColumnChoice> ChoicesOf(const CdColumn& column) {
  return CdColumnChoices(column.Get(CdColumnField::kSelVal));
}

// Single and list choice: the code of one choice of SELVAL.
class OneChoiceType : public CdColumnType {
 public:
  OneChoiceType(int code, const char* kind) : CdColumnType(code, "varchar", false), kind_(kind) {}
  const CdColumnKind& Kind() const override { return CdColumnKindNamed(kind_); }

  CdColumnCompare Compare() const override { return CdColumnCompare::kChoices; }

  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    return CheckMust(column, !value.empty());
  }

  int Normalize(const CdColumn& column, const char* text, std::string* value) const override {
    value->clear();
    if (CdDBIsEmptyText(text)) return kCdDBOk;
    // Unlike import, an unknown text is refused here rather than looked up by label.
    if (!HoldsCode(ChoicesOf(column), text)) return kCdDBErrNoSuchChoice;
    return CdColumnType::Normalize(column, text, value);
  }

  int ConvertImport(const CdColumn& column, const char* text, const CdPasswordHash& /*hash*/,
                    std::string* value, bool* made) const override {
    value->clear();
    *made = false;
    if (CdDBIsEmptyText(text)) return kCdDBOk;
    // The choices outlive the match, which points into them.
    const std::vector<CdColumnChoice> choices = ChoicesOf(column);
    const CdColumnChoice* choice = Match(choices, text);
    if (choice == nullptr) return kCdDBErrNoSuchChoice;
    *value = choice->code;
    *made = true;
    return kCdDBOk;
  }

  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                      const char* /*value2*/, bool /*like*/, int /*mode*/,
                      std::string* sql) const override {
    // An empty search value adds no condition, so the column is left unfiltered.
    if (!CdDBIsEmptyText(value)) CdAppendEquals(dialect, column, value, sql);
    return kCdDBOk;
  }

  std::string ExportText(const CdColumn& column, const char* value) const override {
    // A stored code that SELVAL no longer lists is exported as the code itself, which an import
    // can still match by code.
    return CdDBIsEmptyText(value) ? "" : Label(ChoicesOf(column), value);
  }

 private:
  const char* kind_;
};

// Multiple choice: the codes of the chosen choices, in choice order, each between tabs.
class MultiChoiceType : public CdColumnType {
 public:
  MultiChoiceType() : CdColumnType(kCdColumnMultiChoice, "varchar", false) {}
  const CdColumnKind& Kind() const override { return CdColumnKindNamed("check"); }

  CdColumnCompare Compare() const override { return CdColumnCompare::kChoices; }

  // No box checked leaves no code between the tabs.
  int CheckEntry(const CdColumn& column, const std::string& value) const override {
    return CheckMust(column, !CdColumnChosenCodes(value).empty());
  }

  int Normalize(const CdColumn& column, const char* text, std::string* value) const override {
    value->clear();
    if (CdDBIsEmptyText(text)) return kCdDBOk;
    std::vector<std::string> chosen = CdColumnChosenCodes(text);
    std::vector<CdColumnChoice> choices = ChoicesOf(column);
    // Every code is checked before anything is built, so one unknown code rejects the whole value.
    for (const std::string& code : chosen) {
      if (!HoldsCode(choices, code)) return kCdDBErrNoSuchChoice;
    }
    std::string normal;
    // The outer loop runs over choices, so the stored order follows SELVAL, and a code chosen
    // twice is written once. With choices A, B, C and chosen codes C, A, the value is "\tA\tC\t".
    for (const CdColumnChoice& choice : choices) {
      for (const std::string& code : chosen) {
        if (code != choice.code) continue;
        normal += (normal.empty() ? "\t" : "") + code + "\t";
        break;
      }
    }
    return CdColumnType::Normalize(column, normal.c_str(), value);
  }

  // Choice i was checked when its part ".i" was posted non-empty.
  int ReadPosted(const CdColumn& column, const std::string& name, const char* suffix,
                 const CdPostedValue& posted, const CdPasswordHash& /*hash*/, std::string* value,
                 bool* changed) const override {
    *changed = true;
    value->clear();
    std::vector<CdColumnChoice> choices = ChoicesOf(column);
    for (size_t i = 0; i < choices.size(); ++i) {
      // Parts are numbered from 1. A choice is taken as checked only when its part is posted
      // non-empty, and changed is set even when nothing was checked.
      const char* text = posted(CdColumnFieldName(name, suffix, static_cast<int>(i + 1)));
      if (CdDBIsEmptyText(text)) continue;
      *value += (value->empty() ? "\t" : "") + choices[i].code + "\t";
    }
    return kCdDBOk;
  }

  // Pieces cut at ":", each matched by code, then by label; the codes are stored.
  int ConvertImport(const CdColumn& column, const char* text, const CdPasswordHash& /*hash*/,
                    std::string* value, bool* made) const override {
    value->clear();
    *made = false;
    if (CdDBIsEmptyText(text)) return kCdDBOk;
    std::vector<CdColumnChoice> choices = ChoicesOf(column);
    std::string made_value;
    // One leading ':' is dropped. Empty pieces, from "::" or a trailing ':', are skipped by the
    // end > start test. For example, "Red::2" gives the pieces "Red" and "2".
    std::string pieces(text[0] == ':' ? text + 1 : text);
    size_t start = 0;
    // The loop also runs at start == size, so the piece after the last ':' is read. It stops once
    // start passes the size.
    while (start <= pieces.size()) {
      size_t end = pieces.find(':', start);
      if (end == std::string::npos) end = pieces.size();
      if (end > start) {
        const CdColumnChoice* choice = Match(choices, pieces.substr(start, end - start));
        // One unknown piece fails the whole import, and no partial value is stored.
        if (choice == nullptr) return kCdDBErrNoSuchChoice;
        made_value += (made_value.empty() ? "\t" : "") + choice->code + "\t";
      }
      start = end + 1;
    }
    *value = made_value;
    *made = true;
    return kCdDBOk;
  }

  // Each searched choice matches rows holding it between two tabs.
  int AppendCondition(const CdDBDialect& dialect, const char* column, const char* value,
                      const char* /*value2*/, bool /*like*/, int /*mode*/,
                      std::string* sql) const override {
    if (CdDBIsEmptyText(value)) return kCdDBOk;
    // The separator also shows whether anything was written. The closing ')' is added only after
    // at least one code has opened the group.
    const char* separator = "(";
    for (const std::string& code : CdColumnChosenCodes(value)) {
      *sql += separator;
      *sql += column;
      *sql += " like '%\t";
      // The code is escaped with kCdLikeChars and followed by the dialect's escape clause, so the
      // code is matched as written inside the tab-bounded pattern.
      CdDBEscape(dialect, code.c_str(), sql, kCdLikeChars);
      *sql += "\t%'";
      *sql += dialect.LikeEscapeClause();
      separator = " or ";
    }
    if (*separator != '(') *sql += ')';
    return kCdDBOk;
  }

  // The labels joined by ":", as an import reads them back.
  std::string ExportText(const CdColumn& column, const char* value) const override {
    std::string text;
    if (CdDBIsEmptyText(value)) return text;
    std::vector<CdColumnChoice> choices = ChoicesOf(column);
    for (const std::string& code : CdColumnChosenCodes(value)) {
      // ':' is the same separator ConvertImport splits on, so an exported value imports back to
      // the same codes.
      if (!text.empty()) text += ':';
      text += Label(choices, code);
    }
    return text;
  }
};

}  // namespace

// Function-local static, built on the first call; later calls return the same object.
const CdColumnType& CdColumnTypeMultiChoice() {
  static const MultiChoiceType type;
  return type;
}

const CdColumnType& CdColumnTypeSingleChoice() {
  static const OneChoiceType type(kCdColumnSingleChoice, "radio");
  return type;
}

const CdColumnType& CdColumnTypeListChoice() {
  static const OneChoiceType type(kCdColumnListChoice, "select");
  return type;
}
