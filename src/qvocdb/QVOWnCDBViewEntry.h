#ifndef QVO_QVOCDB_QVOWNCDBVIEWENTRY_H_
#define QVO_QVOCDB_QVOWNCDBVIEWENTRY_H_

#include <map>
#include <memory>
#include <string>

#include "cddb/CdSysDBView.h"
#include "cddb/CdSysDBViewWhere.h"
#include "qvown/QVOWnSearch.h"

// Makes or edits one saved search view (kind "3") of a user table ("sv_tid") on the page
// "cdbviewentry": a name ("sv_NOTE") and the search form's fields. A view ("sv_vid", empty
// for a new one) opens with its condition rows in the fields; OK writes the name and the
// condition rows that the data list applies through "sv_vid_whe", after every value has
// passed the condition builder. Everyone who may read the table may use the page; only the
// table's own search views are read, replaced or deleted here.
class QVOWnCDBViewEntry : public QVOWnSearch {
 public:
  explicit QVOWnCDBViewEntry(QVOAppCgi* app);
  ~QVOWnCDBViewEntry() override;

  // -24001 without a database connection; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The table and the view: -20013 without "sv_tid", -1108 / -1109 for a table or view id
  // that is too long / not safe, -20018 when the access kind or the table cannot be read or
  // it is no user table, -20025 without the read right, -24004 for a stopped table.
  [[nodiscard]] int Prepare() override;
  // A first display ("init") of a view fills the fields from its condition rows: -20031 for
  // a view that is not a search view of the table, -20018 when it cannot be read, -20022 for
  // a row that cannot be read. Otherwise the fields keep what the page's store holds.
  [[nodiscard]] int AfterOpen() override;
  // "sv_tid", "sv_vid", "sv_NOTE", "tblname", "ifmod_s"/"ifmod_e" (the delete button of an
  // existing view) and "ifdrop_s"/"ifdrop_e" (the note on conditions whose column is gone).
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // "s_ok" stores the view, "s_del" deletes it, both then reload the index pane and open the
  // view list, as "s_back" does; "s_" + a user column's field opens the user selection.
  [[nodiscard]] int Command(std::string* query) override;

  // Writes the name and the condition rows of the form, replacing the view's old ones. Every
  // value is checked before anything is written: -20036 for one the condition builder
  // refuses (the column's NAME handed to the message). -20001 without accessors, -20013 without
  // table, -24007 for an empty name, -24008 for a name over 255 bytes, -1108 / -1109 for a bad view
  // id, -20031 for a view that is not a search view of the table, -20021 when the old rows cannot
  // be deleted, -20019 when a row cannot be inserted, -20020 when the view row cannot be updated.
  [[nodiscard]] int StoreView();
  // Deletes the view with its conditions and view columns: -20013 without a view id, -1108
  // / -1109 for a bad id, -20031 for a view that is not a search view of the table, -20021
  // when it cannot be deleted.
  [[nodiscard]] int DeleteView();

 protected:
  // On a first display of a view, the value of its condition row; else as the search form.
  [[nodiscard]] int StartValue(int row, const char* prefix, std::string* value) const override;

 private:
  // Reads the view's name and its condition rows into the field values.
  int LoadView();
  // Checks that the view id names a search view of the table; its name into *name.
  int FindOwnView(std::string* name);
  // Sets dropped_ when the view has condition rows whose column is gone.
  int CountLostConditions(int loaded);
  // Writes one checked field's condition rows.
  int AddConditionRows(const QVOWnSearchValue& value);

  std::string view_id_;
  std::string view_name_;
  std::string table_name_;
  std::unique_ptr<CdSysDBView> views_;
  std::unique_ptr<CdSysDBViewWhere> conditions_;
  // The field values of the view's condition rows by field name; set on a first display.
  std::map<std::string, std::string> view_values_;
  bool from_view_ = false;
  bool dropped_ = false;
};

#endif  // QVO_QVOCDB_QVOWNCDBVIEWENTRY_H_
