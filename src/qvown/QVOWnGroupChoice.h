#ifndef QVO_QVOWN_QVOWNGROUPCHOICE_H_
#define QVO_QVOWN_QVOWNGROUPCHOICE_H_

#include <memory>
#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "qvodb/QVOdbUser.h"

class QVOAppCgi;

// -20022 (logged with the column) unless fetched rows have both columns; no rows have
// nothing to read.
[[nodiscard]] int QVOWnCheckColumns(const CdDB& rows, const char* first, const char* second);

// The group chooser of the selection pop-ups: every group of the suite in SEQNO order and the
// users of the chosen group, or every user for the id that stands for all of them. Columns:
// groups "ID" and "COL000000001", users "ID" and "COL000000004".
class QVOWnGroupChoice {
 public:
  // all_id is the chosen-group id that lists every user ("all" or "0"); borrowed.
  explicit QVOWnGroupChoice(const char* all_id);
  ~QVOWnGroupChoice();

  // The chosen group: a group id, the all id or "" for none. The caller checks it.
  void Choose(const std::string& group_id) { chosen_ = group_id; }
  const std::string& Chosen() const { return chosen_; }
  bool ChoseAll() const { return chosen_ == all_id_; }
  // Row of the chosen group in Groups(), 0 when it is none of them.
  int ChosenRow() const { return chosen_row_; }

  // Every group by SEQNO; a chosen group that is not there (other than the all id) is
  // dropped. -20018 / -20022 (logged).
  [[nodiscard]] int LoadGroups(QVOAppCgi* app);
  // Every user for the all id, the members of another chosen group, none without one.
  // -20002 / -20018 / -20022 (logged).
  [[nodiscard]] int LoadUsers(QVOAppCgi* app);

  // Null before the loads.
  const CdSysDBDynamic* Groups() const { return groups_.get(); }
  const QVOdbUser* Users() const { return users_.get(); }

 private:
  const char* all_id_;
  std::string chosen_;
  int chosen_row_ = 0;
  std::unique_ptr<CdSysDBDynamic> groups_;
  std::unique_ptr<QVOdbUser> users_;
};

#endif  // QVO_QVOWN_QVOWNGROUPCHOICE_H_
