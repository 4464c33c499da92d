#ifndef QVO_QVOWN_QVOWNDETAIL_H_
#define QVO_QVOWN_QVOWNDETAIL_H_

#include <string>

#include "qvown/QVOWnDynamic.h"

// One row of a user table as a two-column form: per dictionary column a caption cell (with
// the must or unique mark) and a field cell. The template holds the form's rows between
// "<!--input_s-->" and "<!--input_e-->".
class QVOWnDetail : public QVOWnDynamic {
 public:
  QVOWnDetail(QVOAppCgi* app, const char* view_id, const char* template_name, const char* table_id,
              const char* store_page, const char* key_column);
  ~QVOWnDetail() override;

  // An "s_" parameter or a non-empty "h_chg" makes a command run, else the page. -20010
  // without application.
  [[nodiscard]] int Run() override;
  // The button of a column field ("s_" + the field): a user column opens the user selection
  // of the page, other columns SelectColumnButton. 1 (the page again) for anything else.
  [[nodiscard]] int Command(std::string* query) override;

  // Sets "guidance_must_s/_e", "guidance_uniq_s/_e" and "guidance_none_s/_e", so that the
  // template's notes on must and unique columns are shown only when such columns are there.
  [[nodiscard]] virtual int SetGuidance(DovNUTemplateToOutput* renderer, int from_column_id);
  // The template up to "<!--input_s-->", the field rows of the columns from from_column_id
  // on, then the next piece starts after "<!--input_e-->". 0 without such columns (nothing
  // written), 1 written, -20023 when a piece cannot be written.
  [[nodiscard]] virtual int WriteInputBlock(DovNUTemplateToOutput* renderer, const char* mode,
                                            int from_column_id);
  // The table rows of the shown columns whose COLUMN_ID lies from `from` to `to` (no upper
  // bound below 1). The marks are left out in mode "search".
  [[nodiscard]] virtual int WriteFieldRows(const char* mode, int from, int to, std::string* out);
  // True when the dictionary row has a field on this screen.
  virtual bool FieldState(int row) const;
  // The value a field shows: *value null for a new row's default.
  [[nodiscard]] virtual int FieldValue(int row, std::string* value, bool* has_value);
  [[nodiscard]] virtual int WriteFieldCell(int row, const char* value, const char* mode,
                                           std::string* out);
  // What follows a field: the user's name after a user column.
  [[nodiscard]] virtual int AfterField(int row, const char* value, std::string* out);
  // The name of the user `user_id`: -20031 when there is no such user, -20018 when the users
  // cannot be read.
  [[nodiscard]] virtual int UserName(const char* user_id, std::string* name);
  // The page that a column's own button opens; 1 (the page again) here.
  [[nodiscard]] virtual int SelectColumnButton(const QVOWnDictColumn& dict,
                                               const std::string& field, std::string* query);

 protected:
  // The first value of the data record's first row in the dictionary row's column; "" for a
  // new row.
  const char* RowValue(int row) const;
  // True when a row of the record is shown (an existing row).
  bool HasRow() const;
};

#endif  // QVO_QVOWN_QVOWNDETAIL_H_
