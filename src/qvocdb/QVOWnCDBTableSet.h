#ifndef QVO_QVOCDB_QVOWNCDBTABLESET_H_
#define QVO_QVOCDB_QVOWNCDBTABLESET_H_

#include "qvown/QVOWnTableSet.h"

// The administrators' page "cdbtblset": the table setting screen of the table "sv_tid",
// returning to "cdbtbllist" and opening "cdbcolset" for a column.
class QVOWnCDBTableSet : public QVOWnTableSet {
 public:
  explicit QVOWnCDBTableSet(QVOAppCgi* app);
  ~QVOWnCDBTableSet() override;

  // -20010 without application or connection, -20025 for a user who is not an
  // administrator; a command when a parameter begins with "s_", else the page.
  [[nodiscard]] int Run() override;
  // The page's store (-20002 when it cannot be opened) and the table "sv_tid": -20013 when
  // it is missing, -1108 when longer than 12 characters, -1109 when not letters and digits;
  // then the definition being edited (QVOWnTableSet::Prepare).
  [[nodiscard]] int Prepare() override;
};

#endif  // QVO_QVOCDB_QVOWNCDBTABLESET_H_
