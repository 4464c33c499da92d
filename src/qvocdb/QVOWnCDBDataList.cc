/*
 * Serves the paged list of one user table on top of the list-and-search base class. Prepare reads
 * the table and view ids from the page's store, checks them and sets permission_, which Has reads
 * in every later check, so Prepare must succeed first. OpenView picks the list columns: a selected
 * view, else the session's own column choice, else the table's base view. AfterOpen sets the query
 * condition from a saved search view or from the session's search values. Rendering adds edit
 * links and in-list inputs, hides template blocks with comment marks, and disables buttons the
 * access kind does not grant.
 */
#include "qvocdb/QVOWnCDBDataList.h"

#include <cstring>

#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewCol.h"
#include "nu/NUNVList.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvocdb/QVOCdbStatus.h"
#include "qvocdb/QVOCdbUserTable.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Given to the base class as its search store; ClearSearchValues reinitialises the store of the
// same name, so both work on one store.
constexpr char kSearchStore[] = "cdbsearchtmp";
// The page that lists the result of the search form.
constexpr char kResultPage[] = "cdbsearchlist";
// Prefix of the per-table temporary object that holds the user's column choice: for table "T1" the
// name is "cdbdatalistdispcolT1".
constexpr char kChosenColumnsFile[] = "cdbdatalistdispcol";
// Status that LoadChosenColumns returns when the user has no stored choice; OpenView then falls
// back to the base view.
constexpr int kNoFile = -16;

// A null store_page becomes the empty string. page_size_record and page_size_column name the same
// setting row and column that the display setting page writes, so the rows per page follow that
// page.
QVOWnListSettings DataListSettings(const char* store_page) {
  QVOWnListSettings settings;
  settings.store_page = store_page != nullptr ? store_page : "";
  settings.template_name = "qvocdbdatalist.html";
  settings.entry_page = "cdbdataentry";
  settings.selection_field = "sv_cdbid";
  settings.page_size_record = "000000000061";
  settings.page_size_column = "COL000000099";
  settings.key_selector = "ds_cdbchkid";
  return settings;
}

// An id of the request: empty, or checked as an id (-1108 too long, -1109 not safe).
int CheckOptionalId(const char* id) { return id == nullptr || id[0] == '\0' ? 0 : CdDBCheckId(id); }

}  // namespace

QVOWnCDBDataList::QVOWnCDBDataList(QVOAppCgi* app, const char* store_page)
    : QVOWnListSearch(app, DataListSettings(store_page), kSearchStore) {}

QVOWnCDBDataList::~QVOWnCDBDataList() = default;

int QVOWnCDBDataList::Run() { return RunWithDatabase(kCdbErrNoCursor); }

int QVOWnCDBDataList::Prepare() {
  int rc = QVOWnListSearch::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  const char* table_id = StoreText("sv_c_tid");
  // An empty table id means the store holds no table at all, so it is reported as a store error
  // before any id check.
  if (table_id[0] == '\0') {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrStore;
  }
  // The three checks are chained, so the first failing status is returned; both view ids may be
  // empty, which passes.
  rc = CdDBCheckId(table_id);
  if (rc == 0) rc = CheckOptionalId(StoreText("sv_vid_sel"));
  if (rc == 0) rc = CheckOptionalId(StoreText("sv_vid_whe"));
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  SetTableId(table_id);
  SetResultList(strcmp(PageName(), kResultPage) == 0);
  // Later steps branch only on whether these two ids are empty: OpenView on the selected view,
  // AfterOpen on the where view, and SetPageValues on both.
  selected_view_ = StoreText("sv_vid_sel");
  where_view_ = StoreText("sv_vid_whe");
  rc = ReadTable();
  if (rc != 0) return rc;
  rc = ReadTableAccess();
  if (rc != 0) return rc;
  // permission_ stays 0 until this line, so Has grants nothing while Prepare has not got this far.
  permission_ = TableAccess();
  if (!Has(CdDBRight::kRead)) {
    QVO_LOG_LINE("[%s:%d] perm=[%d]", permission_);
    return kWnErrNoAccess;
  }
  return 0;
}

int QVOWnCDBDataList::ReadTable() {
  return QVOCdbReadUserTable(App()->GetConnection(), TableId(), &table_name_);
}

int QVOWnCDBDataList::Open(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWnListSearch::Open(renderer);
  // Only a failed select is mapped to the data list's own status; every other status passes
  // through unchanged.
  return rc == kWnErrSelectRows ? kCdbErrListOpen : rc;
}

int QVOWnCDBDataList::OpenView() {
  if (columns_loaded_) {
    QVO_LOG_LINE("[%s:%d] loaded twice");
    return kCdbErrLoadedTwice;
  }
  // The flag is set before any loading, so a call that failed still refuses a second call.
  columns_loaded_ = true;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBView base(kCdDBTablePrefix, connection->Dialect());
  int rc = base.LoadTableViews(connection, TableId().c_str(), kCdViewKindBase);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrDbSelect;
  }
  // The base view must exist even when a selected view or the user's choice supplies the columns;
  // without it the page fails.
  if (base.GetRowCount() == 0) {
    QVO_LOG_LINE("[%s:%d] tid=[%s] no base view", TableId().c_str());
    return kCdbErrNoBaseView;
  }
  const std::string base_view = QVOWnRowText(&base, 1, "VIEW_ID");
  // A selected view lists all of its own columns, read-only: listed_only and own_flags are both
  // false, so each kept column gets flag "1".
  if (!selected_view_.empty()) return LoadViewColumns(selected_view_.c_str(), false, false);
  rc = LoadChosenColumns();
  // Only a missing choice falls back to the base view, whose own COLVIEW flags decide which
  // columns are listed and which are editable.
  if (rc == kNoFile) return LoadViewColumns(base_view.c_str(), true, true);
  return rc;
}

int QVOWnCDBDataList::LoadViewColumns(const char* view_id, bool listed_only, bool own_flags) {
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBViewCol view_columns(kCdDBTablePrefix, connection->Dialect(), view_id, nullptr);
  int rc = view_columns.LoadListColumns(connection, nullptr);
  std::vector<QVOWnDictColumn> columns;
  if (rc == 0) rc = FindDictColumns(view_columns, true, &columns);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kCdbErrViewColumns;
  }
  std::vector<QVOWnDictColumn>* list = ViewColumns();
  // The dictionary is cleared only after the load succeeded, so a failed load leaves the previous
  // list in place.
  list->clear();
  for (QVOWnDictColumn& dict : columns) {
    // A view may name a column of another table; it never reaches this table's SQL.
    if (dict.column.Get(CdColumnField::kTableId) != TableId()) continue;
    if (!own_flags) {
      // Without the view's own flags, columns with a negative id are left out.
      if (dict.column.ColumnId() < 0) continue;
      dict.display_flag = "1";
    }
    if (listed_only && dict.display_flag != "1" && dict.display_flag != "2") continue;
    list->push_back(std::move(dict));
  }
  // Marked as loaded even when no column passed the filters, which leaves the list with no data
  // columns.
  SetHasViewColumns(true);
  return 0;
}

// Each entry of the temporary object is a column id with its flag. Only flags "1" and "2" are
// kept, and the kept ids are joined for one lookup: entries ("3","1"), ("5","0"), ("7","2") give
// "3,7".
int QVOWnCDBDataList::LoadChosenColumns() {
  QVOioObjTemp chosen;
  const std::string name = kChosenColumnsFile + TableId();
  int rc = chosen.SetName(name.c_str());
  if (rc == 0) rc = chosen.Load();
  if (rc == kNoFile) return kNoFile;
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] file=[%s]", rc, name.c_str());
    return kWnErrColumnFile;
  }
  std::string ids;
  std::vector<std::pair<std::string, std::string>> order;
  for (int index = 0; index < chosen.Count(); ++index) {
    const char* column_id = nullptr;
    const char* flag = nullptr;
    // Unreadable entries and entries without an id are skipped without an error.
    if (chosen.GetEntry(index, &column_id, &flag) != 0 || column_id == nullptr) continue;
    const std::string colview = flag != nullptr ? flag : "";
    if (colview != "1" && colview != "2") continue;
    int number = 0;
    // Every kept id must parse as a whole number before it joins the comma list, and a single bad
    // id rejects the whole file.
    if (CdColumnParseInt(column_id, &number) != 0) {
      QVO_LOG_LINE("[%s:%d] col=[%s] not an id", column_id);
      return kWnErrColumnFile;
    }
    ids += ids.empty() ? column_id : std::string(",") + column_id;
    order.emplace_back(column_id, colview);
  }
  std::vector<QVOWnDictColumn>* list = ViewColumns();
  list->clear();
  SetHasViewColumns(true);
  // A choice that lists nothing leaves an empty column list and does not fall back to the base
  // view.
  if (order.empty()) return 0;
  CdDBConnection* connection = App()->GetConnection();
  CdSysDBColumn definitions(kCdDBTablePrefix, connection->Dialect());
  std::vector<QVOWnDictColumn> columns;
  rc = definitions.LoadByIds(connection, TableId().c_str(), ids.c_str());
  if (rc == 0) rc = FindDictColumns(definitions, false, &columns);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kCdbErrViewColumns;
  }
  // The user's order, with the user's flags; a column dropped since is left out.
  for (const auto& [column_id, colview] : order) {
    // For order ("7","2"), ("3","1") the list holds column 7 with flag "2" first, then column 3
    // with flag "1"; the element is copied, so an id listed twice appears twice.
    for (QVOWnDictColumn& dict : columns) {
      if (dict.column.Get(CdColumnField::kColumnId) != column_id) continue;
      dict.display_flag = colview;
      list->push_back(dict);
      break;
    }
  }
  return 0;
}

int QVOWnCDBDataList::ClearSearchValues() {
  NUNVList init;
  QVOioParamMgr search;
  // The store is reinitialised from a single "init" = "1" pair, which stands for an empty search.
  int rc = init.AddString("init", "1");
  if (rc == 0) rc = search.Init(init, kSearchStore);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrStore;
  }
  return 0;
}

int QVOWnCDBDataList::AfterOpen() {
  CdDBConnection* connection = App()->GetConnection();
  // A where view wins over everything else: the session's search values are cleared and the saved
  // condition replaces the query condition entirely.
  if (!where_view_.empty()) {
    int rc = ClearSearchValues();
    if (rc != 0) return rc;
    rc = QVOCdbLoadSavedView(connection, TableId().c_str(), where_view_.c_str(), &saved_view_);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s]", rc, where_view_.c_str());
      return rc;
    }
    Query().condition = saved_view_.condition;
    return 0;
  }
  if (!selected_view_.empty()) {
    // A selected view also clears the search values, so the condition built below comes from an
    // emptied store.
    const int rc = ClearSearchValues();
    if (rc != 0) return rc;
  }
  std::unique_ptr<QVOioParamMgr> store;
  int rc = OpenSearchStore(&store);
  // The search values name the table's columns, listed or not.
  if (rc == 0) rc = OpenTable();
  // Each step runs only when the one before it succeeded, and the store must be open before its
  // values are turned into a condition.
  if (rc == 0) rc = BuildSearchCondition(*store, *TableColumns(), &Query().condition);
  return rc;
}

bool QVOWnCDBDataList::IsEditable(int row) const {
  // row indexes the loaded dictionary. A column with no type object is never editable.
  const QVOWnDictColumn& dict = Dictionary()[row];
  return dict.display_flag == "2" && dict.type != nullptr && dict.type->EditableInList();
}

int QVOWnCDBDataList::RowLink(int data_row, std::string* out) {
  int rc = QVOWnListSearch::RowLink(data_row, out);
  if (rc != 0) return rc;
  QVOWnHtml html(out);
  // The base class writes the check cell first. This cell adds the edit link to the entry page,
  // carrying the row's key, the table and this page as the back page.
  html.Raw("<TD class=\"")
      .Raw(RowClass())
      .Raw("\"><A href=\"")
      .Text(EntryUrl() + "&sv_cdbid=" + RowKey(data_row) + "&ds_tid=" + TableId() +
            "&sv_bpg=" + PageName())
      .Raw("\">")
      .Text(GetText("cdbeditbutton"))
      .Raw("</A>&nbsp;&nbsp;</TD>\n");
  // The builder's status is checked once at the end, and any failure while building is reported as
  // a memory error.
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

int QVOWnCDBDataList::WriteCell(int data_row, int row, std::string* out) {
  // An input is written only when the column is editable and the user holds the modify right;
  // otherwise the base class writes the plain cell.
  if (!IsEditable(row) || !Has(CdDBRight::kModify)) {
    return QVOWnListSearch::WriteCell(data_row, row, out);
  }
  QVOWnFieldForm form;
  form.prefix = "ds_";
  form.suffix = RowKey(data_row);
  form.mode = kWnModeList;
  form.presentation = kWnPresentInput;
  return WriteField(row, GetValue(data_row, row), form, out);
}

int QVOWnCDBDataList::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnListSearch::SetPageValues(renderer);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // The list page object must exist by now; without it no block or value is stored.
  if (Page() == nullptr) return kCdbErrNoCursor;
  const bool rows = Hits() > 0;
  const bool selected = !selected_view_.empty();
  bool editable = false;
  // inp_list is shown when at least one list column is editable and there are rows.
  for (size_t row = 0; row < Dictionary().size(); ++row) {
    editable = editable || IsEditable(static_cast<int>(row));
  }
  struct Block {
    const char* name;
    bool shown;
  };
  // A hidden block is wrapped in "<!--" and "-->" marks. For a selected view with no rows, s_new
  // is shown while s_search, fnd_list, s_listcolset and inp_list are hidden.
  const Block blocks[] = {
      {"s_search", selected && rows},
      {"s_new", selected},
      {"fnd_list", !selected},
      {"s_listcolset", !selected && rows},
      {"inp_list", editable && rows},
      {"backbtn", strcmp(PageName(), kResultPage) == 0 && where_view_.empty()},
  };
  for (const Block& block : blocks) {
    const std::string name = block.name;
    // After the first failed store, rc stops every later store, and that first status is returned.
    if (rc == 0) rc = StoreValue(renderer, (name + "_s").c_str(), block.shown ? "" : "<!--", 0);
    if (rc == 0) rc = StoreValue(renderer, (name + "_e").c_str(), block.shown ? "" : "-->", 0);
  }
  const struct {
    const char* name;
    CdDBRight right;
  } rights[] = {{"disabled_a", CdDBRight::kAdd},
                {"disabled_m", CdDBRight::kModify},
                {"disabled_d", CdDBRight::kDelete},
                {"disabled_e", CdDBRight::kExport}};
  for (const auto& right : rights) {
    // A missing right disables the matching button; the command handlers check the right again.
    if (rc == 0) rc = StoreValue(renderer, right.name, Has(right.right) ? "" : "disabled=true", 0);
  }
  // An import adds rows and changes rows: either right lets it start.
  const bool may_import = Has(CdDBRight::kAdd) || Has(CdDBRight::kModify);
  if (rc == 0) rc = StoreValue(renderer, "disabled_i", may_import ? "" : "disabled=true", 0);
  // Ids were checked in Prepare; names come from the database and are escaped.
  if (rc == 0) rc = StoreValue(renderer, "ds_tid", TableId().c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "ds_vid_whe", where_view_.c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "tblname", table_name_.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "viewname", saved_view_.name.c_str(), 1);
  if (rc == 0 && !MenuReload()) rc = StoreValue(renderer, "menureload", "", 0);
  if (rc == 0) rc = StoreValue(renderer, "lpg", "", 0);
  return rc;
}

int QVOWnCDBDataList::WriteList(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWnListSearch::WriteList(renderer);
  if (rc != 0) return rc;
  return OutputUpTo(renderer, "<!--nodata_s-->", "<!--nodata_e-->");
}

int QVOWnCDBDataList::SkipList(DovNUTemplateToOutput* renderer) {
  // The page selector lies inside the navigation, which goes with the list.
  return OutputUpTo(renderer, "<!--listmv_s-->", "<!--list_e-->");
}
