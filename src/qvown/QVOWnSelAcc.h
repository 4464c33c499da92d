#ifndef QVO_QVOWN_QVOWNSELACC_H_
#define QVO_QVOWN_QVOWNSELACC_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDBTableAccess.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"
#include "qvown/QVOWnGroupChoice.h"
#include "qvown/QVOWnSelAccEntry.h"

// The pop-up in which an administrator chooses who may use a target ("sv_acctgtid") and with
// which rights: a group chooser ("ds_gid", "0" for all users, changed with "s_chg"), the
// entries to add (all users "0", the chosen group by its id, its users as "_" + id) and the
// chosen entries ("ds_selid") with their rights.
//
// The working selection lives in the user's temporary directory between the requests of one
// use: the store "selaccparam.tmp" ("sv_acctgtid", "sv_bpg", "sv_gid") and the lists
// "selacc_g.tmp" (groups and the all-users entry "0") and "selacc_u.tmp" (users), one entry
// per id with the name, a tab and the decimal access kind. "init" starts them from the
// target's stored rights; "s_ok" hands them to SaveAccess.
//
// Buttons: "s_acc_p" adds the chosen "ds_optid" entries with the see right, "s_acc_m" removes
// the chosen "ds_selid" entries, "s_acc_<n>" (n 0 to 31) toggles the bits of n on them (an
// entry left without see is removed, a new one always gets see), "s_chg" keeps "ds_gid",
// "s_ok" saves, "s_back" leaves. Ids from the request are checked before any use (CdDBCheckId:
// -1108, -1109); a group or user that does not exist is refused with -20031.
class QVOWnSelAcc : public QVOWn {
 public:
  QVOWnSelAcc(QVOAppCgi* app, const char* template_name);
  ~QVOWnSelAcc() override;

  // -20010 without application or connection; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The login user (-20011), the store (-20017), the target (-20013 when missing, CdDBCheckId's
  // status), the chosen group (CdDBCheckId's status) and the lists (-20017): from the stored
  // rights with "init", else from their files.
  [[nodiscard]] int Prepare() override;
  // The module record, the groups and the users of the chosen group (-20018, -20022).
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "selgrp" the chosen group's name ("comall" for "0", "comnosel" for none), "sv_acctgtid".
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The group options, the chosen entries and the entries to add, then the rest.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // See the class comment: 0 after "s_ok" and "s_back", 1 to show the pop-up again.
  [[nodiscard]] int Command(std::string* query) override;

 protected:
  // The target's stored rights into *entries (empty on failure).
  [[nodiscard]] virtual int LoadCurrent(std::vector<CdSysDBAccessEntry>* entries) = 0;
  // Replaces the target's stored rights by the entries (in the run's transaction).
  [[nodiscard]] virtual int SaveAccess(const std::vector<CdSysDBAccessEntry>& entries) = 0;
  const std::string& TargetId() const { return target_id_; }
  // The store's value of a name, or "".
  const char* StoreText(const char* name) const;

 private:
  // Reads both lists from their files (a missing file is empty). -20017 (logged).
  int LoadFiles();
  // Replaces both lists by the target's stored rights. -20017 (logged) for a file failure.
  int FillFromCurrent();
  // Writes both lists back. -20017 (logged).
  int StoreLists();
  // "p", "m" or an access value for the ids of the request. See the class comment.
  int ApplyAccess(const std::string& mode);
  // Adds the ids with `value` (plus see), or toggles `value` on those already chosen when
  // `toggle`. -20031 for an id that names nobody, -20100 when an entry cannot be kept.
  int AddOrToggle(const std::vector<std::string>& page_ids, int value, bool toggle);
  // The name of a new entry: the group's, the user's or "comallusr". -20031 (logged) when
  // the group or user does not exist.
  int LookUpName(const QVOWnAccEntry& entry, std::string* name);
  // The checked page ids of a request parameter. CdDBCheckId's status (logged) for a bad one.
  int RequestIds(const char* name, std::vector<std::string>* ids) const;
  QVOioObjTemp* ListOf(const QVOWnAccEntry& entry);
  bool IsChosen(const QVOWnAccEntry& entry);
  int WriteGroupOptions(DovNUTemplateToOutput* renderer);
  int WriteChosen(DovNUTemplateToOutput* renderer);
  int WriteOptions(DovNUTemplateToOutput* renderer);
  int WriteOptionRow(DovNUTemplateToOutput* renderer, const char* end_mark,
                     const QVOWnAccEntry& entry, const char* name, int kind, bool selected);

  std::string target_id_;
  std::unique_ptr<QVOioParamMgr> store_;
  QVOWnGroupChoice groups_;
  QVOioObjTemp chosen_groups_;
  QVOioObjTemp chosen_users_;
};

#endif  // QVO_QVOWN_QVOWNSELACC_H_
