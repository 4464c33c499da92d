/*
 * Keeps an ordered selection of a user table's columns for the session and changes it through the
 * export or import page's buttons. Prepare checks the back page and the table id. It then either
 * starts the selection from the table's import view (InitSelection), when the store is new or
 * notes another table, or reads it back from the session file (ReadSelection). WriteBody shows the
 * unselected and the selected columns as two option lists. Command edits selected_, writes it back
 * with StoreSelection and shows the page again. Each entry of selected_ points into Dictionary()
 * and was reached through FindOffered.
 */
#include "qvown/QVOWnIndexNum.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/PageName.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnTableAccess.h"

namespace {

// The store's note of the table whose columns the selection holds.
constexpr const char* kWorkTableField = "sv_worktid";
// Written as the flag of each line of the selection file and of each listed view column.
constexpr const char* kSelectedFlag = "1";

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

QVOWnIndexNum::QVOWnIndexNum(QVOAppCgi* app, QVOWnIndexNumSettings settings)
    : QVOWnDynamic(app, nullptr, settings.template_name.c_str(), nullptr,
                   settings.store_name.c_str(), nullptr),
      settings_(std::move(settings)) {}

QVOWnIndexNum::~QVOWnIndexNum() = default;

int QVOWnIndexNum::Prepare() {
  int rc = QVOWnDynamic::Prepare();
  if (rc != 0) return rc;
  const char* back = StoreText("sv_bpg");
  // An empty stored back page falls back to the settings' default. Either one must pass
  // IsPlainPageName, because BackQuery puts it into the redirect query after "pg=".
  back_page_ = back[0] != '\0' ? back : settings_.back_page;
  if (!IsPlainPageName(back_page_)) {
    QVO_LOG_LINE("[%s:%d] %s=[%s]", "sv_bpg", back_page_.c_str());
    return kWnErrBadName;
  }
  const char* table_id = App()->GetParam("ds_tid");
  if (table_id == nullptr || table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] %s=[]", "ds_tid");
    return kWnErrStore;
  }
  // The id is checked before it reaches any statement.
  rc = CdDBCheckId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  // The id is set first because CheckTable and OpenTable both read TableId().
  SetTableId(table_id);
  rc = CheckTable();
  if (rc == 0) rc = OpenTable();
  if (rc != 0) return rc;
  // The selection is of one table: another table's page starts it again.
  const char* work_table = Store()->Get(kWorkTableField);
  // A new store, a store without the note, or a note naming another table all start the selection
  // from the import view. Only a note naming this same table reads the file back. Example: the
  // note says "12" and ds_tid is "15", so InitSelection runs.
  if (Store()->IsInit() || work_table == nullptr || TableId() != work_table) {
    return InitSelection();
  }
  return ReadSelection();
}

int QVOWnIndexNum::CheckTable() {
  return QVOWnCheckUserRight(App()->GetConnection(), TableId(), CdDBRight::kRead);
}

int QVOWnIndexNum::OpenData() { return 0; }

bool QVOWnIndexNum::IsOffered(const QVOWnDictColumn& dict) {
  const int id = dict.column.ColumnId();
  if (id == kCdColumnIdRegistDate || id == kCdColumnIdUpdateDate || id == kCdColumnIdSeqno) {
    return false;
  }
  return dict.type != nullptr && !dict.type->HasAttachmentTable();
}

const QVOWnDictColumn* QVOWnIndexNum::FindOffered(const std::string& column_id) const {
  // The first dictionary entry with this COLUMN_ID decides. If that entry is not offered, the
  // result is null and the search goes no further.
  for (const QVOWnDictColumn& dict : Dictionary()) {
    if (dict.column.Get(CdColumnField::kColumnId) == column_id) {
      return IsOffered(dict) ? &dict : nullptr;
    }
  }
  return nullptr;
}

bool QVOWnIndexNum::IsSelected(const std::string& column_id) const {
  return std::any_of(selected_.begin(), selected_.end(), [&](const QVOWnDictColumn* dict) {
    return dict->column.Get(CdColumnField::kColumnId) == column_id;
  });
}

int QVOWnIndexNum::FindImportView(std::string* view_id) const {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBView views(kCdDBTablePrefix, connection->Dialect());
  const int rc = views.LoadTableViews(connection, TableId().c_str(), kCdViewKindImport);
  *view_id = rc == 0 ? QVOWnRowText(&views, 1, "VIEW_ID") : "";
  if (view_id->empty()) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, TableId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  return 0;
}

int QVOWnIndexNum::InitSelection() {
  std::string view_id;
  int rc = FindImportView(&view_id);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection->Dialect(), view_id.c_str(), nullptr);
  rc = view_columns.LoadListColumns(connection, kCdViewColListed);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  selected_.clear();
  // Rows count from 1. View columns that are no longer offered are skipped, and a repeated id is
  // kept once, in its first place.
  for (int row = 1; row <= view_columns.GetRowCount(); ++row) {
    const std::string column_id = QVOWnRowText(&view_columns, row, "COLUMN_ID");
    const QVOWnDictColumn* dict = FindOffered(column_id);
    if (dict != nullptr && !IsSelected(column_id)) selected_.push_back(dict);
  }
  // The store notes the table before the file is written, so the next request for this table takes
  // the ReadSelection path.
  rc = Store()->SetValue(kWorkTableField, TableId().c_str());
  if (rc == 0) rc = Store()->Save();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrWorkFile;
  }
  return StoreSelection();
}

int QVOWnIndexNum::ReadSelection() {
  QVOioObjTemp file;
  int rc = file.SetName(SelectionFile().c_str());
  if (rc == 0) rc = file.Load();
  // A missing selection file is not a failure; the selection simply stays empty.
  if (rc == kNUErrMissing) return 0;
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrColumnFile;
  }
  const char* column_id = nullptr;
  const char* flag = nullptr;
  for (int index = 0; file.GetEntry(index, &column_id, &flag) == 0; ++index) {
    // A column dropped since is left out.
    const QVOWnDictColumn* dict = column_id != nullptr ? FindOffered(column_id) : nullptr;
    // dropped_columns_ is set only here, and Command checks it before an "s_ok" run.
    if (dict == nullptr) dropped_columns_ = true;
    if (dict != nullptr && !IsSelected(column_id)) selected_.push_back(dict);
  }
  return 0;
}

int QVOWnIndexNum::StoreSelection() const {
  QVOioObjTemp file;
  int rc = file.SetName(SelectionFile().c_str());
  // The first failing SetLine keeps the later lines out, and its status skips the write.
  for (const QVOWnDictColumn* dict : selected_) {
    if (rc == 0)
      rc = file.SetLine(dict->column.Get(CdColumnField::kColumnId).c_str(), kSelectedFlag);
  }
  NUFileIO writer;
  if (rc == 0) rc = writer.Write(file, false, false);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kWnErrWorkFile;
  }
  return 0;
}

int QVOWnIndexNum::SaveSelection() {
  std::string view_id;
  int rc = FindImportView(&view_id);
  if (rc != 0) return rc;
  std::vector<CdViewListColumn> columns;
  for (const QVOWnDictColumn* dict : selected_) {
    // The view columns follow the selection's order, each with the flag "1".
    columns.push_back({TableId(), dict->column.Get(CdColumnField::kColumnId), kSelectedFlag, ""});
  }
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection->Dialect(), view_id.c_str(), nullptr);
  rc = view_columns.WriteListedColumns(connection, columns);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id.c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  return 0;
}

int QVOWnIndexNum::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnDynamic::SetPageValues(renderer);
  // The id and the back page were checked in Prepare; the name comes from the database.
  if (rc == 0) rc = StoreValue(renderer, "ds_tid", TableId().c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "sv_bpg", back_page_.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "tblname", table_name_.c_str(), 1);
  return rc;
}

int QVOWnIndexNum::WriteOption(DovNUTemplateToOutput* renderer, const char* block,
                               const QVOWnDictColumn& dict, bool selected) {
  std::string name = dict.column.Get(CdColumnField::kName);
  const char* must = dict.column.IsMust() ? GetText("commsgmust") : nullptr;
  const char* unique = dict.column.IsUnique() ? GetText("commsguniqe") : nullptr;
  if (must != nullptr) name += must;
  if (unique != nullptr) name += unique;
  const std::string start = std::string("<!--") + block + "_s-->";
  const std::string end = std::string("<!--") + block + "_e-->";
  int rc = StoreValue(renderer, "opt_id", dict.column.Get(CdColumnField::kColumnId).c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "opt_nm", name.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "selected", selected ? "selected" : "", 0);
  if (rc == 0) rc = StartAfter(renderer, start.c_str());
  if (rc == 0) rc = OutputUpTo(renderer, end.c_str(), end.c_str());
  return rc;
}

int QVOWnIndexNum::WriteBody(DovNUTemplateToOutput* renderer) {
  std::vector<std::string> chosen;
  // The request's values of the selected field mark which selected options stay highlighted, for
  // example after an up or down move.
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    if (settings_.selected_field == App()->GetParamName(i) && value != nullptr) {
      chosen.emplace_back(value);
    }
  }
  // Template text is written up to the "id" block. The block is then rendered once for each
  // offered column that is not selected, in dictionary order.
  int rc = OutputUpTo(renderer, "<!--id_s-->", "<!--id_s-->");
  for (const QVOWnDictColumn& dict : Dictionary()) {
    if (rc != 0 || !IsOffered(dict) || IsSelected(dict.column.Get(CdColumnField::kColumnId))) {
      continue;
    }
    rc = WriteOption(renderer, "id", dict, false);
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--id_e-->");
  if (rc == 0) rc = OutputUpTo(renderer, "<!--selid_s-->", "<!--selid_s-->");
  // The selected options follow the order of selected_, which is also the order of the export's
  // fields and of the import's fields.
  for (const QVOWnDictColumn* dict : selected_) {
    if (rc != 0) break;
    rc = WriteOption(renderer, "selid", *dict,
                     Contains(chosen, dict->column.Get(CdColumnField::kColumnId)));
  }
  if (rc == 0) rc = StartAfter(renderer, "<!--selid_e-->");
  if (rc != 0) return rc;
  return QVOWnDynamic::WriteBody(renderer);
}

int QVOWnIndexNum::ChosenIds(const char* field, std::vector<std::string>* ids) const {
  ids->clear();
  for (int i = 0; i < App()->GetParamCount(); ++i) {
    const char* value = App()->GetParamValue(i);
    // Other fields and empty values are skipped.
    if (strcmp(App()->GetParamName(i), field) != 0 || value == nullptr || value[0] == '\0') {
      continue;
    }
    // Only a column of this table that the page may offer is taken.
    if (FindOffered(value) == nullptr) {
      QVO_LOG_LINE("[%s:%d] %s=[%s] tid=[%s]", field, value, TableId().c_str());
      ids->clear();
      return kCdDBErrIdUnsafe;
    }
    // A repeated id is kept once.
    if (!Contains(*ids, value)) ids->emplace_back(value);
  }
  return 0;
}

void QVOWnIndexNum::MoveChosen(const std::vector<std::string>& chosen, int step) {
  const int count = static_cast<int>(selected_.size());
  const auto is_chosen = [&](int index) {
    return Contains(chosen, selected_[index]->column.Get(CdColumnField::kColumnId));
  };
  // Walking from the end the columns move towards, a block of chosen columns moves together
  // and one that has reached that end stays.
  for (int k = 0; k < count; ++k) {
    // Example: selected [A,B,C,D], chosen {B,C}, step -1. At index 1, B swaps with A, giving
    // [B,A,C,D]. At index 2, C swaps with A, giving [B,C,A,D]. With chosen {A,B} nothing moves: A
    // is already at the front, and B's target A is itself chosen.
    const int index = step < 0 ? k : count - 1 - k;
    const int target = index + step;
    if (target < 0 || target >= count || !is_chosen(index) || is_chosen(target)) continue;
    std::swap(selected_[index], selected_[target]);
  }
}

int QVOWnIndexNum::Command(std::string* query) {
  const char* button = PressedButton();
  // With no pressed button the result is 1, the same value the redisplay path returns at the end.
  if (button == nullptr) return 1;
  if (NUStartsWith(button, "s_back")) {
    *query = BackQuery();
    return 0;
  }
  if (NUStartsWith(button, "s_ok")) {
    // Otherwise the selection, which ReadSelection already built without the dropped columns, is
    // written back, so a later read of the file finds none of them.
    if (!settings_.refuse_dropped_columns || !dropped_columns_) return RunSelection(query);
    QVO_LOG_LINE("[%s:%d] tid=[%s] a selected column was dropped", TableId().c_str());
    const int rc = StoreSelection();
    return rc != 0 ? rc : kWnErrSelectionColumnGone;
  }
  std::vector<std::string> chosen;
  int rc = 0;
  if (NUStartsWith(button, "s_seladd")) {
    rc = ChosenIds("colid", &chosen);
    for (const std::string& id : chosen) {
      // If ChosenIds failed, chosen is already empty. The added ids are then cleared so the
      // redisplay query does not mark them.
      if (rc == 0 && !IsSelected(id)) selected_.push_back(FindOffered(id));
    }
    chosen.clear();
  } else {
    rc = ChosenIds(settings_.selected_field.c_str(), &chosen);
    if (rc == 0 && NUStartsWith(button, "s_seldel")) {
      selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                     [&](const QVOWnDictColumn* dict) {
                                       return Contains(chosen,
                                                       dict->column.Get(CdColumnField::kColumnId));
                                     }),
                      selected_.end());
      // The removed columns are no longer listed, so there is nothing left to mark.
      chosen.clear();
    } else if (rc == 0 && NUStartsWith(button, "s_up")) {
      MoveChosen(chosen, -1);
    } else if (rc == 0 && NUStartsWith(button, "s_down")) {
      MoveChosen(chosen, 1);
    }
  }
  // Any other button with valid ids comes here too and rewrites the selection unchanged.
  if (rc == 0) rc = StoreSelection();
  if (rc != 0) return rc;
  // The page shows the same table again with the moved columns still chosen.
  *query = "ds_tid=" + TableId();
  for (const std::string& id : chosen) *query += "&" + settings_.selected_field + "=" + id;
  return 1;
}

int QVOWnIndexNum::DoCommand() {
  const int rc = QVOWnDynamic::DoCommand();
  return rc == kWnIndexNumWritten ? 0 : rc;
}
