#ifndef QVO_QVOWN_QVOWNINDEXNUM_H_
#define QVO_QVOWN_QVOWNINDEXNUM_H_

#include <string>
#include <utility>
#include <vector>

#include "qvown/QVOWnDynamic.h"

// What an export or import page tells the column selection.
struct QVOWnIndexNumSettings {
  std::string template_name;
  // The page's parameter store; followed by "selcol" it names the session's selection file.
  std::string store_name = "cdbimpexpcol";
  // The request field of the chosen selected columns (remove, up, down).
  std::string selected_field = "ds_cdbselid";
  // The page "s_back" and "s_ok" return to when the store holds no "sv_bpg".
  std::string back_page = "cdbdatalist";
  // "s_ok" refuses a selection that held a column dropped since (-20119): an import's fields
  // would each land in the wrong column.
  bool refuse_dropped_columns = false;
};

// Returned by RunSelection when the run wrote the whole response itself (a download): the
// command then ends without a redirect.
constexpr int kWnIndexNumWritten = 2;

// The column selection of the export and import of a user table ("ds_tid"): an ordered list
// of column ids kept for the session, started with "init" from the table's import view (its
// view columns with COLVIEW "1", in order). The template lists the selected columns in the
// "selid_s" ... "selid_e" block and the others in "id_s" ... "id_e", each with "opt_id" and
// "opt_nm" (a must column's name followed by "commsgmust", a unique one's by "commsguniqe").
// REGIST_DATE, UPDATE_DATE, SEQNO and attachment columns are never offered.
//
// Buttons: "s_up" / "s_down" move the chosen selected columns by one place, "s_seladd" adds
// the columns of "colid", "s_seldel" removes the chosen ones (all show the page again),
// "s_back" returns to the back page, "s_ok" runs RunSelection (or, with
// refuse_dropped_columns, answers -20119 and keeps the selection without the dropped columns
// when one was dropped since it was made). A chosen id that is not an
// offered column of the table: -1109 and nothing changes; -20033 when the selection cannot
// be written.
class QVOWnIndexNum : public QVOWnDynamic {
 public:
  QVOWnIndexNum(QVOAppCgi* app, QVOWnIndexNumSettings settings);
  ~QVOWnIndexNum() override;

  // The store (-20017), "sv_bpg" (-20013 unless letters and digits), "ds_tid" (-20017 when
  // missing, -1108 / -1109 when too long / not safe), CheckTable, the table's columns (-20018)
  // and the selection: filled from the import view with "init" or for another table (-20018
  // when the view cannot be read), else read back (-20034).
  [[nodiscard]] int Prepare() override;
  // Nothing: the page shows columns, no rows.
  [[nodiscard]] int OpenData() override;
  // "ds_tid", "sv_bpg" and "tblname".
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The "id" and "selid" blocks, then the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  [[nodiscard]] int Command(std::string* query) override;
  // A run that wrote its own response (kWnIndexNumWritten) ends as a success.
  [[nodiscard]] int DoCommand() override;

 protected:
  // The right the page needs on the table, checked on every request: reading here. Sets the
  // table's name for the page (SetTableName). A failure status refuses the request.
  [[nodiscard]] virtual int CheckTable();
  // "s_ok": the export or import. 0 with *query set (BackQuery) to redirect there,
  // kWnIndexNumWritten when the response is written, or a failure status. A successful run
  // calls SaveSelection.
  [[nodiscard]] virtual int RunSelection(std::string* query) = 0;

  // The selected columns, in order; each a row of TableColumns().
  const std::vector<const QVOWnDictColumn*>& SelectedColumns() const { return selected_; }
  // Makes the selection the listed view columns of the table's import view. -20018 (logged).
  [[nodiscard]] int SaveSelection();
  // The redirect query of the back page: "pg=" and the page.
  std::string BackQuery() const { return "pg=" + back_page_; }
  const std::string& BackPage() const { return back_page_; }
  const std::string& TableName() const { return table_name_; }
  void SetTableName(std::string name) { table_name_ = std::move(name); }

 private:
  // True for a column the page may offer.
  static bool IsOffered(const QVOWnDictColumn& dict);
  const QVOWnDictColumn* FindOffered(const std::string& column_id) const;
  bool IsSelected(const std::string& column_id) const;
  std::string SelectionFile() const { return settings_.store_name + "selcol"; }
  // The VIEW_ID of the table's import view into *view_id. -20018 (logged).
  int FindImportView(std::string* view_id) const;
  int InitSelection();
  int ReadSelection();
  // Writes the selection's ids; -20033 (logged) on failure.
  int StoreSelection() const;
  // The request's values of a field, each checked to be an offered column (-1109, logged).
  int ChosenIds(const char* field, std::vector<std::string>* ids) const;
  // Moves each chosen column one place towards the front (step -1) or the end (+1).
  void MoveChosen(const std::vector<std::string>& chosen, int step);
  int WriteOption(DovNUTemplateToOutput* renderer, const char* block, const QVOWnDictColumn& dict,
                  bool selected);

  QVOWnIndexNumSettings settings_;
  std::string back_page_;
  std::string table_name_;
  std::vector<const QVOWnDictColumn*> selected_;
  bool dropped_columns_ = false;  // the stored selection named a column the table lacks
};

#endif  // QVO_QVOWN_QVOWNINDEXNUM_H_
