/*
 * Implements a search form over a user table as a QVOWnDetail that reads only the dictionary and
 * never rows. AfterOpen chooses where the fields start from: the page's own store, or the search
 * store when it holds values of the same table. Each searchable column gets a field, and a range
 * gets a start and an end field. On OK, Save reads and checks every field, then writes the search
 * store afresh and returns the result page's query.
 */
#include "qvown/QVOWnSearch.h"

#include <cstring>
#include <utility>

#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnListSearch.h"
#include "qvown/QVOWnStatus.h"

namespace {

// User columns count from 1; the fixed columns (ID, dates, SEQNO) are not searched here.
constexpr int kFirstUserColumn = 1;
// Kept in both stores so that AfterOpen can tell which table a search store's values belong to.
constexpr char kTableField[] = "sv_searchtid";

}  // namespace

QVOWnSearch::QVOWnSearch(QVOAppCgi* app, const char* template_name, const char* result_page,
                         const char* table_id, const char* search_store)
    : QVOWnDetail(app, nullptr, template_name, table_id, nullptr, nullptr),
      result_page_(result_page != nullptr ? result_page : ""),
      search_store_(search_store != nullptr ? search_store : "") {}

QVOWnSearch::~QVOWnSearch() = default;

const char* QVOWnSearch::TableField() { return kTableField; }

int QVOWnSearch::SetPageValues(DovNUTemplateToOutput* renderer) {
  const int rc = SetGuidance(renderer, kFirstUserColumn);
  return rc != 0 ? rc : QVOWnDetail::SetPageValues(renderer);
}

int QVOWnSearch::WriteBody(DovNUTemplateToOutput* renderer) {
  const int rc = WriteInputBlock(renderer, kWnModeSearch, kFirstUserColumn);
  // Only a negative status stops here; a positive one from WriteInputBlock falls through to the
  // base body.
  if (rc < 0) return rc;
  return QVOWnDetail::WriteBody(renderer);
}

int QVOWnSearch::Command(std::string* query) {
  const char* button = PressedButton();
  if (button == nullptr || strcmp(button, "s_ok") != 0) return QVOWnDetail::Command(query);
  const int rc = CheckAccess(false);
  return rc != 0 ? rc : Save(query);
}

void QVOWnSearch::RequireAllAccess(bool /*all*/) {}

int QVOWnSearch::OpenView() { return OpenTable(); }

int QVOWnSearch::MapColumns() { return 0; }

int QVOWnSearch::SelectRows() { return 0; }

int QVOWnSearch::AfterOpen() {
  // The page's own store is used only when the search store was not asked for and the page's store
  // is not IsInit; otherwise the search store is opened.
  if (!from_search_store_ && !Store()->IsInit()) {
    start_values_ = Store();
    return 0;
  }
  NUNVList nothing;
  // Held in a member because start_values_ may point into it for later field values.
  search_values_ = std::make_unique<QVOioParamMgr>();
  const int rc = search_values_->Init(nothing, search_store_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] page=[%s]", rc, search_store_.c_str());
    return kWnErrStore;
  }
  // The values of another table's search would land on columns of the same names.
  const char* table = search_values_->Get(kTableField);
  // A missing table entry or a different id leaves start_values_ null, so every field starts empty
  // (StartValue clears the value and returns 0).
  start_values_ = table != nullptr && TableId() == table ? search_values_.get() : nullptr;
  return 0;
}

bool QVOWnSearch::FieldState(int row) const {
  const QVOWnDictColumn& dict = Dictionary()[row];
  return dict.type != nullptr && dict.type->Compare() != CdColumnCompare::kNone &&
         dict.column.ColumnId() >= kFirstUserColumn;
}

bool QVOWnSearch::IsRange(int row) const {
  const CdColumnType* type = Dictionary()[row].type;
  return type != nullptr && type->Compare() == CdColumnCompare::kRange;
}

int QVOWnSearch::ReadSearchField(const NUParamMgr& store, const QVOWnDictColumn& dict,
                                 const char* prefix, NUNVList* copy, std::string* value) const {
  int copied = 0;
  // The type calls this for each posted piece it reads; found pieces are copied into copy until
  // the first AddString failure, whose status stays in copied and stops further copying.
  const CdPostedValue posted = [&](const std::string& field) -> const char* {
    const char* text = store.Get(field.c_str());
    if (text != nullptr && copy != nullptr && copied == 0) {
      copied = copy->AddString(field.c_str(), text);
    }
    return text;
  };
  bool changed = true;
  const int rc = dict.type->ReadPosted(dict.column, prefix + dict.NameA(), nullptr, posted,
                                       CdPasswordHash(), value, &changed);
  // A copy failure is reported as out of memory even when the read succeeded; a read failure wins
  // when both happen.
  if (rc != 0 || copied != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] copied=[%d] fld=[%s]", rc, copied, dict.NameA().c_str());
    return rc != 0 ? kWnErrFieldRead : kWnErrNoMemory;
  }
  return 0;
}

int QVOWnSearch::StartValue(int row, const char* prefix, std::string* value) const {
  value->clear();
  if (start_values_ == nullptr) return 0;
  return ReadSearchField(*start_values_, Dictionary()[row], prefix, nullptr, value);
}

int QVOWnSearch::FieldValue(int row, std::string* value, bool* has_value) {
  *has_value = true;
  // has_value is always true, so even an empty start value is written into the field; a range
  // reads its start under sv_s.
  return StartValue(row, IsRange(row) ? "sv_s" : "sv_", value);
}

int QVOWnSearch::WriteFieldCell(int row, const char* value, const char* mode, std::string* out) {
  QVOWnFieldForm form;
  form.prefix = IsRange(row) ? "sv_s" : "sv_";
  form.mode = mode;
  form.presentation = kWnPresentInput;
  return WriteField(row, value, form, out);
}

int QVOWnSearch::AfterField(int row, const char* value, std::string* out) {
  if (!IsRange(row)) return QVOWnDetail::AfterField(row, value, out);
  std::string end;
  int rc = StartValue(row, "sv_e", &end);
  if (rc != 0) return rc;
  QVOWnHtml html(out);
  // The text between the two fields comes from the localized key comdatekara; the writer's status
  // is checked once, after all three pieces.
  html.Raw(" ").Text(GetText("comdatekara")).Raw(" ");
  if (html.status() != 0) return kWnErrNoMemory;
  QVOWnFieldForm form;
  form.prefix = "sv_e";
  form.mode = kWnModeSearch;
  form.presentation = kWnPresentInput;
  return WriteField(row, end.c_str(), form, out);
}

int QVOWnSearch::ReadCheckedValues(NUNVList* kept, std::vector<QVOWnSearchValue>* values) {
  values->clear();
  // A command run has not read the dictionary yet.
  int rc = Dictionary().empty() ? OpenTable() : 0;
  if (rc != 0) return rc;
  const CdDBDialect& dialect = App()->GetConnection()->Dialect();
  for (size_t index = 0; index < Dictionary().size(); ++index) {
    const int row = static_cast<int>(index);
    if (!FieldState(row)) continue;
    const QVOWnDictColumn& dict = Dictionary()[index];
    QVOWnSearchValue value;
    value.row = row;
    // A range reads its start from sv_s and its end from sv_e; the first failure ends the loop and
    // leaves values partly filled.
    rc = ReadSearchField(*Store(), dict, IsRange(row) ? "sv_s" : "sv_", kept, &value.from);
    if (rc == 0 && IsRange(row)) rc = ReadSearchField(*Store(), dict, "sv_e", kept, &value.to);
    if (rc != 0) return rc;
    std::string condition;
    rc = QVOWnSearchCondition(dialect, dict, value.from, value.to, &condition);
    if (rc != 0) {
      // The message is that of the builder's reason (kept as the last database error).
      NameTheColumn(dict, rc);
      QVO_LOG_LINE("[%s:%d] ret=[%d] fld=[%s]", rc, dict.NameA().c_str());
      return kWnErrFieldRead;
    }
    // A field whose condition comes out empty is checked but left out of values, though its posted
    // pieces stay in kept.
    if (!condition.empty()) values->push_back(std::move(value));
  }
  return 0;
}

int QVOWnSearch::Save(std::string* query) {
  // The search store is written afresh: the values of this table's columns and nothing else.
  NUNVList kept;
  int rc = kept.AddString("init", "1");
  // The table id written here is what AfterOpen later compares before starting from this store.
  if (rc == 0) rc = kept.AddString(kTableField, TableId().c_str());
  if (rc != 0) return kWnErrNoMemory;
  std::vector<QVOWnSearchValue> values;
  // A refused value returns here, before Init, so the search store keeps its earlier contents.
  rc = ReadCheckedValues(&kept, &values);
  if (rc != 0) return rc;
  QVOioParamMgr search;
  rc = search.Init(kept, search_store_.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] page=[%s]", rc, search_store_.c_str());
    return kWnErrStore;
  }
  *query = "pg=" + result_page_ + "&init=1";
  return 0;
}
