#ifndef QVO_QVOCDB_QVOWNCDBIMPCOLSET_H_
#define QVO_QVOCDB_QVOWNCDBIMPCOLSET_H_

#include <string>
#include <vector>

#include "qvocdb/QVOWnCDBColumnOrder.h"

// The default columns of a user table's export and import ("ds_tid") and their order: the
// listed columns of the table's import view, set by an administrator. The choice is edited in
// the session's working list "cdbimpcolsel.tmp" and only written on OK; OK and back return to
// "sv_bpg". The system's stamps and order and the attachment columns are never offered: no file
// carries them.
class QVOWnCDBImpColSet : public QVOWnCDBColumnOrder {
 public:
  explicit QVOWnCDBImpColSet(QVOAppCgi* app);
  ~QVOWnCDBImpColSet() override;

 protected:
  bool ForAdministratorsOnly() const override { return true; }
  // The import view's listed columns: -20018 when the view cannot be read, -24002 without
  // one, -10021 when its columns cannot be read.
  [[nodiscard]] int LoadInitialList(std::vector<Entry>* entries) const override;
  // Makes the working list the import view's listed columns (-20018, -24002 as above, -20019
  // when they cannot be written).
  [[nodiscard]] int SaveWorkList() override;
  bool Offers(const TableColumn& column) const override;
  // The NAME, marked when the column must be filled ("commsgmust") or be unique
  // ("commsguniqe"), which an import has to keep.
  std::string ShownName(const TableColumn& column, const Entry* entry) const override;
};

#endif  // QVO_QVOCDB_QVOWNCDBIMPCOLSET_H_
