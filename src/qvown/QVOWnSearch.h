#ifndef QVO_QVOWN_QVOWNSEARCH_H_
#define QVO_QVOWN_QVOWNSEARCH_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nu/NUNVList.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWnDetail.h"

// The search form of a user table: a field per user column in mode "search"; numbers, dates
// and date-and-times as a start field "sv_s" + NAME_A and an end field "sv_e" + NAME_A with
// the text "comdatekara" between them. Passwords have no field.
//
// The form's own store (the page's) keeps what was typed while a selection pop-up is open.
// OK checks every value with the search list's condition builder first; only when all pass
// does the search store (which the result list reads) get the table's values, and nothing
// else, before the browser is sent to the result page with "init=1". The form starts from the
// search store when it holds a search of the same table.
// The checked value of one field of the form: a dictionary row and its value (a range: its
// start and end).
struct QVOWnSearchValue {
  int row = 0;
  std::string from;
  std::string to;
};

class QVOWnSearch : public QVOWnDetail {
 public:
  // result_page: the page name of the result list, with its query; search_store: the store the
  // result list reads. A subclass may set the table and the result page in Prepare.
  QVOWnSearch(QVOAppCgi* app, const char* template_name, const char* result_page,
              const char* table_id, const char* search_store);
  ~QVOWnSearch() override;

  // The guidance over the form's columns, then the base values.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The form's rows in mode "search", then the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok" stores the search (Save); other buttons as QVOWnDetail (the user selection).
  [[nodiscard]] int Command(std::string* query) override;
  // The form needs no right beyond what CheckAccess asks.
  void RequireAllAccess(bool all) override;
  // No rows: only the table's dictionary is read.
  [[nodiscard]] int OpenView() override;
  [[nodiscard]] int MapColumns() override;
  [[nodiscard]] int SelectRows() override;
  // Opens the values the form starts from.
  [[nodiscard]] int AfterOpen() override;
  // Every searchable column has a field; passwords have none.
  bool FieldState(int row) const override;
  // The start value (of a range) or the value the form starts from.
  [[nodiscard]] int FieldValue(int row, std::string* value, bool* has_value) override;
  // The field of a column, the start field of a range.
  [[nodiscard]] int WriteFieldCell(int row, const char* value, const char* mode,
                                   std::string* out) override;
  // A range's "comdatekara" and end field; the user's name after a user column.
  [[nodiscard]] int AfterField(int row, const char* value, std::string* out) override;

  // Checks the values of the form and stores them in the search store; the query to the
  // result page in *query. -20036 for a value the condition builder refuses: nothing is
  // stored, the builder's status is kept as the last database error (the message shown) and
  // the column's NAME is handed to the message. -20017 when the search store cannot be
  // written.
  [[nodiscard]] virtual int Save(std::string* query);

 protected:
  // The form starts from the search store: a first display, or the form's store holds the
  // values of another table.
  void StartFromSearchStore() { from_search_store_ = true; }
  void SetResultPage(std::string page) { result_page_ = std::move(page); }
  // The name under which the stores keep the table their values belong to.
  static const char* TableField();
  // True for the columns of the form that compare a range.
  bool IsRange(int row) const;
  // The value of a field as the form starts (prefix "sv_", "sv_s" or "sv_e"): "" without a
  // source.
  [[nodiscard]] virtual int StartValue(int row, const char* prefix, std::string* value) const;
  // Reads every field of the form from the page's store and checks it with the condition
  // builder; the fields with a value go to *values. With `kept`, the posted pieces are added
  // to it. -20036 for a refused value (the builder's status kept as the last database error,
  // the column's NAME handed to the message); nothing is read after it.
  [[nodiscard]] int ReadCheckedValues(NUNVList* kept, std::vector<QVOWnSearchValue>* values);

 private:
  // Reads one field of a column from `store` (prefix "sv_", "sv_s" or "sv_e"); with `copy`,
  // the posted pieces it was read from are added to it.
  int ReadSearchField(const NUParamMgr& store, const QVOWnDictColumn& dict, const char* prefix,
                      NUNVList* copy, std::string* value) const;

  std::string result_page_;
  std::string search_store_;
  bool from_search_store_ = false;
  std::unique_ptr<QVOioParamMgr> search_values_;
  const NUParamMgr* start_values_ = nullptr;
};

#endif  // QVO_QVOWN_QVOWNSEARCH_H_
