/*
 * Carries out the buttons of the column setting screen: every request except "s_back" first merges
 * the posted form into column_ (its fields, then its COLUMN_ATTR entries) and keeps it in the
 * column's work file, and only then may a button change the kind, edit the choice list, or
 * validate the column and put it into def_. Choices live in SELVAL as tab-framed text
 * ("\tA\tB\t"), which SetChoices writes and CheckChoices reads; attributes live in COLUMN_ATTR as
 * "NAME=value\t" entries that SetAttribute rewrites. Validate runs before PutIntoDefinition
 * because it fixes the final column type and normalizes the preset that def_ then holds.
 */
#include <algorithm>
#include <cstring>

#include "cddb/CdColumnChoices.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnColumnSet.h"
#include "qvown/QVOWnColumnSetStatus.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableDefFile.h"

namespace {

// The highest row count that Validate accepts for the ROW attribute.
constexpr int kMostRows = 99;
constexpr const char* kTwoDigitYears = "2";
constexpr const char* kFourDigitYears = "1";

// An attribute value must not end its entry early: tabs and line breaks become blanks.
std::string AttributeText(const char* text) {
  // A null parameter becomes an empty value, which SetAttribute takes as removing the entry.
  std::string value = text == nullptr ? "" : text;
  std::replace_if(
      value.begin(), value.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return value;
}

// Replaces the entry `name` of a COLUMN_ATTR text ("NAME=value" entries, each followed by a
// tab); an empty value removes it.
void SetAttribute(std::string* attrs, const char* name, const std::string& value) {
  // Rebuilds the text entry by entry: empty entries and every entry of `name` are dropped and the
  // new one goes last, so "ROW=3\tUNIT_L=kg\t" with ROW set to 5 becomes "UNIT_L=kg\tROW=5\t".
  std::string kept;
  const std::string prefix = std::string(name) + "=";
  size_t start = 0;
  while (start < attrs->size()) {
    size_t end = attrs->find('\t', start);
    // A last entry without its closing tab is still read, and the rebuilt text gives it one.
    if (end == std::string::npos) end = attrs->size();
    const std::string entry = attrs->substr(start, end - start);
    if (!entry.empty() && entry.compare(0, prefix.size(), prefix) != 0) kept += entry + "\t";
    start = end + 1;
  }
  if (!value.empty()) kept += prefix + value + "\t";
  *attrs = kept;
}

// The next COLUMN_ID: above every COLUMN_ID and SEQNO of the definition, as the dictionary
// numbers a column added without one, so that the two never part.
int NextColumnId(const CdSysDBTableDef& def) {
  // Example: COLUMN_IDs 1 and 2 with one SEQNO of 5 give 6; a SEQNO that does not parse counts as
  // 0.
  int highest = 0;
  for (const auto& column : def.columns) {
    int seqno = 0;
    if (CdColumnParseInt(column->Get(CdColumnField::kSeqno).c_str(), &seqno) != 0) seqno = 0;
    highest = std::max({highest, column->ColumnId(), seqno});
  }
  return highest + 1;
}

// Called only for a non-empty new choice; a choice must not hold the separators that SELVAL uses.
bool IsChoiceText(const char* text) { return strpbrk(text, "\t\r\n") == nullptr; }

}  // namespace

int QVOWnColumnSet::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_back")) {
    // Leaving drops the kept form before any merge, so the posted form is not saved and the
    // definition's work file is untouched.
    if (QVOWnDeleteTableDef(column_name_.c_str()) != 0) return kWnErrColumnFile;
    *query = "pg=" + table_page_ + "&sv_tid=" + table_id_;
    return 0;
  }
  // The merge comes first, so every branch below works on the form as posted.
  MergeForm();
  int rc = 1;
  if (NUStartsWith(button, "s_chgsts")) {
    rc = ChangeKind();
  } else if (NUStartsWith(button, "s_sel") || NUStartsWith(button, "s_up") ||
             NUStartsWith(button, "s_down")) {
    rc = EditChoices(button, query);
  }
  // The form is kept whatever the button did, so that a refusal shows it again.
  if (SaveColumn() != 0) return kWnErrColumnFile;
  // Only "s_ok" goes on, and only when nothing before refused; other buttons end with their own
  // result, 1 showing the page again.
  if (rc != 1 || !NUStartsWith(button, "s_ok")) return rc;
  rc = Validate();
  if (rc != 0) return rc;
  return PutIntoDefinition(query);
}

void QVOWnColumnSet::MergeForm() {
  QVOAppCgi* app = App();
  // A request without the form leaves the column as it was kept.
  if (app->GetParam("h_ctype") == nullptr) return;
  const auto posted = [app](const char* name) { return app->GetParam(name); };
  // An unchecked checkbox is not posted at all, so the switches below are set on every merge
  // rather than only when posted.
  const auto checked = [&posted](const char* name) {
    const char* value = posted(name);
    return value != nullptr && strcmp(value, "1") == 0 ? "1" : "0";
  };
  if (posted("title") != nullptr) column_.Set(CdColumnField::kName, posted("title"));
  if (posted("note") != nullptr) column_.Set(CdColumnField::kNote, posted("note"));
  // A column in the database keeps its length: its data column does.
  if (standing() != Standing::kStored && Kind().longest_length > 0 && posted("length")) {
    column_.Set(CdColumnField::kColumnLen, posted("length"));
  }
  // A stored column marked NOCHG keeps the must flag it has in def_.
  const bool fixed_must =
      standing() == Standing::kStored && stored_->Get(CdColumnField::kNoChg) == "1";
  if (!fixed_must) column_.Set(CdColumnField::kMustChk, checked("mustchk"));
  // A kind that may not be unique always gets "0", whatever was posted.
  column_.Set(CdColumnField::kUniq, Kind().may_be_unique ? checked("uniq") : "0");
  // The date preset is built from three fields as year, month and day, padded or cut to 4, 2 and 2
  // characters; when all three are empty or the formatting fails, the preset becomes empty.
  if (posted("preval_y") != nullptr) {
    NUString date;
    const bool empty = CdDBIsEmptyText(posted("preval_y")) && CdDBIsEmptyText(posted("preval_m")) &&
                       CdDBIsEmptyText(posted("preval_d"));
    if (!empty && date.Format("%4.4s%2.2s%2.2s", posted("preval_y"),
                              posted("preval_m") ? posted("preval_m") : "",
                              posted("preval_d") ? posted("preval_d") : "") != 0) {
      date.Clear();
    }
    column_.Set(CdColumnField::kPreVal, date.CStr());
  } else if (posted("preval") != nullptr) {
    column_.Set(CdColumnField::kPreVal, posted("preval"));
  }
  MergeAttributes();
}

void QVOWnColumnSet::MergeAttributes() {
  QVOAppCgi* app = App();
  // Only attributes whose fields are posted change; every other entry stays as it is.
  std::string attrs = column_.Get(CdColumnField::kColumnAttr);
  if (app->GetParam("rowcnt") != nullptr) {
    SetAttribute(&attrs, "ROW", AttributeText(app->GetParam("rowcnt")));
  }
  if (app->GetParam("unit_label") != nullptr) {
    const char* side = app->GetParam("unit_pos");
    const bool left = side != nullptr && strcmp(side, "left") == 0;
    const std::string label = AttributeText(app->GetParam("unit_label"));
    // The side picks which of UNIT_L and UNIT_R holds the label and removes the other; anything
    // but "left" means right.
    SetAttribute(&attrs, "UNIT_L", left ? label : "");
    SetAttribute(&attrs, "UNIT_R", left ? "" : label);
  }
  if (app->GetParam("yeartype") != nullptr) {
    // Any value but "year2" gives kFourDigitYears.
    const bool two = strcmp(app->GetParam("yeartype"), "year2") == 0;
    SetAttribute(&attrs, "TYPE", two ? kTwoDigitYears : kFourDigitYears);
  }
  if (app->GetParam("seltype") != nullptr) {
    SetAttribute(&attrs, "SELTYPE", AttributeText(app->GetParam("seltype")));
  }
  if (strcmp(Kind().name, "file") == 0) {
    const char* thumbnail = app->GetParam("thumbnail");
    const bool shown = thumbnail != nullptr && strcmp(thumbnail, "1") == 0;
    // An unchecked thumbnail removes the entry rather than storing a value.
    SetAttribute(&attrs, "THUMBNAIL", shown ? "1" : "");
  }
  column_.Set(CdColumnField::kColumnAttr, attrs.c_str());
}

int QVOWnColumnSet::ChangeKind() {
  QVOAppCgi* app = App();
  const char* name = app->GetParam("ctype");
  // Without "ctype" the current kind is taken, which ends below as no change.
  if (name == nullptr) name = app->GetParam("h_ctype");
  const CdColumnKind* kind = CdFindColumnKind(name);
  if (kind == nullptr) {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", "ctype", name == nullptr ? "" : name);
    return kWnErrBadName;
  }
  // Posting the kind the column already has is never refused, even for a stored column or a
  // customer kind.
  if (kind == &Kind()) return 1;
  if (kind->needs_customers && !customers_on_) return kWnErrCustomersOff;
  // A column made or to be made keeps its type: its data column is made with it.
  if (standing() != Standing::kNew) return kWnErrColumnKindFixed;
  // The new kind's type and default length replace the old ones.
  column_.Set(CdColumnField::kColumnType, std::to_string(kind->new_column_type).c_str());
  column_.Set(CdColumnField::kColumnLen, std::to_string(kind->default_length).c_str());
  if (!kind->may_be_unique) column_.Set(CdColumnField::kUniq, "0");
  // What one kind sets means nothing to another.
  for (CdColumnField field :
       {CdColumnField::kPreVal, CdColumnField::kSelVal, CdColumnField::kColumnAttr}) {
    column_.Set(field, "");
  }
  return 1;
}

int QVOWnColumnSet::EditChoices(const char* button, std::string* query) {
  std::vector<std::string> choices = Choices();
  const char* newval = App()->GetParam("newval");
  const bool has_new = !CdDBIsEmptyText(newval);
  if (has_new && !IsChoiceText(newval)) return kWnErrChoiceText;
  const int chosen = ChosenChoice(choices.size());
  int place = chosen;  // where the chosen entry stands afterwards
  if (NUStartsWith(button, "s_seladd")) {
    // "s_seladd" without a new value changes nothing and keeps the chosen entry.
    if (has_new) choices.push_back(newval);
    if (has_new) place = static_cast<int>(choices.size()) - 1;
  } else if (chosen < 0) {
    // Every other button needs a chosen entry; without one the list stays as it is.
    return 1;
  } else if (NUStartsWith(button, "s_selchg")) {
    if (has_new) choices[chosen] = newval;
  } else if (NUStartsWith(button, "s_seldel")) {
    choices.erase(choices.begin() + chosen);
    // After a delete nothing stays chosen.
    place = -1;
  } else if (NUStartsWith(button, "s_up") && chosen > 0) {
    std::swap(choices[chosen], choices[chosen - 1]);
    --place;
  } else if (NUStartsWith(button, "s_down") && static_cast<size_t>(chosen) + 1 < choices.size()) {
    std::swap(choices[chosen], choices[chosen + 1]);
    ++place;
  }
  SetChoices(choices);
  // The entry stays chosen, so that it can be moved on step by step.
  if (place >= 0) *query = "ds_selval=" + std::to_string(place + 1);
  return 1;
}

void QVOWnColumnSet::SetChoices(const std::vector<std::string>& choices) {
  std::string selval;
  // Each choice is preceded by a tab and the list closed by one: "A" and "B" give "\tA\tB\t", no
  // choices an empty SELVAL.
  for (const std::string& choice : choices) selval += "\t" + choice;
  if (!selval.empty()) selval += "\t";
  column_.Set(CdColumnField::kSelVal, selval.c_str());
}

int QVOWnColumnSet::Validate() {
  const CdColumnKind& kind = Kind();
  // The first refusal is returned; up to the type step below, column_ stays as it was kept.
  if (column_.Get(CdColumnField::kName).empty()) return kWnErrColumnCaption;
  // A stored column's length is not checked, as MergeForm never changes it.
  if (standing() != Standing::kStored && kind.longest_length > 0) {
    int length = 0;
    if (CdColumnParseInt(column_.Get(CdColumnField::kColumnLen).c_str(), &length) != 0 ||
        length < 1 || length > kind.longest_length) {
      return kWnErrColumnLength;
    }
  }
  const std::string rows = Attribute(column_, "ROW");
  // Without a ROW attribute the column counts as one row.
  int row_count = 1;
  if (!rows.empty() &&
      (CdColumnParseInt(rows.c_str(), &row_count) != 0 || row_count < 1 || row_count > kMostRows)) {
    return kWnErrColumnRows;
  }
  // A new string column of several rows is a text area.
  if (standing() == Standing::kNew && kind.multi_line_type != 0) {
    // This runs on every OK, so lowering ROW turns the type back: ROW=3 gives multi_line_type,
    // ROW=1 or no ROW gives new_column_type.
    const int type = row_count > 1 ? kind.multi_line_type : kind.new_column_type;
    column_.Set(CdColumnField::kColumnType, std::to_string(type).c_str());
  }
  const CdColumnType* type = CdFindColumnType(column_.ColumnType());
  if (type == nullptr) return kWnErrBadName;
  int rc = kind.has_choices ? CheckChoices(*type) : 0;
  if (rc != 0) return rc;
  // The preset is stored as a value of the column would be.
  std::string preset;
  // The preset is normalized by the column's type and stored in that form; a preset the type
  // refuses gives -20136.
  if (type->Normalize(column_, column_.Get(CdColumnField::kPreVal).c_str(), &preset) != 0) {
    return kWnErrColumnPreset;
  }
  column_.Set(CdColumnField::kPreVal, preset.c_str());
  return 0;
}

int QVOWnColumnSet::CheckChoices(const CdColumnType& type) {
  const std::vector<CdColumnChoice> choices = CdColumnChoices(column_.Get(CdColumnField::kSelVal));
  if (choices.empty()) return kWnErrNoChoices;
  // Every choice must fit the data column, and for a multiple choice all of them at once.
  std::string all;
  for (const CdColumnChoice& choice : choices) {
    std::string value;
    // Any failure of a single choice counts as too long.
    if (type.Normalize(column_, choice.code.c_str(), &value) != 0) return kWnErrChoiceTooLong;
    all += (all.empty() ? "\t" : "") + choice.code + "\t";
  }
  std::string value;
  // For the joined list only a too-long result refuses; codes "AB" and "CD" are checked as
  // "\tAB\tCD\t".
  if (type.Normalize(column_, all.c_str(), &value) == kCdDBErrValueTooLong) {
    return kWnErrChoiceTooLong;
  }
  return 0;
}

int QVOWnColumnSet::PutIntoDefinition(std::string* query) {
  if (stored_ != nullptr) {
    // The column keeps its change mark, so the form cannot change whether def_ treats it as stored
    // or as one to add.
    const int mark = stored_->change_mark();
    *stored_ = column_;
    stored_->set_change_mark(mark);
  } else {
    // A new column gets the next free id and a physical name made from it, and is marked to be
    // added.
    const int column_id = NextColumnId(def_);
    std::string name_a;
    if (CdColumnPhysicalName(column_id, &name_a) != 0) return kWnErrColumnFile;
    column_.Set(CdColumnField::kColumnId, std::to_string(column_id).c_str());
    column_.Set(CdColumnField::kNameA, name_a.c_str());
    column_.set_change_mark(kCdColumnToAdd);
    def_.AppendColumn(column_);
  }
  // The definition is written back to its work file first and the column's work file is dropped
  // only after that; a failure of either gives -20034.
  if (QVOWnWriteTableDef(definition_name_.c_str(), def_) != 0 ||
      QVOWnDeleteTableDef(column_name_.c_str()) != 0) {
    return kWnErrColumnFile;
  }
  // Without "init": the table setting page goes on with the definition as edited here.
  *query = "pg=" + table_page_ + "&sv_tid=" + table_id_;
  return 0;
}
