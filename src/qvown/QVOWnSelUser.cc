/*
 * Runs the user selection pop-up through QVOWnDynamic's steps. Prepare checks the page name and
 * the table and field ids from the store, makes the working list and takes the chosen group. Open
 * resolves the field, then loads the chosen user, the groups and the group's users, which
 * SetPageValues and WriteBody render into three option blocks. Command edits the working list
 * (adding replaces it, deleting removes ids) and returns 1, or ends with a query back to the
 * calling page. The working list's file carries the choice from one request to the next, and
 * field_ must be resolved before the choice is loaded or stored.
 */
#include "qvown/QVOWnSelUser.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdSysTables.h"
#include "nu/NUFileIO.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvown/QVOWnOptionText.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr const char* kPageSuffix = "usersel";
constexpr const char* kAllGroups = "all";
constexpr const char* kIdColumn = "ID";
constexpr const char* kUserNameColumn = "COL000000004";
constexpr const char* kGroupNameColumn = "COL000000001";
// These two keep the values of kWnErrWorkFile and kWnErrColumnFile.
constexpr int kErrWorkListWrite = -20033;
constexpr int kErrWorkListRead = -20034;
// Load's status for a list that has no file yet; LoadChosen and Command read it as an empty
// choice.
constexpr int kFileMissing = -16;

// The page whose form opened the pop-up: the page name before "usersel" (all of it when
// the name lacks it; Prepare refuses that).
std::string CallingPage(const QVOAppCgi* app) {
  if (app == nullptr) return "";
  const std::string page = app->GetPageName().CStr();
  // find takes the first "usersel", so "abcusersel" gives "abc"; without the suffix, substr(0,
  // npos) returns the whole name.
  return page.substr(0, page.find(kPageSuffix));
}

}  // namespace

QVOWnSelUser::QVOWnSelUser(QVOAppCgi* app)
    : QVOWnDynamic(app, nullptr, "qvocomseluser.html", nullptr, CallingPage(app).c_str(), nullptr),
      calling_page_(CallingPage(app)),
      groups_(kAllGroups) {}

QVOWnSelUser::~QVOWnSelUser() = default;

int QVOWnSelUser::Run() {
  if (App() == nullptr) return kWnErrNoApplication;
  return RunWithDatabase(kWnErrNoApplication);
}

int QVOWnSelUser::Prepare() {
  // Checked before the base Prepare, so a name without the suffix never reaches the store that
  // CallingPage would name.
  if (std::string(PageName()).find(kPageSuffix) == std::string::npos) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", "ds_usertid");
    return kWnErrBadName;
  }
  int rc = QVOWnDynamic::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  const char* table_id = StoreText("ds_usertid");
  requested_field_ = StoreText("ds_usercolnm");
  // Both ids are read before either is checked; an empty one stops here with the first empty name
  // logged.
  for (const char* name : {"ds_usertid", "ds_usercolnm"}) {
    if (StoreText(name)[0] == '\0') {
      QVO_LOG_LINE("[%s:%d] fld=[%s]", name);
      return kWnErrBadName;
    }
  }
  // The table id must be a plain id before SetTableId, because it ends up in SQL text.
  rc = CdDBCheckId(table_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s]", rc, table_id);
    return rc;
  }
  SetTableId(table_id);
  // The list is named after the calling page, so "abc" gives "abcselusr".
  rc = CreateWorkList((calling_page_ + "selusr").c_str());
  if (rc != 0) return rc;
  const std::string chosen_group = StoreText("ds_gid");
  // A group id that is no plain id names no group: it is dropped like a group that is gone.
  if (!chosen_group.empty() && chosen_group != kAllGroups &&
      CdDBCheckId(chosen_group.c_str()) != 0) {
    QVO_LOG_LINE("[%s:%d] gid=[%s]", chosen_group.c_str());
    return 0;
  }
  groups_.Choose(chosen_group);
  return 0;
}

// Each step runs only after the previous one returned 0. ResolveField comes first because
// LoadChosen reads field_.
int QVOWnSelUser::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnDynamic::Open(renderer);
  if (rc == 0) rc = ResolveField();
  if (rc == 0) rc = LoadChosen();
  if (rc == 0) rc = LoadGroups();
  if (rc == 0) rc = LoadUsers();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnSelUser::MapColumns() { return 0; }

int QVOWnSelUser::SelectRows() { return 0; }

int QVOWnSelUser::CreateWorkList(const char* name) {
  work_list_.reset(new (std::nothrow) QVOioObjTemp());
  const int rc = work_list_ == nullptr ? kWnErrNoMemory : work_list_->SetName(name);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    work_list_.reset();
    return kWnErrNoMemory;
  }
  return 0;
}

void QVOWnSelUser::DeleteWorkList() {
  // A missing file is the wanted state, so only the attempt matters.
  NUFileIO io;
  // The deleted file is not the whole state: Clear also empties the list held in memory.
  static_cast<void>(io.Delete(*work_list_, false, true));
  work_list_->Clear();
}

int QVOWnSelUser::LoadChosen() {
  if (work_list_ == nullptr) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoApplication;
  }
  // A request carrying "ds_usertid" is the one that opened the pop-up, so the choice restarts from
  // the form's saved value. Other requests read the list that earlier commands saved.
  if (App()->GetParam("ds_usertid") != nullptr) {
    DeleteWorkList();
    std::vector<const char*> current;
    Store()->GetAll(field_.c_str(), &current);
    // A form value that is no plain id names no user and starts no choice.
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [](const char* id) { return CdDBCheckId(id) != 0; }),
                  current.end());
    const int rc = work_list_->AddKeys(current, nullptr, nullptr, nullptr);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kErrWorkListWrite;
    }
  } else {
    const int rc = work_list_->Load();
    // A list without a file yet is an empty choice, not an error.
    if (rc != 0 && rc != kFileMissing) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kErrWorkListRead;
    }
  }
  const char* key = nullptr;
  const char* value = nullptr;
  // An empty list leaves chosen_ null and the chosen block empty.
  if (work_list_->GetEntry(0, &key, &value) != 0) return 0;
  chosen_.reset(new (std::nothrow) QVOdbUser(kCdDBTablePrefix, App()->GetConnection()->Dialect()));
  if (chosen_ == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kWnErrNoMemory;
  }
  // Only the first entry's user is selected into chosen_. WriteChosenOptions skips every entry
  // whose id has no row there.
  int rc = chosen_->SelectUser(App()->GetConnection(), kIdColumn, key);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] uid=[%s]", rc, key);
    return kWnErrDbSelect;
  }
  rc = QVOWnCheckColumns(*chosen_, kIdColumn, kUserNameColumn);
  if (rc != 0) return rc;
  // The user was deleted since the choice was made: nobody is chosen any more.
  if (chosen_->GetRowCount() == 0) DeleteWorkList();
  return 0;
}

int QVOWnSelUser::LoadGroups() { return groups_.LoadGroups(App()); }

int QVOWnSelUser::LoadUsers() { return groups_.LoadUsers(App()); }

int QVOWnSelUser::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnDynamic::SetPageValues(renderer);
  // Without loaded groups only the base values are set.
  if (rc != 0 || groups_.Groups() == nullptr) return rc;
  // A chosen group row gives that group's name. Otherwise "all" gives the "comall" text, and no
  // choice gives "comnosel".
  const char* group_name =
      groups_.ChosenRow() > 0
          ? QVOWnRowText(groups_.Groups(), groups_.ChosenRow(), kGroupNameColumn)
      : groups_.ChoseAll() ? GetText("comall")
                           : GetText("comnosel");
  rc = StoreValue(renderer, "selgrp", group_name, 1);
  // field_row_ stays -1 when ResolveField failed or never ran, and then "colnm" is not set.
  if (rc != 0 || field_row_ < 0) return rc;
  return StoreValue(renderer, "colnm",
                    Dictionary()[field_row_].column.Get(CdColumnField::kName).c_str(), 1);
}

int QVOWnSelUser::WriteBody(DovNUTemplateToOutput* renderer) {
  int rc = WriteGroupOptions(renderer);
  if (rc == 0) rc = WriteChosenOptions(renderer);
  if (rc == 0) rc = WriteUserOptions(renderer);
  if (rc != 0) return rc;
  return QVOWnDynamic::WriteBody(renderer);
}

int QVOWnSelUser::WriteOption(DovNUTemplateToOutput* renderer, const char* end_mark, const char* id,
                              const std::string& name, bool selected) {
  int rc = StoreValue(renderer, "opt_id", id, 1);
  if (rc == 0) rc = StoreValue(renderer, "opt_nm", name.c_str(), 1);
  if (rc == 0) rc = StoreValue(renderer, "selected", selected ? "selected" : "", 0);
  if (rc == 0) rc = OutputUpTo(renderer, end_mark, nullptr);
  return rc;
}

int QVOWnSelUser::WriteGroupOptions(DovNUTemplateToOutput* renderer) {
  // The block from "<!--gid_s-->" is written once per row with that row's values. StartAfter then
  // continues the template behind "<!--gid_e-->".
  int rc = OutputUpTo(renderer, "<!--gid_s-->", "<!--gid_s-->");
  const CdSysDBDynamic* groups = groups_.Groups();
  // Rows are numbered from 1. The row equal to ChosenRow is marked "selected".
  for (int row = 1; rc == 0 && row <= groups->GetRowCount(); ++row) {
    const char* name = QVOWnRowText(groups, row, kGroupNameColumn);
    rc = WriteOption(renderer, "<!--gid_e-->", QVOWnRowText(groups, row, kIdColumn),
                     QVOWnOptionText(name, QVOWnKeep::kEnd), row == groups_.ChosenRow());
  }
  return rc != 0 ? rc : StartAfter(renderer, "<!--gid_e-->");
}

int QVOWnSelUser::WriteChosenOptions(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--selid_s-->", "<!--selid_s-->");
  const char* key = nullptr;
  const char* value = nullptr;
  // GetEntry returns nonzero past the last entry, which ends the loop.
  for (int entry = 0; rc == 0 && work_list_->GetEntry(entry, &key, &value) == 0; ++entry) {
    const int row = chosen_ != nullptr ? chosen_->FindRowByName(kIdColumn, key) : -1;
    if (row <= 0) continue;
    const char* name = QVOWnRowText(chosen_.get(), row, kUserNameColumn);
    rc = WriteOption(renderer, "<!--selid_e-->", key, QVOWnOptionText(name, QVOWnKeep::kBeginning),
                     false);
  }
  return rc != 0 ? rc : StartAfter(renderer, "<!--selid_e-->");
}

int QVOWnSelUser::WriteUserOptions(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--uid_s-->", "<!--uid_s-->");
  const QVOdbUser* users = groups_.Users();
  for (int row = 1; rc == 0 && row <= users->GetRowCount(); ++row) {
    const char* id = QVOWnRowText(users, row, kIdColumn);
    const char* chosen = nullptr;
    // A user already in the working list is left out here, since the chosen block shows it.
    if (work_list_->GetValue(id, &chosen) == 0) continue;
    const char* name = QVOWnRowText(users, row, kUserNameColumn);
    rc = WriteOption(renderer, "<!--uid_e-->", id, QVOWnOptionText(name, QVOWnKeep::kBeginning),
                     false);
  }
  return rc != 0 ? rc : StartAfter(renderer, "<!--uid_e-->");
}

int QVOWnSelUser::Command(std::string* query) {
  const std::string button = PressedButton() != nullptr ? PressedButton() : "";
  if (button == "s_back") {
    *query = BackQuery();
    return 0;
  }
  if (button == "s_ok") {
    // The choice is read from its file, and a missing file stores the empty text. Only the first
    // entry is stored, so a field holds at most one user.
    int rc = work_list_->Load();
    if (rc != 0 && rc != kFileMissing) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
      return kErrWorkListRead;
    }
    const char* chosen = "";
    const char* value = nullptr;
    if (work_list_->GetEntry(0, &chosen, &value) != 0) chosen = "";
    // The field is resolved again because the stored name field_ is "sv_" + the column's NAME_A.
    rc = ResolveField();
    if (rc != 0) return rc;
    rc = Store()->SetValue(field_.c_str(), chosen);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] [%s=%s]", rc, field_.c_str(), chosen);
      return kWnErrStore;
    }
    // SetValue alone is not kept: Save writes the calling page's store, which the form reads back.
    rc = Store()->Save();
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return kWnErrStore;
    }
    *query = BackQuery();
    return 0;
  }
  const bool add = button == "s_seladd";
  if (!add && button != "s_seldel") return 1;
  std::vector<const char*> ids;
  // StoreIds's status is passed on unchanged.
  int rc = StoreIds(add ? "uid" : "selid", &ids);
  if (rc != 0) return rc;
  // An add replaces the choice: {A} plus "uid" {B} gives {B}. An add with no ids keeps {A}.
  if (add && !ids.empty()) DeleteWorkList();
  rc = add ? work_list_->AddKeys(ids, nullptr, nullptr, nullptr) : work_list_->RemoveKeys(ids);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kErrWorkListWrite;
  }
  // 1 after a change; any other button also gives 1, without a change.
  return 1;
}

int QVOWnSelUser::RedirectToPage(const std::string& query) {
  // An empty query gives "delay=1"; "pg=abc" gives "delay=1&pg=abc".
  return QVOWnDynamic::RedirectToPage(query.empty() ? "delay=1" : "delay=1&" + query);
}

int QVOWnSelUser::ResolveField() {
  // The table is opened only while its dictionary is empty, so calls from both Open and Command
  // open it once.
  if (Dictionary().empty()) {
    const int rc = OpenTable();
    if (rc != 0) return rc;
  }
  field_row_ = FindFieldRow(requested_field_.c_str());
  const CdColumnType* type = field_row_ < 0 ? nullptr : Dictionary()[field_row_].type;
  // The column must exist and its type must hold a user id; anything else leaves field_row_ at -1
  // for SetPageValues.
  if (type == nullptr || !type->HoldsUserId()) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", requested_field_.c_str());
    field_row_ = -1;
    return kWnErrBadName;
  }
  field_ = "sv_" + Dictionary()[field_row_].NameA();
  return 0;
}

std::string QVOWnSelUser::BackQuery() const { return "pg=" + calling_page_; }
