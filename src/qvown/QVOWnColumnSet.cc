/*
 * Drives the screen that edits one column of a table definition. Prepare reads the definition file
 * and finds the column named by "sv_cid". On an initial visit it starts a working copy and saves
 * it to a one-column file; on later visits it reads that copy back. It then reads the customer
 * module and picks the template of the column's kind. SetPageValues fills the form from the
 * working copy, and WriteBody inserts option lists for kinds with choices before writing the rest
 * of the template. The working copy column_ is shared by these steps, so Prepare must succeed
 * before them.
 */
#include "qvown/QVOWnColumnSet.h"

#include <cstring>
#include <string>

#include "cddb/CdColumnChoices.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysTables.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableDefFile.h"

namespace {

// This value is put into the "disabled_*" fields to lock a form control.
constexpr const char* kDisabled = "disabled=true";

// A user column of the definition that a column page may open.
bool IsOpenable(const CdColumn& column) {
  // A column marked to drop is never openable; a column with an id below 1 is openable only when
  // it is marked to add, so id 0 marked to add passes and id 0 unmarked does not.
  return column.change_mark() != kCdColumnToDrop &&
         (column.ColumnId() >= 1 || column.change_mark() == kCdColumnToAdd);
}

// The 1-based place of a kind in the kind select.
std::string KindPlace(const CdColumnKind& kind) {
  int count = 0;
  const CdColumnKind* kinds = CdColumnKinds(&count);
  for (int i = 0; i < count; ++i) {
    // The kind is found by its address in the CdColumnKinds array, so index 2 gives "3"; a kind
    // outside the array falls back to "1".
    if (&kinds[i] == &kind) return std::to_string(i + 1);
  }
  return "1";
}

}  // namespace

QVOWnColumnSet::QVOWnColumnSet(QVOAppCgi* app, const char* table_page, const char* definition_name,
                               const char* column_name)
    : QVOWn(app, ""),
      table_page_(table_page),
      definition_name_(definition_name),
      column_name_(column_name) {}

QVOWnColumnSet::~QVOWnColumnSet() = default;

int QVOWnColumnSet::Prepare() {
  // Both store_ and table_id_ must be set before Prepare runs.
  if (store_ == nullptr || table_id_.empty()) return kWnErrArgument;
  int rc = QVOWnReadTableDef(definition_name_.c_str(), kCdDBTablePrefix, &def_);
  // A definition file for another table is refused like an unreadable one, and both are logged.
  if (rc != 0 || def_.table_id != table_id_) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id_.c_str());
    return kWnErrColumnFile;
  }
  const char* column_id = store_->Get("sv_cid");
  // A missing "sv_cid" becomes empty, which FindColumn treats as a new column.
  column_id_ = column_id == nullptr ? "" : column_id;
  rc = FindColumn(&stored_);
  if (rc != 0) return rc;
  // On an initial visit the working copy starts from the stored column or from a blank one; on
  // later visits it comes from the file kept by the earlier visit.
  rc = store_->IsInit() ? StartColumn(stored_) : ReadColumn();
  if (rc == 0) rc = ReadCustomerModule();
  if (rc != 0) return rc;
  // A kind that needs customers falls back to the "string" template while the customer module is
  // off.
  const CdColumnKind& kind =
      Kind().needs_customers && !customers_on_ ? CdColumnKindNamed("string") : Kind();
  SetTemplateName(kind.column_template);
  return 0;
}

int QVOWnColumnSet::ReadCustomerModule() {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBDynamic module(kCdDBTablePrefix, connection->Dialect(), nullptr, kCdSysModuleTableId);
  const int rc = module.SelectByKey(connection, kCdSysModuleCustomer, "ID", true);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  const char* off = QVOWnRowText(&module, 1, kCdSysModuleOffColumn);
  // Customers count as on when the off column is empty or "0"; a missing row also reads as "" and
  // so counts as on.
  customers_on_ = off[0] == '\0' || strcmp(off, "0") == 0;
  return 0;
}

std::string QVOWnColumnSet::Attribute(const CdColumn& column, const char* name) {
  std::string value;
  if (CdColumnAttr(column.Get(CdColumnField::kColumnAttr).c_str(), name, 0, &value) != 0) {
    value.clear();
  }
  return value;
}

int QVOWnColumnSet::FindColumn(CdColumn** found) {
  *found = nullptr;
  // An empty id is a new column: nothing is found, and this is not an error.
  if (column_id_.empty()) return 0;
  for (const auto& column : def_.columns) {
    if (column->Get(CdColumnField::kColumnId) == column_id_ && IsOpenable(*column)) {
      *found = column.get();
      return 0;
    }
  }
  // Only a column of the definition may be opened: the id never reaches anything else.
  QVO_LOG_LINE("[%s:%d] %s=[%s]", "sv_cid", column_id_.c_str());
  return kWnErrBadName;
}

int QVOWnColumnSet::StartColumn(const CdColumn* found) {
  if (found != nullptr) {
    column_ = *found;
  } else {
    const CdColumnKind& kind = CdColumnKindNamed("string");
    column_ = CdColumn();
    column_.Set(CdColumnField::kTableId, table_id_.c_str());
    column_.Set(CdColumnField::kColumnType, std::to_string(kind.new_column_type).c_str());
    column_.Set(CdColumnField::kColumnLen, std::to_string(kind.default_length).c_str());
    for (CdColumnField flag :
         {CdColumnField::kNoChg, CdColumnField::kMustChk, CdColumnField::kUniq}) {
      column_.Set(flag, "0");
    }
    // The add mark makes IsOpenable accept the new column even though it has no id yet.
    column_.set_change_mark(kCdColumnToAdd);
  }
  // Both branches write the working copy to the column file, so ReadColumn finds it on the next
  // visit.
  return SaveColumn();
}

int QVOWnColumnSet::ReadColumn() {
  CdSysDBTableDef kept;
  int rc = QVOWnReadTableDef(column_name_.c_str(), kCdDBTablePrefix, &kept);
  // The form of another column or table is one left behind by an earlier visit.
  if (rc != 0 || kept.table_id != table_id_ || kept.columns.size() != 1 ||
      kept.columns[0]->Get(CdColumnField::kColumnId) != column_id_) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] cid=[%s]", rc, column_id_.c_str());
    return kWnErrColumnFile;
  }
  column_ = *kept.columns[0];
  return 0;
}

int QVOWnColumnSet::SaveColumn() {
  CdSysDBTableDef kept;
  kept.table_id = table_id_;
  kept.AppendColumn(column_);
  // Any write failure becomes kWnErrColumnFile, whatever status the writer returned.
  return QVOWnWriteTableDef(column_name_.c_str(), kept) == 0 ? 0 : kWnErrColumnFile;
}

const CdColumnKind& QVOWnColumnSet::Kind() const {
  const CdColumnType* type = CdFindColumnType(column_.ColumnType());
  // An unknown COLUMN_TYPE is treated as the "string" kind, here and in Prepare's choice of
  // template.
  return type != nullptr ? type->Kind() : CdColumnKindNamed("string");
}

QVOWnColumnSet::Standing QVOWnColumnSet::standing() const {
  // stored_ is null only when "sv_cid" was empty, so only a new column is kNew.
  if (stored_ == nullptr) return Standing::kNew;
  return stored_->change_mark() == kCdColumnToAdd ? Standing::kToAdd : Standing::kStored;
}

std::vector<std::string> QVOWnColumnSet::Choices() const {
  // The entries of SELVAL are the pieces between its tabs, whole with any code and label.
  return CdColumnChosenCodes(column_.Get(CdColumnField::kSelVal));
}

int QVOWnColumnSet::ChosenChoice(size_t count) const {
  const char* chosen = App() != nullptr ? App()->GetParam("ds_selval") : nullptr;
  int place = 0;
  if (chosen == nullptr || CdColumnParseInt(chosen, &place) != 0) return -1;
  // "ds_selval" counts from 1: with 3 choices, "2" gives index 1, while "0", "4" or a non-number
  // give -1, and then nothing is selected.
  return place >= 1 && static_cast<size_t>(place) <= count ? place - 1 : -1;
}

int QVOWnColumnSet::SetPageValues(DovNUTemplateToOutput* renderer) {
  const Standing where = standing();
  const bool stored = where == Standing::kStored;
  // The must check is locked only for a stored column whose NOCHG is "1".
  const bool fixed_must = stored && stored_->Get(CdColumnField::kNoChg) == "1";
  const std::string unit_left = Attribute(column_, "UNIT_L");
  const std::string& preval = column_.Get(CdColumnField::kPreVal);
  const char* note = GetText("comcdbchrnumnote_def");
  // A left unit is preferred, with "unit_pos" 1; otherwise the right unit is used with "unit_pos"
  // 2. An 8-character PREVAL splits into 4, 2 and 2 characters, and a value of 4 or fewer
  // characters leaves month and day empty.
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"sv_tid", table_id_},
      {"sv_cid", column_id_},
      {"tablename", def_.name},
      {"h_ctype", Kind().name},
      {"ctype", KindPlace(Kind())},
      {"title", column_.Get(CdColumnField::kName)},
      {"length", column_.Get(CdColumnField::kColumnLen)},
      {"note", column_.Get(CdColumnField::kNote)},
      {"mustchk", column_.IsMust() ? "1" : "0"},
      {"uniq", column_.IsUnique() ? "1" : "0"},
      {"rowcnt", Attribute(column_, "ROW")},
      {"unit_label", unit_left.empty() ? Attribute(column_, "UNIT_R") : unit_left},
      {"unit_pos", unit_left.empty() ? "2" : "1"},
      {"yeartype", Attribute(column_, "TYPE") == "2" ? "2" : "1"},
      {"seltype", Attribute(column_, "SELTYPE")},
      {"thumbnail", Attribute(column_, "THUMBNAIL") == "1" ? "1" : "0"},
      {"preval", preval},
      {"preval_y", preval.substr(0, 4)},
      {"preval_m", preval.size() > 4 ? preval.substr(4, 2) : ""},
      {"preval_d", preval.size() > 6 ? preval.substr(6, 2) : ""},
      {"newval", ""},
      {"chrnumnote", note != nullptr ? note : ""},
      {"disabled_m", stored ? kDisabled : ""},
      {"disabled_type", where == Standing::kNew ? "" : kDisabled},
      {"disabled_mustchk", fixed_must ? kDisabled : ""},
  };
  for (const auto& value : values) {
    // Values are stored in table order, and the first failure stops the rest.
    int rc = StoreValue(renderer, value.name, value.value.c_str(), 1);
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnColumnSet::WriteBody(DovNUTemplateToOutput* renderer) {
  // A kind without choices writes its template unchanged.
  if (!Kind().has_choices) return QVOWn::WriteBody(renderer);
  const std::vector<std::string> choices = Choices();
  const int chosen = ChosenChoice(choices.size());
  const char* marker = GetText("comselected");
  std::string options;
  QVOWnHtml html(&options);
  for (size_t i = 0; i < choices.size(); ++i) {
    const bool selected = static_cast<int>(i) == chosen;
    // Option values are the 1-based places that ChosenChoice reads back from "ds_selval".
    html.Raw("<option value=\"")
        .Number(static_cast<int>(i + 1))
        .Raw(selected ? "\" selected>" : "\">")
        .Text(selected && marker != nullptr ? marker : "")
        .Text(choices[i])
        .Raw("</option>\n");
  }
  // A multiple choice keeps its preset between tabs; the select shows the code alone.
  const std::vector<std::string> preset = CdColumnChosenCodes(column_.Get(CdColumnField::kPreVal));
  // The preset list starts with an empty option, so "no preset" can be chosen.
  std::string presets = "<option value=\"\"></option>\n";
  QVOWnHtml preset_html(&presets);
  for (const CdColumnChoice& choice : CdColumnChoices(column_.Get(CdColumnField::kSelVal))) {
    // Only the first code of PREVAL is compared, so only one preset option can be marked.
    const bool selected = !preset.empty() && preset[0] == choice.code;
    preset_html.Raw("<option value=\"")
        .Text(choice.code)
        .Raw(selected ? "\" selected>" : "\">")
        .Text(choice.label)
        .Raw("</option>\n");
  }
  // Both lists are built before any output, so a failed escape writes none of the body.
  if (html.status() != 0 || preset_html.status() != 0) return kWnErrNoMemory;
  // Each list replaces the template text between its marks: the template is written up to the
  // start mark, the list is emitted, and output resumes after the end mark.
  int rc = OutputUpTo(renderer, "<!--option_s-->", "<!--option_e-->");
  if (rc == 0) rc = Emit(options);
  if (rc == 0) rc = OutputUpTo(renderer, "<!--preval_option_s-->", "<!--preval_option_e-->");
  if (rc == 0) rc = Emit(presets);
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}
