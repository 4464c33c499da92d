#ifndef QVO_QVOCDB_QVOWNCDBCOLUMNSET_H_
#define QVO_QVOCDB_QVOWNCDBCOLUMNSET_H_

#include "qvown/QVOWnColumnSet.h"

// The administrators' page "cdbcolset": the column setting screen of a column "sv_cid" of the
// table "sv_tid" whose definition "cdbtblset" is editing, returning there.
class QVOWnCDBColumnSet : public QVOWnColumnSet {
 public:
  explicit QVOWnCDBColumnSet(QVOAppCgi* app);
  ~QVOWnCDBColumnSet() override;

  // -20010 without application or connection, -20025 for a user who is not an
  // administrator; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The page's store (-20002 when it cannot be opened) and the table "sv_tid": -20013 when
  // it is missing, -1108 when longer than 12 characters, -1109 when not letters and digits;
  // then the column being edited (QVOWnColumnSet::Prepare).
  [[nodiscard]] int Prepare() override;
};

#endif  // QVO_QVOCDB_QVOWNCDBCOLUMNSET_H_
