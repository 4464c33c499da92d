/*
 * Runs a paged list screen over one table, either showing a page of rows or handling a pressed
 * command button. Showing a page moves through OpenMore, which takes the page size and first row
 * from the store, then MapColumns and ColumnHook, which find the link column and count the shown
 * columns. SelectRows then builds the CdSysDBDataPage reader, applies the sort, counts the hits
 * and reads one page, and the SetPageValues and WriteBody methods render paging values, page
 * selector, captions and rows. Commands open the same reader lazily through OpenForCommand, then
 * delete, move or save the chosen keys. The shared state is query_, page_, first_row_, page_size_
 * and hits_, so SelectRows must run before any method that writes rows.
 */
#include "qvown/QVOWnList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cddb/CdDBEscape.h"
#include "nu/NUOutput.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOPageMark.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"
#include "qvown/QVOWnOption.h"
#include "qvown/QVOWnRowsPerPage.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnThumbnails.h"

namespace {

// Used when no page-size record and column are configured.
constexpr int kDefaultRowsPerPage = 100;

// A whole number of the store, or fallback for one that is not.
int StoreNumber(const char* text, int fallback) {
  int number = 0;
  // A null text or a parse status other than 0 both yield the fallback, so an absent "sv_row"
  // reads as row 0.
  return text != nullptr && CdColumnParseInt(text, &number) == 0 ? number : fallback;
}

}  // namespace

// The base gets the view, template, table and store page names, and settings_ keeps a copy that
// every later method reads.
QVOWnList::QVOWnList(QVOAppCgi* app, const QVOWnListSettings& settings)
    : QVOWnDynamic(app, settings.view_id.c_str(), settings.template_name.c_str(),
                   settings.table_id.c_str(), settings.store_page.c_str(), nullptr),
      settings_(settings) {}

QVOWnList::~QVOWnList() = default;

int QVOWnList::Run() {
  if (App() == nullptr) return kWnErrNoApplication;
  // Only the first matching parameter matters, and parameters without a name are skipped. For
  // example, "sv_row=30" followed by "s_del=x" runs the command, while an empty "h_chg" does not.
  for (int index = 0; index < App()->GetParamCount(); ++index) {
    const char* name = App()->GetParamName(index);
    const char* value = App()->GetParamValue(index);
    if (name == nullptr) continue;
    const bool filled = value != nullptr && value[0] != '\0';
    if (NUStartsWith(name, "s_") ||
        (filled && (strcmp(name, "h_chg") == 0 || strcmp(name, "h_chgcmb") == 0))) {
      const int rc = DoCommand();
      // Only negative statuses are logged, but every status is returned unchanged.
      if (rc < 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return rc;
    }
  }
  return ShowPage();
}

int QVOWnList::OpenMore() {
  page_size_ = RowsPerPage();
  const int requested = StoreNumber(StoreText(settings_.row_field.c_str()), 0);
  // The requested row is snapped down to the start of its page: row 137 with 50 rows per page
  // gives 137 - 37 = 100. A negative row or a page size of 0 gives 0.
  first_row_ = requested < 0 || page_size_ == 0 ? 0 : requested - requested % page_size_;
  // Command puts "ud=1" in the query after a move, which lets IsChecked keep the moved rows
  // ticked.
  moved_ = StoreText("ud")[0] != '\0';
  return 0;
}

int QVOWnList::RowsPerPage() {
  // Both the record and the column must be set; one alone still gives the default.
  if (settings_.page_size_record.empty() || settings_.page_size_column.empty()) {
    return kDefaultRowsPerPage;
  }
  return QVOWnRowsPerPage(App(), settings_.page_size_record.c_str(),
                          settings_.page_size_column.c_str());
}

int QVOWnList::MapColumns() {
  // Both are reset before the base mapping. shown_columns_ is only ever increased by ColumnHook,
  // and -1 matches no dictionary row, so IsLinkColumn is false everywhere when no link column is
  // configured.
  shown_columns_ = 0;
  link_row_ = -1;
  int rc = QVOWnDynamic::MapColumns();
  if (rc != 0) return rc;
  if (settings_.link_column.empty()) return 0;
  link_row_ = FindFieldRow(settings_.link_column.c_str());
  // A configured link column that is not in the dictionary fails the mapping instead of just
  // leaving the list without links.
  if (link_row_ < 0) {
    QVO_LOG_LINE("[%s:%d] link=[%s]", settings_.link_column.c_str());
    return kWnErrNoKeyColumn;
  }
  return 0;
}

int QVOWnList::ColumnHook(int row) {
  // The count feeds "tcolsp" in SetPagingValues.
  if (IsShown(row)) ++shown_columns_;
  return 0;
}

bool QVOWnList::IsSortable(int row) const {
  // The row must be a valid dictionary index. A column qualifies only with a type that has an SQL
  // type and a physical name that CdColumnCheckName accepts, and callers depend on that check when
  // putting the name into ORDER BY and into caption links.
  const QVOWnDictColumn& dict = Dictionary()[row];
  return dict.type != nullptr && dict.type->SqlType() != nullptr &&
         CdColumnCheckName(dict.NameA().c_str()) == 0;
}

void QVOWnList::ReadSort() {
  const int row = FindFieldRow(StoreText("sv_fldsort"));
  // Only a listed column that has a data column may reach the ORDER BY.
  const bool listed = row >= 0 && IsShown(row) && IsSortable(row) &&
                      Dictionary()[row].NameA() == StoreText("sv_fldsort");
  sort_column_ = listed ? Dictionary()[row].NameA() : settings_.default_sort;
  const std::string order = StoreText("sv_order");
  // Only "1" and "-1" are taken from the request, so "asc" or an empty value falls back to
  // default_order.
  sort_order_ = order == "1" || order == "-1" ? order : settings_.default_order;
  BuildOrder();
}

void QVOWnList::BuildOrder() {
  query_.sort_column = sort_column_;
  // Any order other than "-1", including the default "1", sorts ascending.
  query_.descending = sort_order_ == "-1";
}

int QVOWnList::CreatePage() {
  CdDBConnection* connection = App()->GetConnection();
  // The reader is allocated with nothrow so that a failed allocation returns kWnErrNoMemory
  // instead of throwing.
  std::unique_ptr<CdSysDBDataPage> page(new (std::nothrow) CdSysDBDataPage(
      kCdDBTablePrefix, connection->Dialect(), TableId().c_str()));
  if (page == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  // page_ is a non-owning pointer. Ownership moves to the data record on the next line, so page_
  // stays valid only as long as that record is kept.
  page_ = page.get();
  SetDataRecord(std::move(page));
  query_.table_id = TableId();
  query_.columns.clear();
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (size_t row = 0; row < dictionary.size(); ++row) {
    // The query selects only the columns that are both shown and sortable, the same set ReadSort
    // accepts.
    if (IsShown(static_cast<int>(row)) && IsSortable(static_cast<int>(row))) {
      query_.columns.push_back(dictionary[row].NameA());
    }
  }
  return 0;
}

int QVOWnList::OpenForCommand() {
  // Once page_ is set, repeated calls do nothing, so Command and NeighbourRow can both call it.
  // Steps run in order and stop at the first non-zero status, and AfterOpen is where a subclass
  // can fill the query condition before the reader exists.
  if (page_ != nullptr) return 0;
  int rc = OpenView();
  if (rc == 0) rc = AfterOpen();
  if (rc == 0) rc = CreatePage();
  return rc;
}

int QVOWnList::SelectRows() {
  int rc = CreatePage();
  if (rc != 0) return rc;
  // The sort must be in query_ before Count and SelectPage read it.
  ReadSort();
  CdDBConnection* connection = App()->GetConnection();
  CdDataPageMark known;
  const std::string known_text = QVOReadPageMark(MarkPage());
  // A mark that does not parse, such as on the first visit when none was written, means both reads
  // run without it.
  const bool has_mark = CdDataPageMark::FromText(known_text.c_str(), &known) == 0;
  rc = page_->Count(connection, query_, has_mark ? &known : nullptr, &hits_);
  CdDataPageMark shown;
  if (rc == 0) {
    // The clamp needs the fresh hit count: if rows were deleted and only 95 remain, a stored first
    // row of 120 becomes 90 with 10 per page.
    first_row_ = ClampFirstRow(first_row_);
    rc = page_->SelectPage(connection, query_, first_row_, page_size_, hits_,
                           has_mark ? &known : nullptr, &shown);
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, TableId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  const std::string shown_text = shown.ToText();
  // The mark is only written when it changed.
  if (shown_text == known_text) return 0;
  // Without its mark the next page is only read the slower way.
  rc = QVOWritePageMark(MarkPage(), shown_text);
  // A failed write is only logged; the page was still read.
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  return 0;
}

int QVOWnList::NeighbourRow(const char* key, bool next, std::string* neighbour) {
  int rc = OpenForCommand();
  if (rc != 0) return rc;
  // The sort is read again so that the neighbour follows the same order the list shows.
  ReadSort();
  CdDBConnection* connection = App()->GetConnection();
  rc = page_->FindNeighbour(connection, query_, key, next, neighbour);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] db=[%d:%s]", rc, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  return 0;
}

const char* QVOWnList::MarkPage() const {
  // Falls back to the page name when no store page is configured.
  return StorePage().empty() ? PageName() : StorePage().c_str();
}

int QVOWnList::ClampFirstRow(int row) const {
  // With no hits, a negative row or a page size of 0, the first row is 0.
  if (hits_ == 0 || row < 0 || page_size_ == 0) return 0;
  if (row < hits_) return row;
  // Hits 95, 10 per page: 10 * (94 / 10) = 90, the start of the last page.
  return page_size_ * ((hits_ - 1) / page_size_);
}

int QVOWnList::LastRow() const {
  if (page_size_ == 0) return hits_;
  // This is the 1-based number of the last row shown: first row 90, size 10, hits 95 gives 95;
  // with a page size of 0 every hit is shown.
  return std::min(first_row_ + page_size_, hits_);
}

int QVOWnList::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnDynamic::SetPageValues(renderer);
  if (rc == 0) rc = SetPagingValues(renderer);
  return rc;
}

int QVOWnList::SetPagingValues(DovNUTemplateToOutput* renderer) {
  const int n = page_size_;
  const int s = first_row_;
  const int h = hits_;
  // n is the page size, s the 0-based first row and h the hit count.
  const bool previous = s > 0 && n > 0;
  const bool next = n > 0 && s + n < h;
  // For example, 95 hits at 10 per page gives 94 / 10 + 1 = 10 pages; no hits still counts as one
  // page.
  const int pages = n > 0 && h > 0 ? (h - 1) / n + 1 : 1;
  // One extra column for the check cell that every row gets, and one more in check mode for the
  // move buttons.
  const int columns = shown_columns_ + 1 + (settings_.check_mode ? 1 : 0);
  int rc = StoreValue(renderer, "rowfld", settings_.row_field.c_str(), 1);
  if (rc == 0 && previous) rc = StoreValue(renderer, "prow", std::to_string(s - n).c_str(), 0);
  // With no previous page, the previous-page markup is wrapped in an HTML comment instead of being
  // removed.
  if (rc == 0) rc = StoreValue(renderer, "ppage_s", previous ? "" : "<!--", 0);
  if (rc == 0) rc = StoreValue(renderer, "ppage_e", previous ? "" : "-->", 0);
  if (rc == 0 && next) rc = StoreValue(renderer, "nrow", std::to_string(s + n).c_str(), 0);
  if (rc == 0) rc = StoreValue(renderer, "npage_s", next ? "" : "<!--", 0);
  if (rc == 0) rc = StoreValue(renderer, "npage_e", next ? "" : "-->", 0);
  if (rc == 0) rc = StoreValue(renderer, "hitnum", std::to_string(h).c_str(), 0);
  if (rc == 0) {
    rc = StoreValue(renderer, "curpage", std::to_string(n > 0 ? s / n + 1 : 1).c_str(), 0);
  }
  if (rc == 0) rc = StoreValue(renderer, "pagecnt", std::to_string(pages).c_str(), 0);
  if (rc == 0) {
    // This is the first row of the last page: 95 hits at 10 per page gives 90. It is 0 with no
    // hits, and 1 when the page size is 0.
    const int last = n > 0 && h > 0 ? n * ((h - 1) / n) : n > 0 ? 0 : 1;
    rc = StoreValue(renderer, "lrow", std::to_string(last).c_str(), 0);
  }
  if (rc == 0) rc = StoreValue(renderer, "tcolsp", std::to_string(columns).c_str(), 0);
  return rc;
}

int QVOWnList::WriteBody(DovNUTemplateToOutput* renderer) {
  // page_ is only set by CreatePage, so this fails when SelectRows has not run or could not build
  // the reader.
  if (page_ == nullptr) return kWnErrNoApplication;
  const int rc = hits_ > 0 ? WriteList(renderer) : SkipList(renderer);
  if (rc != 0) return rc;
  return QVOWnDynamic::WriteBody(renderer);
}

int QVOWnList::WriteList(DovNUTemplateToOutput* renderer) {
  int rc = WritePageSelector(renderer);
  if (rc == 0) rc = WriteTitle(renderer);
  if (rc == 0) rc = WriteRows(renderer);
  return rc;
}

int QVOWnList::SkipList(DovNUTemplateToOutput* renderer) {
  const int rc = WritePageSelector(renderer);
  if (rc != 0) return rc;
  return OutputUpTo(renderer, "<!--list_s-->", "<!--list_e-->");
}

int QVOWnList::WritePageSelector(DovNUTemplateToOutput* renderer) {
  if (!settings_.page_select) return 0;
  const int n = page_size_;
  // A select is only written when the hits fill more than one page; otherwise the stretch between
  // the selector markers is passed in one step.
  const bool pages = n > 0 && hits_ > n;
  int rc =
      OutputUpTo(renderer, "<!--pagesel_s-->", pages ? "<!--pagesel_s-->" : "<!--pagesel_e-->");
  if (rc != 0 || !pages) return rc;
  rc = OutputUpTo(renderer, "<!--pagesel_e-->", "<!--pagesel_e-->");
  if (rc != 0) return rc;
  rc = Written(QVOWnWriteSelectOpen(settings_.row_field.c_str(), 1, nullptr, "this.form.submit()",
                                    "h_chgcmb"));
  if (rc != 0) return rc;
  // Both page numbers are 1-based: first row 190 at 10 per page is page 20, and 95 hits give (94 /
  // 10) + 1 = 10 pages.
  const int current = first_row_ / n + 1;
  const int total = (hits_ - 1) / n + 1;
  std::string options = "<OPTION value=\"" + std::to_string(first_row_) + "\" selected>" +
                        std::to_string(current) + " / " + std::to_string(total) + "</OPTION>";
  // The current page is written first as the selected option, followed by a window from 14 pages
  // before to 15 after it, clipped to 1..total. Current page 20 of 50 lists pages 6 to 35. Each
  // option's value is that page's first row, n * (page - 1).
  for (int page = std::max(current - 14, 1); page <= std::min(current + 15, total); ++page) {
    if (page == current) continue;
    options += "<OPTION value=\"" + std::to_string(n * (page - 1)) + "\">" + std::to_string(page) +
               " / " + std::to_string(total) + "</OPTION>";
  }
  rc = Emit(options);
  if (rc != 0) return rc;
  return Written(QVOWnWriteSelectClose());
}

int QVOWnList::WriteTitle(DovNUTemplateToOutput* renderer) {
  int rc = WriteCheckBlock(renderer);
  if (rc != 0) return rc;
  return WriteTitleRow(renderer);
}

int QVOWnList::WriteCheckBlock(DovNUTemplateToOutput* renderer) {
  if (!settings_.check_mode) return 0;
  // Only the check-mode part of the caption template is output here.
  int rc = OutputUpTo(renderer, "<!--check_s-->", "<!--check_s-->");
  if (rc == 0) rc = OutputUpTo(renderer, "<!--check_e-->", "<!--check_e-->");
  return rc;
}

std::string QVOWnList::FirstPageUrl() const {
  // The first-page row field is 0, so a new sort always starts on the first page.
  return std::string(ProgramName()) + "?pg=" + PageName() + "&" + settings_.row_field + "=0";
}

std::string QVOWnList::EntryUrl() const {
  // NewQuery builds the same query without the program name.
  return std::string(ProgramName()) + "?pg=" + settings_.entry_page + "&init=1";
}

std::string QVOWnList::NewQuery() const { return "pg=" + settings_.entry_page + "&init=1"; }

void QVOWnList::SortMark(int row, std::string* out) const {
  // Only the caption of the current sort column gets a mark.
  if (Dictionary()[row].NameA() != sort_column_) return;
  const bool ascending = sort_order_ != "-1";
  const char* alt = GetText(ascending ? "comsortup" : "comsortdown");
  QVOWnHtml html(out);
  html.Raw("<IMG src=\"/qvoimg/common/")
      .Raw(ascending ? "ic_up.gif" : "ic_down.gif")
      .Raw("\" width=\"12\" height=\"8\" border=\"0\" alt=\"")
      .Text(alt)
      .Raw("\">");
}

int QVOWnList::WriteTitleRow(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--title_s-->", "<!--title_s-->");
  if (rc != 0) return rc;
  // All captions are collected in one string and emitted once after the loop, so a failed caption
  // writes none of them.
  std::string captions;
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  for (size_t index = 0; index < dictionary.size(); ++index) {
    const int row = static_cast<int>(index);
    if (!IsShown(row)) continue;
    const QVOWnDictColumn& dict = dictionary[index];
    const bool number = dict.type != nullptr && dict.type->IsNumber();
    captions += number ? "<TD class=\"list_db num\">" : "<TD class=\"list_db\">";
    // Sort links appear only with the page selector, outside check mode, and on sortable columns.
    const bool sorting = settings_.page_select && !settings_.check_mode && IsSortable(row);
    if (sorting) {
      // A click on the column already sorted ascending asks for "-1"; any other click asks for
      // "1". NAME sorted "1" links to "-1", and every other column links to "1".
      const bool ascending_now = dict.NameA() == sort_column_ && sort_order_ != "-1";
      // The physical name was checked by IsSortable, so it needs no escaping in the link.
      captions += "<A href=\"" + FirstPageUrl() + "&sv_fldsort=" + dict.NameA() +
                  "&sv_order=" + (ascending_now ? "-1" : "1") + "\" class=\"lt\">";
    }
    rc = WriteCaption(row, settings_.check_mode ? "<FONT class=\"n\">" : "",
                      settings_.check_mode ? "</FONT>" : "", false, &captions);
    if (rc != 0) return rc;
    if (sorting) {
      captions += "</A>";
      SortMark(row, &captions);
    }
    captions += "</TD>\n";
  }
  rc = Emit(captions);
  if (rc != 0) return rc;
  return OutputUpTo(renderer, "<!--title_e-->", "<!--title_e-->");
}

const char* QVOWnList::RowKey(int data_row) const {
  const char* key = nullptr;
  // Any row whose "ID" lookup does not return 1, or returns a null value, gets "", which RowLink
  // rejects.
  if (page_ == nullptr || page_->GetValueByName(data_row, "ID", &key) != 1 || key == nullptr) {
    return "";
  }
  return key;
}

bool QVOWnList::IsChecked(const char* key) const {
  // Boxes start unticked except right after a move, so the rows just moved stay ticked for the
  // next move.
  if (!moved_) return false;
  std::vector<const char*> chosen;
  Store()->GetAll(settings_.key_selector.c_str(), &chosen);
  for (const char* value : chosen) {
    if (value != nullptr && strcmp(value, key) == 0) return true;
  }
  return false;
}

int QVOWnList::WriteCheckCell(const char* key, std::string* out) {
  QVOWnHtml html(out);
  // Every row also carries a hidden "ds_hID" with its key. This is the set that the "2" delete
  // area and SaveChecks act on: all rows of the shown page, ticked or not.
  html.Raw("<TD class=\"")
      .Raw(row_class_)
      .Raw("\" valign=\"middle\" align=\"center\" width=\"1%\"><INPUT type=\"checkbox\" name=\"")
      .Text(settings_.key_selector)
      .Raw("\" value=\"")
      .Text(key)
      .Raw(IsChecked(key) ? "\" checked>\n" : "\">\n")
      .Raw("<INPUT type=\"hidden\" name=\"ds_hID\" value=\"")
      .Text(key)
      .Raw("\"></TD>");
  // Any non-zero builder status is reported as no memory.
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

int QVOWnList::RowLink(int data_row, std::string* out) {
  const char* key = RowKey(data_row);
  // A row without a key stops the rows, so WriteRows emits nothing.
  if (key[0] == '\0') {
    QVO_LOG_LINE("[%s:%d] row=[%d] no key", data_row);
    return kWnErrEmptyKey;
  }
  return WriteCheckCell(key, out);
}

bool QVOWnList::IsLinkColumn(int row) const { return row == link_row_; }

int QVOWnList::WriteCell(int data_row, int row, std::string* out) {
  const CdColumn& column = Dictionary()[row].column;
  // Thumbnails are only written when the column shows them and the cell's value reads as a number
  // of at least 1; any other value goes through the normal list-mode field.
  if (QVOWnShowsThumbnails(column) && atoi(GetValue(data_row, row)) >= 1) {
    return QVOWnWriteThumbnails(App()->GetConnection(), TableId(), RowKey(data_row), column, out);
  }
  QVOWnFieldForm form;
  form.mode = kWnModeList;
  form.presentation = "1";
  return WriteField(row, GetValue(data_row, row), form, out);
}

int QVOWnList::WriteMoveButtons(int data_row, int last_row, std::string* out) {
  constexpr int kRunLength = 15;
  // Buttons start the first row of each run of 15 shown rows: with first row 100 these are rows
  // 101, 116 and 131. The offset is never negative because WriteRows starts at first_row_ + 1.
  if (!settings_.check_mode || (data_row - first_row_ - 1) % kRunLength != 0) return 0;
  // The cell spans the rest of the run: at row 116 with last row 120 it spans 5 rows.
  const int span = std::min(kRunLength, last_row - data_row + 1);
  struct Button {
    const char* name;
    const char* image;
    const char* text;
    int above;  // shown when the hits exceed this
  };
  static constexpr Button kUp[] = {{"s_up_d", "b_up_d.gif", "comup_d", 5},
                                   {"s_up", "b_up.gif", "comup", 1}};
  static constexpr Button kDown[] = {{"s_down", "b_down.gif", "comdown", 1},
                                     {"s_down_d", "b_down_d.gif", "comdown_d", 5}};
  QVOWnHtml html(out);
  html.Raw("<TD width=\"20\" rowspan=\"").Number(span).Raw("\" class=\"n\">");
  auto button = [&](const Button& b) {
    // The 5-step buttons appear only above 5 hits and the 1-step ones above 1 hit.
    if (hits_ <= b.above) return;
    html.Raw("<INPUT type=\"image\" name=\"")
        .Raw(b.name)
        .Raw("\" alt=\"")
        .Text(GetText(b.text))
        .Raw("\" src=\"/qvoimg/common/")
        .Raw(b.image)
        .Raw("\" width=\"18\" height=\"18\" border=\"0\">");
  };
  for (const Button& b : kUp) button(b);
  html.Raw("<BR><BR><BR>");
  for (const Button& b : kDown) button(b);
  html.Raw("</TD>");
  return html.status() == 0 ? 0 : kWnErrNoMemory;
}

int QVOWnList::WriteRows(DovNUTemplateToOutput* /*renderer*/) {
  const int last = LastRow();
  const std::vector<QVOWnDictColumn>& dictionary = Dictionary();
  std::string rows;
  // Data rows are 1-based, so the page shows rows first_row_ + 1 to LastRow(), and even rows get
  // the "l" class.
  for (int data_row = first_row_ + 1; data_row <= last; ++data_row) {
    rows += data_row % 2 == 0 ? "<TR class=\"l\">" : "<TR>";
    int rc = WriteMoveButtons(data_row, last, &rows);
    if (rc == 0) rc = RowLink(data_row, &rows);
    for (size_t index = 0; rc == 0 && index < dictionary.size(); ++index) {
      const int row = static_cast<int>(index);
      if (!IsShown(row)) continue;
      const bool number = dictionary[index].type != nullptr && dictionary[index].type->IsNumber();
      rows += "<TD class=\"";
      rows += row_class_;
      rows += number ? " num\">" : "\">";
      const bool link = IsLinkColumn(row);
      // The link column's cell opens the entry page with this row's key in the selection field.
      if (link) {
        QVOWnHtml html(&rows);
        html.Raw("<A href=\"")
            .Text(EntryUrl() + "&" + settings_.selection_field + "=" + RowKey(data_row))
            .Raw("\">");
        rc = html.status() == 0 ? 0 : kWnErrNoMemory;
      }
      if (rc == 0) rc = WriteCell(data_row, row, &rows);
      if (link) rows += "</A>";
      rows += "</TD>\n";
    }
    // On any failure the whole page of rows is dropped without being emitted.
    if (rc != 0) return rc;
    rows += "</TR>\n";
  }
  return Emit(rows);
}

int QVOWnList::ChosenKeys(const char* selector, std::vector<std::string>* keys) const {
  // Keys go into SQL: anything that is not an id is refused before a row is touched.
  std::vector<const char*> ids;
  const int rc = StoreIds(selector, &ids);
  // Keys are copied even when StoreIds fails; callers check the status before using them.
  keys->assign(ids.begin(), ids.end());
  return rc;
}

int QVOWnList::Command(std::string* query) {
  const char* button = PressedButton();
  // Without a pressed button the result is 1 and the query is left untouched.
  if (button == nullptr) return 1;
  int rc = CheckAccess(false);
  if (rc == 0) rc = OpenForCommand();
  if (rc != 0) return rc;
  // "&menureload=on" or "". After a delete its leading "&" is dropped, giving "menureload=on",
  // because it then forms the whole query.
  const std::string reload = MenuReload() ? "&menureload=on" : "";
  if (NUStartsWith(button, "s_new")) {
    *query = NewQuery();
    return 0;
  }
  if (NUStartsWith(button, "s_del")) {
    const std::string area = StoreText("sv_selarea");
    // Area "3" deletes every row the condition matches, "2" every row of the shown page through
    // the hidden "ds_hID" keys, and any other value only the ticked boxes.
    if (area == "3") {
      rc = DeleteAll();
    } else {
      rc = DeleteChosen(area == "2" ? "ds_hID" : settings_.key_selector.c_str());
    }
    if (rc == 0) {
      *query = reload.empty() ? "" : reload.substr(1);
      return 1;
    }
    // Negative statuses are errors. Positive ones ask for a confirmation and first let AfterDelete
    // replace them, and a plain confirmation for the whole page becomes kWnConfirmDeleteChosen.
    if (rc < 0) return rc;
    const int confirm = AfterDelete();
    if (confirm != 0) return confirm;
    return rc == kWnConfirmDelete && area == "2" ? kWnConfirmDeleteChosen : rc;
  }
  struct Move {
    const char* button;
    int delta;
  };
  // Up buttons move by a positive delta. Each "_d" entry must come before its shorter name, since
  // a prefix test for "s_up" would also match "s_up_d".
  static constexpr Move kMoves[] = {{"s_up_d", 5}, {"s_down_d", -5}, {"s_up", 1}, {"s_down", -1}};
  for (const Move& move : kMoves) {
    if (!NUStartsWith(button, move.button)) continue;
    rc = MoveRows(move.delta);
    if (rc != 0) return rc;
    *query = "ud=1" + reload;
    return 1;
  }
  if (NUStartsWith(button, "s_ok")) {
    rc = SaveChecks();
    if (rc != 0) return rc;
    *query = "pg=" + settings_.back_page + reload;
    return 0;
  }
  if (NUStartsWith(button, "s_back")) {
    *query = "pg=" + settings_.back_page;
    return 0;
  }
  return 1;
}

int QVOWnList::DeleteChosen(const char* selector) {
  std::vector<std::string> keys;
  int rc = ChosenKeys(selector, &keys);
  if (rc != 0) return rc;
  // Nothing chosen is not an error; it only turns the menu reload off.
  if (keys.empty()) {
    SetMenuReload(false);
    return 0;
  }
  // A status set through SetDeleteResult replaces the usual confirmation request.
  if (!Confirmed()) return delete_result_ != 0 ? delete_result_ : kWnConfirmDelete;
  for (const std::string& key : keys) {
    rc = DeleteRow(key.c_str());
    // The first failing row stops the loop, and the remaining keys are not tried.
    if (rc != 0) return rc;
  }
  return 0;
}

int QVOWnList::DeleteAll() {
  if (!Confirmed()) return kWnConfirmDeleteAll;
  CdDBConnection* connection = App()->GetConnection();
  // The delete uses the list's own condition, the one that AfterOpen can fill.
  const int rc = page_->Delete(connection, query_.condition.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, TableId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowDelete;
  }
  return 0;
}

int QVOWnList::DeleteRow(const char* key) {
  CdDBConnection* connection = App()->GetConnection();
  // Rows are matched by their "ID" column, the same key that RowKey reads.
  const int rc = DataRecord()->RemoveRecord(connection, "ID", key);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s:%s] db=[%d:%s]", rc, "ID", key,
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowDelete;
  }
  return 0;
}

int QVOWnList::MoveRows(int delta) {
  std::vector<std::string> keys;
  int rc = ChosenKeys(settings_.key_selector.c_str(), &keys);
  if (rc != 0) return rc;
  if (keys.empty()) {
    SetMenuReload(false);
    return 0;
  }
  CdDBConnection* connection = App()->GetConnection();
  // The full record is read with "SEQNO" before MoveRecords shifts the chosen keys by delta.
  rc = DataRecord()->SelectAll(connection, "SEQNO");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, ViewId().c_str(),
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrSelectRows;
  }
  rc = DataRecord()->MoveRecords(connection, "ID", keys, delta);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrMoveRows;
  }
  return 0;
}

// Returns 0 so that the delete status stands; a subclass can return its own status instead.
int QVOWnList::AfterDelete() { return 0; }

int QVOWnList::SaveChecks() {
  std::vector<std::string> keys;
  // Every row of the shown page is saved, not only the ticked ones.
  int rc = ChosenKeys("ds_hID", &keys);
  if (rc != 0) return rc;
  CdDBConnection* connection = App()->GetConnection();
  for (const std::string& key : keys) {
    // The row's "ds_" fields for this key are loaded into the data record, and the record is then
    // updated by its "ID".
    rc = FillRecord("ds_", key.c_str(), key.c_str(), nullptr);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return rc;
    }
    rc = DataRecord()->ModifyRecord(connection, "ID", key.c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s:%s] db=[%d:%s]", rc, "ID", key.c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      return kWnErrRowSave;
    }
  }
  return 0;
}
