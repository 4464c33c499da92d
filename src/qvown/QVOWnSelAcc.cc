/*
 * Drives the pop-up for choosing who may use a target and with which rights. Prepare loads the
 * request into a parameter store, checks the target and group ids, and keeps a newly chosen group
 * in the store. It then names the two working lists (groups with all users, and users) and fills
 * them either from the target's stored rights or from the files an earlier request wrote. Open
 * loads the groups and users, and the writers render three marker-bounded blocks of the template:
 * the group chooser, the chosen entries with their rights, and the entries still to add. Each list
 * maps an id to its name, a tab and an access kind. Prepare must run before the writers, because
 * they read store_, target_id_ and both lists.
 */
#include "qvown/QVOWnSelAcc.h"

#include <cerrno>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBRight.h"
#include "cddb/CdSysTables.h"
#include "nu/NUFileIO.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvown/QVOWnOptionText.h"
#include "qvown/QVOWnSelAccEntry.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Status from a list's Load that LoadFiles treats as an empty list rather than a failure.
constexpr int kFileMissing = -16;
// The chosen-group value of "no group": an id that names no group.
constexpr char kNoGroupId[] = "nosel";

// "(see/add/...)": the see label, then each further right that the kind holds.
std::string RightsText(int kind) {
  // The see label is always written, whatever the kind holds; each further right adds the
  // comaccdlm delimiter and its label. For example, a kind holding add and export gives "(" +
  // comaccsee + dlm + comaccadd + dlm + comaccexp + ")".
  std::string text = std::string("(") + GetText("comaccsee");
  const struct {
    int bit;
    const char* label;
  } rights[] = {{kCdDBRightAdd, "comaccadd"},
                {kCdDBRightModify, "comaccmod"},
                {kCdDBRightDelete, "comaccdel"},
                {kCdDBRightExport, "comaccexp"}};
  for (const auto& right : rights) {
    if ((kind & right.bit) != 0) text += std::string(GetText("comaccdlm")) + GetText(right.label);
  }
  return text + ")";
}

}  // namespace

QVOWnSelAcc::QVOWnSelAcc(QVOAppCgi* app, const char* template_name)
    : QVOWn(app, template_name), groups_(kCdSysAccAllUsersId) {}

QVOWnSelAcc::~QVOWnSelAcc() = default;

int QVOWnSelAcc::Run() { return RunWithDatabase(kWnErrNoApplication); }

// Gives "" both before Prepare has created store_ and for an absent name, so callers can test or
// index the result without a null check.
const char* QVOWnSelAcc::StoreText(const char* name) const {
  const char* value = store_ != nullptr ? store_->Get(name) : nullptr;
  return value != nullptr ? value : "";
}

int QVOWnSelAcc::Prepare() {
  NUString user_id;
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // A page without a login user is refused before any store file is touched.
  if (settings == nullptr || settings->GetUserId(&user_id) != 0) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoUser;
  }
  NUNVList request;
  store_.reset(new (std::nothrow) QVOioParamMgr());
  // If the nothrow allocation fails, rc is already nonzero, so Init is skipped. This failure
  // reaches the caller as kWnErrStore, like a failing ToNVList or Init.
  int rc = store_ == nullptr ? kWnErrNoMemory : App()->Request().ToNVList(&request);
  if (rc == 0) rc = store_->Init(request, "selaccparam.tmp");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrStore;
  }
  // The target id is read through the store, which Init filled from the request, and an empty
  // value refuses the page.
  target_id_ = StoreText("sv_acctgtid");
  if (target_id_.empty()) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", "sv_acctgtid");
    return kWnErrBadName;
  }
  const bool changed = App()->GetParam("s_chg") != nullptr;
  // With s_chg the group comes from the chooser (ds_gid), otherwise from the group saved by an
  // earlier request (sv_gid). An empty group means none, and the all-users id is exempt from
  // CdDBCheckId.
  const std::string group = changed ? StoreText("ds_gid") : StoreText("sv_gid");
  rc = CdDBCheckId(target_id_.c_str());
  if (rc == 0 && !group.empty() && group != kCdSysAccAllUsersId) rc = CdDBCheckId(group.c_str());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] gid=[%s]", rc, target_id_.c_str(), group.c_str());
    return rc;
  }
  if (changed) {
    // Saving sv_gid makes later requests without s_chg keep the group just chosen.
    rc = store_->SetValue("sv_gid", group.c_str());
    if (rc == 0) rc = store_->Save();
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] cpgid=[%s]", rc, group.c_str());
      return kWnErrStore;
    }
  }
  groups_.Choose(group);
  // Binds each working list to its file; this must come before any Load or Write of the lists.
  for (auto [list, name] :
       {std::pair{&chosen_groups_, "selacc_g.tmp"}, std::pair{&chosen_users_, "selacc_u.tmp"}}) {
    rc = list->SetName(name);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] file=[%s]", rc, name);
      return kWnErrStore;
    }
  }
  // When the store reports IsInit, both lists are rebuilt from the target's stored rights and
  // written out. Otherwise they are read back as the previous request left them.
  return store_->IsInit() ? FillFromCurrent() : LoadFiles();
}

int QVOWnSelAcc::LoadFiles() {
  for (QVOioObjTemp* list : {&chosen_groups_, &chosen_users_}) {
    const int rc = list->Load();
    // Any other load status ends Prepare with kWnErrStore.
    if (rc != 0 && rc != kFileMissing) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kWnErrStore;
    }
  }
  return 0;
}

int QVOWnSelAcc::FillFromCurrent() {
  std::vector<CdSysDBAccessEntry> current;
  int rc = LoadCurrent(&current);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, target_id_.c_str());
    return rc;
  }
  // Both lists are emptied first so that entries left over from an earlier use do not mix with the
  // stored rights.
  chosen_groups_.Clear();
  chosen_users_.Clear();
  // The groups table must be loaded before LookUpName can find group names. An all-users right is
  // keyed by kCdSysAccAllUsersId so that it lands under that id in the group list.
  rc = groups_.LoadGroups(App());
  for (size_t i = 0; rc == 0 && i < current.size(); ++i) {
    const bool all = current[i].holder == CdSysDBAccessHolder::kAllUsers;
    const QVOWnAccEntry entry{current[i].holder, all ? kCdSysAccAllUsersId : current[i].id};
    std::string name;
    rc = LookUpName(entry, &name);
    // A right of a group or user deleted since is not offered again.
    if (rc == kWnErrNameMissing) {
      rc = 0;
      continue;
    }
    // Any other lookup failure, such as kWnErrDbSelect, stops the loop and ends as kWnErrStore.
    if (rc == 0)
      rc = ListOf(entry)->SetValue(entry.id.c_str(),
                                   QVOWnAccListValue(name, current[i].kind).c_str());
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrStore;
  }
  // Written out so that the next request's LoadFiles starts from this selection.
  return StoreLists();
}

int QVOWnSelAcc::StoreLists() {
  for (QVOioObjTemp* list : {&chosen_groups_, &chosen_users_}) {
    NUFileIO writer;
    const int rc = writer.Write(*list, false, false);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kWnErrStore;
    }
  }
  return 0;
}

QVOioObjTemp* QVOWnSelAcc::ListOf(const QVOWnAccEntry& entry) {
  // Only users have a list of their own; groups and the all-users entry share chosen_groups_.
  return entry.holder == CdSysDBAccessHolder::kUser ? &chosen_users_ : &chosen_groups_;
}

bool QVOWnSelAcc::IsChosen(const QVOWnAccEntry& entry) {
  const char* value = nullptr;
  // Presence is decided by the id alone; the kept value is not examined.
  return ListOf(entry)->GetValue(entry.id.c_str(), &value) == 0;
}

int QVOWnSelAcc::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::Open(renderer);
  // The base Open runs first; the groups and then the users load only if each earlier step
  // succeeded.
  if (rc == 0) rc = groups_.LoadGroups(App());
  if (rc == 0) rc = groups_.LoadUsers(App());
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnSelAcc::SetPageValues(DovNUTemplateToOutput* renderer) {
  // A positive ChosenRow shows that group's name, else ChoseAll shows comall, else comnosel.
  const char* group_name =
      groups_.ChosenRow() > 0
          ? QVOWnRowText(groups_.Groups(), groups_.ChosenRow(), kCdSysGroupNameColumn)
      : groups_.ChoseAll() ? GetText("comall")
                           : GetText("comnosel");
  int rc = StoreValue(renderer, "selgrp", group_name, 1);
  if (rc == 0) rc = StoreValue(renderer, "sv_acctgtid", target_id_.c_str(), 1);
  return rc;
}

int QVOWnSelAcc::WriteBody(DovNUTemplateToOutput* renderer) {
  // The writers must run in the order their start markers appear in the template, since each one
  // outputs up to its own marker. The base WriteBody then writes what follows.
  int rc = WriteGroupOptions(renderer);
  if (rc == 0) rc = WriteChosen(renderer);
  if (rc == 0) rc = WriteOptions(renderer);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  return QVOWn::WriteBody(renderer);
}

int QVOWnSelAcc::WriteOptionRow(DovNUTemplateToOutput* renderer, const char* end_mark,
                                const QVOWnAccEntry& entry, const char* name, int kind,
                                bool selected) {
  // Groups keep the end of a long name, where they differ; users and the rest their beginning.
  const QVOWnKeep keep =
      entry.holder == CdSysDBAccessHolder::kGroup ? QVOWnKeep::kEnd : QVOWnKeep::kBeginning;
  std::string text = QVOWnOptionText(name, keep);
  // Rights text is added only for a positive kind, so chooser and candidate rows, written with 0,
  // show the name alone.
  if (kind > 0) text += RightsText(kind);
  int rc = StoreValue(renderer, "opt_id", QVOWnAccPageId(entry).c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "opt_nm", text.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "selected", selected ? "selected" : "", 0);
  if (rc == 0) rc = StoreValue(renderer, "checked", selected ? "checked" : "", 0);
  // Sets one value per right bit from see through export, named "acc_" plus the bit's decimal
  // value, checked when the kind holds that bit.
  for (int bit = kCdDBRightSee; rc == 0 && bit <= kCdDBRightExport; bit <<= 1) {
    const std::string box = "acc_" + std::to_string(bit);
    rc = StoreValue(renderer, box.c_str(), (kind & bit) != 0 ? "checked" : "", 0);
  }
  // Outputs the template up to end_mark with the values just set, so each call repeats the row
  // block once.
  return rc != 0 ? rc : OutputUpTo(renderer, end_mark, nullptr);
}

int QVOWnSelAcc::WriteGroupOptions(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--gid_s-->", "<!--gid_s-->");
  // "No group" stands first, so that the chooser shows what the page lists without one.
  const QVOWnAccEntry none{CdSysDBAccessHolder::kGroup, kNoGroupId};
  if (rc == 0) {
    rc = WriteOptionRow(renderer, "<!--gid_e-->", none, GetText("comnosel"), 0,
                        !groups_.ChoseAll() && groups_.ChosenRow() == 0);
  }
  const QVOWnAccEntry all{CdSysDBAccessHolder::kAllUsers, kCdSysAccAllUsersId};
  if (rc == 0) {
    rc = WriteOptionRow(renderer, "<!--gid_e-->", all, GetText("comall"), 0, groups_.ChoseAll());
  }
  const CdSysDBDynamic* groups = groups_.Groups();
  // Table rows are numbered from 1, matching ChosenRow, whose 0 means no group row.
  for (int row = 1; rc == 0 && row <= groups->GetRowCount(); ++row) {
    const QVOWnAccEntry group{CdSysDBAccessHolder::kGroup, QVOWnRowText(groups, row, "ID")};
    rc = WriteOptionRow(renderer, "<!--gid_e-->", group,
                        QVOWnRowText(groups, row, kCdSysGroupNameColumn), 0,
                        row == groups_.ChosenRow());
  }
  // Skips past the row block's end marker so that output continues after the block.
  return rc != 0 ? rc : StartAfter(renderer, "<!--gid_e-->");
}

int QVOWnSelAcc::WriteChosen(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--selid_s-->", "<!--selid_s-->");
  std::vector<const char*> marked;
  // Entries whose page id matches any ds_selid value of the request are shown as selected.
  store_->GetAll("ds_selid", &marked);
  for (QVOioObjTemp* list : {&chosen_groups_, &chosen_users_}) {
    const char* id = nullptr;
    const char* value = nullptr;
    for (int i = 0; rc == 0 && list->GetEntry(i, &id, &value) == 0; ++i) {
      // Ids of the group list go through QVOWnAccGroupListEntry, so the all-users id becomes an
      // all-users entry with its own page id.
      const QVOWnAccEntry entry = list == &chosen_users_
                                      ? QVOWnAccEntry{CdSysDBAccessHolder::kUser, id}
                                      : QVOWnAccGroupListEntry(id);
      std::string name;
      // The kind comes from the number after the last tab, and name gets the text before it.
      const int kind = QVOWnAccParseListValue(value, &name);
      bool selected = false;
      for (const char* mark : marked) selected = selected || QVOWnAccPageId(entry) == mark;
      rc = WriteOptionRow(renderer, "<!--selid_e-->", entry, name.c_str(), kind, selected);
    }
  }
  return rc != 0 ? rc : StartAfter(renderer, "<!--selid_e-->");
}

int QVOWnSelAcc::WriteOptions(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--uid_s-->", "<!--uid_s-->");
  std::vector<std::pair<QVOWnAccEntry, std::string>> offered;
  // Candidates are all users when that is chosen, the chosen group when a row is chosen, and
  // nothing of the kind when no group is chosen. Every row of groups_.Users() follows.
  if (groups_.ChoseAll()) {
    offered.push_back(
        {{CdSysDBAccessHolder::kAllUsers, kCdSysAccAllUsersId}, GetText("comallusr")});
  } else if (groups_.ChosenRow() > 0) {
    offered.push_back({{CdSysDBAccessHolder::kGroup, groups_.Chosen()},
                       QVOWnRowText(groups_.Groups(), groups_.ChosenRow(), kCdSysGroupNameColumn)});
  }
  const QVOdbUser* users = groups_.Users();
  for (int row = 1; users != nullptr && row <= users->GetRowCount(); ++row) {
    offered.push_back({{CdSysDBAccessHolder::kUser, QVOWnRowText(users, row, "ID")},
                       QVOWnRowText(users, row, kCdSysUserNameColumn)});
  }
  for (size_t i = 0; rc == 0 && i < offered.size(); ++i) {
    const QVOWnAccEntry& entry = offered[i].first;
    // Already chosen entries are left out, so an entry appears either among the chosen or among
    // the candidates, never in both.
    if (IsChosen(entry)) continue;
    rc = WriteOptionRow(renderer, "<!--uid_e-->", entry, offered[i].second.c_str(), 0, false);
  }
  return rc != 0 ? rc : StartAfter(renderer, "<!--uid_e-->");
}
