#ifndef QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_
#define QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cddb/CdColumnType.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The list column setting of one user table ("ds_tid"): which columns its data list shows, in
// which order, and which of them are inputs in the list. On "cdbhlistcolsettmp" a user who may
// read the table chooses them for this session (the data list reads the session's file
// "cdbdatalistdispcol" + table id); on "cdbhlistcolset" an administrator sets the table's
// default, the listed columns of its base view. The choice is edited in the session's working
// list "cdblistcolparam.tmp" and only written on OK.
class QVOWnCDBListColSet : public QVOWn {
 public:
  explicit QVOWnCDBListColSet(QVOAppCgi* app);
  ~QVOWnCDBListColSet() override;

  // -24001 without a database connection; -20025 (logged) on "cdbhlistcolset" for anyone but
  // an administrator; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The store (-20017), "sv_bpg" (-20013 unless letters and digits), the table: -20017
  // without "ds_tid", -1108 / -1109 for an id that is too long / not safe, -20018 when the
  // access, the table or its columns cannot be read or it is not a user table, -20025 without
  // the read right, -24004 for a stopped table. Then the working list: with "init" filled
  // from the session's choice (on "cdbhlistcolsettmp", when there is one) or else from the
  // base view (-10021 when its columns cannot be read, -24002 without a base view), else read
  // back; -20034 when a file cannot be read, -20033 when it cannot be written.
  [[nodiscard]] int Prepare() override;
  // "ds_tid", "sv_bpg" and "tblname".
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The offered columns ("optid" block) and the working list ("selid" block); -20023 when the
  // template cannot be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_seladd", "s_seldel", "s_up.x", "s_down.x" and "s_chgsts" change the working list and
  // show the page again; "s_ok" writes it and "s_back" does not, both then go to the list page.
  // A chosen id that is not a whole number naming a column of the table: -1109 and nothing
  // changes. -20033 when the working list cannot be written.
  [[nodiscard]] int Command(std::string* query) override;

  // Toggles the chosen listed columns between listed ("1") and editable in the list ("2").
  // -24010 (the column's NAME as the message's column name) when one of them cannot be edited
  // in a list; nothing changes then.
  [[nodiscard]] int ToggleEditable();
  // Writes the working list where OK puts it: the session's choice of the table, or on
  // "cdbhlistcolset" the base view (-20018 when the view cannot be read, -24002 without one,
  // -20019 when its columns cannot be written). -20033 when a file cannot be written.
  [[nodiscard]] int SaveListColumns();

 private:
  // A column of the table as the page offers it.
  struct TableColumn {
    std::string id;
    std::string name;
    const CdColumnType* type = nullptr;
  };
  // A working list entry: COLUMN_ID and COLVIEW ("1" listed, "2" editable in the list).
  using Entry = std::pair<std::string, std::string>;

  bool IsDefaultPage() const;
  int ReadTableColumns();
  const TableColumn* FindColumn(const std::string& column_id) const;
  // The working list's index of a column, or -1.
  int ListIndex(const std::string& column_id) const;
  // Fills the working list from the session's choice or the base view.
  int InitWorkList();
  // The base view's id: -20018 when it cannot be read, -24002 without one.
  int FindBaseView(std::string* view_id) const;
  int LoadBaseViewList(std::vector<Entry>* entries) const;
  // Reads a list file into *entries (the columns of the table only); -16 for a missing file.
  int ReadListFile(const std::string& name, std::vector<Entry>* entries) const;
  // Writes the working list back; -20033 on failure.
  int StoreWorkList() const;
  // Writes the entries as a list file of the session; -20033 on failure.
  int WriteListFile(const std::string& name, const std::vector<Entry>& entries) const;
  // The request's chosen ids of a field, each checked to name a column of the table with a
  // COLUMN_ID of 0 or more (-1109, logged).
  int ChosenIds(const char* field, std::vector<std::string>* ids) const;
  // Moves each chosen listed column one place towards the front (step -1) or the end (+1).
  void MoveChosen(const std::vector<std::string>& chosen, int step);
  int WriteOption(DovNUTemplateToOutput* renderer, const char* block, const std::string& id,
                  const std::string& name, bool selected);

  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  std::string table_name_;
  std::string back_page_;
  std::vector<TableColumn> columns_;
  std::vector<Entry> work_list_;
};

#endif  // QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_
