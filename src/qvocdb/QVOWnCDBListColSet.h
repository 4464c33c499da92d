#ifndef QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_
#define QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_

#include <string>
#include <vector>

#include "qvocdb/QVOWnCDBColumnOrder.h"

// The list column setting of one user table ("ds_tid"): which columns its data list shows, in
// which order, and which of them are inputs in the list. On "cdbhlistcolsettmp" a user who may
// read the table chooses them for this session (the data list reads the session's file
// "cdbdatalistdispcol" + table id); on "cdbhlistcolset" an administrator sets the table's
// default, the listed columns of its base view. The choice is edited in the session's working
// list "cdblistcolparam.tmp" and only written on OK; without "sv_bpg" OK and back return to
// the data list.
class QVOWnCDBListColSet : public QVOWnCDBColumnOrder {
 public:
  explicit QVOWnCDBListColSet(QVOAppCgi* app);
  ~QVOWnCDBListColSet() override;

  // Toggles the chosen listed columns between listed ("1") and editable in the list ("2").
  // -24010 (the column's NAME as the message's column name) when one of them cannot be edited
  // in a list; nothing changes then.
  [[nodiscard]] int ToggleEditable();

 protected:
  // Administrators only on "cdbhlistcolset".
  bool ForAdministratorsOnly() const override;
  // -20018 when the access cannot be read, -20025 without the read right.
  [[nodiscard]] int CheckTableAccess() override;
  // The session's choice (on "cdbhlistcolsettmp", when there is one) or else the base view
  // (-10021 when its columns cannot be read, -24002 without a base view).
  [[nodiscard]] int LoadInitialList(std::vector<Entry>* entries) const override;
  // The session's choice of the table, or on "cdbhlistcolset" the base view (-20018 when the
  // view cannot be read, -24002 without one, -20019 when its columns cannot be written).
  // -20033 when a file cannot be written.
  [[nodiscard]] int SaveWorkList() override;
  // Every column but the system ones (negative ids).
  bool Offers(const TableColumn& column) const override;
  // The NAME, with the mark "cdbinput" for a listed column that is an input in the list.
  std::string ShownName(const TableColumn& column, const Entry* entry) const override;
  // "s_chgsts" toggles the chosen columns' input in the list.
  [[nodiscard]] int OtherCommand(const char* button, std::vector<std::string>* chosen) override;

 private:
  bool IsDefaultPage() const;
};

#endif  // QVO_QVOCDB_QVOWNCDBLISTCOLSET_H_
