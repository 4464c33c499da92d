#ifndef QVO_QVOWN_QVOWNLIST_H_
#define QVO_QVOWN_QVOWNLIST_H_

#include <string>
#include <vector>

#include "cddb/CdSysDBDataPage.h"
#include "qvown/QVOWnDynamic.h"

// The settings a list screen is built with; empty texts take the screen's defaults.
struct QVOWnListSettings {
  std::string view_id;
  std::string template_name;
  std::string table_id;
  std::string store_page;
  std::string entry_page;        // the page a row link opens
  std::string link_column;       // the column whose cell links to the entry page (none: empty)
  std::string page_size_record;  // a system table id holding the rows per page
  std::string page_size_column;  // its column
  std::string default_sort = "ID";
  std::string default_order = "1";        // "-1" descending
  std::string selection_field = "sv_ID";  // the row key parameter of the entry page
  std::string key_selector = "ds_ID";     // the check boxes of the rows
  std::string row_field = "sv_row";       // the first row of the page
  std::string back_page;
  bool check_mode = false;  // move buttons and unsorted captions
  bool page_select = true;  // the page selector and sorting captions
};

// A list screen: the rows of a table, one page at a time, with a caption row that sorts, a
// page selector, check boxes per row, row links to the entry page, and the commands new,
// delete (with a confirmation), move, OK and back.
//
// Pages are read through CdSysDBDataPage: the hit count and the sort keys of the page last
// shown are kept in the page's mark (QVOPageMark), so that the next, previous and same pages
// are sought from them instead of counting and skipping rows.
class QVOWnList : public QVOWnDynamic {
 public:
  QVOWnList(QVOAppCgi* app, const QVOWnListSettings& settings);
  ~QVOWnList() override;

  // The first "s_" parameter, a non-empty "h_chg" or "h_chgcmb" makes a command run, else
  // the page.
  [[nodiscard]] int Run() override;
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // WriteList with rows, SkipList without, then the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // The page selector, the caption row and the rows.
  [[nodiscard]] virtual int WriteList(DovNUTemplateToOutput* renderer);
  // The page selector, and the stretch between "<!--list_s-->" and "<!--list_e-->" left out.
  [[nodiscard]] virtual int SkipList(DovNUTemplateToOutput* renderer);
  [[nodiscard]] int Command(std::string* query) override;
  // Reads the first row of the page from the store ("ud" marks a move).
  [[nodiscard]] int OpenMore() override;
  // Finds the key and link columns (-20014 when missing) and counts the shown columns.
  [[nodiscard]] int MapColumns() override;
  [[nodiscard]] int ColumnHook(int row) override;
  // Counts the hits and reads the page.
  [[nodiscard]] int SelectRows() override;

  // The sort column and order from "sv_fldsort" / "sv_order" when they name a sortable list
  // column and "1" / "-1", else the defaults.
  virtual void ReadSort();
  virtual void BuildOrder();
  // The first row of the last page when row lies beyond the hits.
  virtual int ClampFirstRow(int row) const;
  [[nodiscard]] virtual int SetPagingValues(DovNUTemplateToOutput* renderer);
  [[nodiscard]] virtual int WritePageSelector(DovNUTemplateToOutput* renderer);
  [[nodiscard]] virtual int WriteTitle(DovNUTemplateToOutput* renderer);
  [[nodiscard]] virtual int WriteRows(DovNUTemplateToOutput* renderer);
  // One cell value in mode "list" (a display, or an input for a column editable in the list).
  [[nodiscard]] virtual int WriteCell(int data_row, int row, std::string* out);
  virtual bool IsLinkColumn(int row) const;
  // The row's link cells: the check cell, then the opening of the row link.
  [[nodiscard]] virtual int RowLink(int data_row, std::string* out);
  [[nodiscard]] virtual int WriteCheckCell(const char* key, std::string* out);
  virtual bool IsChecked(const char* key) const;
  [[nodiscard]] virtual int WriteCheckBlock(DovNUTemplateToOutput* renderer);
  [[nodiscard]] virtual int WriteTitleRow(DovNUTemplateToOutput* renderer);
  int LastRow() const;
  // The rows per page of the page-size record, 100 without one or for a value that is not a
  // whole number above 0.
  virtual int RowsPerPage();
  [[nodiscard]] virtual int WriteMoveButtons(int data_row, int last_row, std::string* out);
  std::string FirstPageUrl() const;
  std::string EntryUrl() const;
  // The sort mark image after the caption of the sorted column.
  virtual void SortMark(int row, std::string* out) const;
  std::string NewQuery() const;
  // Deletes the rows whose keys the selector holds; a positive status asks for the
  // confirmation first.
  [[nodiscard]] virtual int DeleteChosen(const char* selector);
  [[nodiscard]] virtual int DeleteAll();
  [[nodiscard]] virtual int DeleteRow(const char* key);
  [[nodiscard]] virtual int MoveRows(int delta);
  [[nodiscard]] virtual int AfterDelete();
  [[nodiscard]] virtual int SaveChecks();
  // The key of the row before (next false) or after the row `key` in the list's order and
  // condition; empty when it is the first / last row or not in the list. -20040 (logged).
  [[nodiscard]] int NeighbourRow(const char* key, bool next, std::string* neighbour);

 protected:
  const QVOWnListSettings& Settings() const { return settings_; }
  CdSysDBDataPage* Page() const { return page_; }
  // The page's query: table, list columns, condition, sort.
  CdDataPageQuery& Query() { return query_; }
  int FirstRow() const { return first_row_; }
  int Hits() const { return hits_; }
  int PageSize() const { return page_size_; }
  int ShownColumns() const { return shown_columns_; }
  const char* RowClass() const { return row_class_; }
  void SetDeleteResult(int result) { delete_result_ = result; }
  const std::string& SortColumn() const { return sort_column_; }
  const std::string& SortOrder() const { return sort_order_; }
  // The key of a data row ("" when it has none).
  const char* RowKey(int data_row) const;
  // The dictionary, the condition and the page reader for a command run, which shows no
  // rows; nothing when they are open.
  [[nodiscard]] int OpenForCommand();

 private:
  // Creates the page reader as the data record.
  int CreatePage();
  // True when the dictionary row can be sorted by (a data column of a type with SQL).
  bool IsSortable(int row) const;
  // The keys the selector holds in the store.
  int ChosenKeys(const char* selector, std::vector<std::string>* keys) const;
  // The page whose mark the list keeps: that of its store.
  const char* MarkPage() const;

  QVOWnListSettings settings_;
  CdSysDBDataPage* page_ = nullptr;
  CdDataPageQuery query_;
  bool moved_ = false;
  int first_row_ = 0;
  int page_size_ = 100;
  int hits_ = 0;
  int shown_columns_ = 0;
  int link_row_ = -1;
  std::string sort_column_;
  std::string sort_order_;
  const char* row_class_ = "list_d";
  int delete_result_ = 0;
};

#endif  // QVO_QVOWN_QVOWNLIST_H_
