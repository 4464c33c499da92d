// The buttons of the access selection: adding, removing and toggling entries, saving.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cddb/CdDBRight.h"
#include "cddb/CdSysTables.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnSelAcc.h"
#include "qvown/QVOWnStatus.h"

namespace {

// Prefix of the rights buttons; the rest of the button name is the mode handed to ApplyAccess.
constexpr char kAccessButton[] = "s_acc_";
constexpr int kMaxAccessValue = 31;

// The access value of an "s_acc_<n>" mode: n of one or two digits, 0 to 31; -1 otherwise.
int AccessValue(const std::string& mode) {
  // For example, "05" gives 5 and "31" gives 31, while "32" exceeds kMaxAccessValue. "123" and ""
  // fail the size check, and "3a" fails the digit check, so atoi only ever sees digits.
  if (mode.empty() || mode.size() > 2) return -1;
  for (char c : mode) {
    if (c < '0' || c > '9') return -1;
  }
  const int value = atoi(mode.c_str());
  return value <= kMaxAccessValue ? value : -1;
}

}  // namespace

int QVOWnSelAcc::Command(std::string* query) {
  query->clear();
  // A request without a pressed button compares as "" and falls through to 1.
  const std::string button = PressedButton() != nullptr ? PressedButton() : "";
  // Leaving discards the working lists without saving anything.
  if (button == "s_back") return 0;
  if (button == "s_ok") {
    std::vector<CdSysDBAccessEntry> entries;
    // Entries are gathered from the group list first, then the user list. The names are dropped,
    // and only holder, id and kind are saved.
    for (QVOioObjTemp* list : {&chosen_groups_, &chosen_users_}) {
      const char* id = nullptr;
      const char* value = nullptr;
      for (int i = 0; list->GetEntry(i, &id, &value) == 0; ++i) {
        const QVOWnAccEntry entry = list == &chosen_users_
                                        ? QVOWnAccEntry{CdSysDBAccessHolder::kUser, id}
                                        : QVOWnAccGroupListEntry(id);
        std::string name;
        entries.push_back({entry.holder, entry.id, QVOWnAccParseListValue(value, &name)});
      }
    }
    CdDBConnection* connection = App()->GetConnection();
    // The save and the commit form one step. On failure the database error is logged and the
    // transaction rolled back; the rollback's own status is discarded and the save's or commit's
    // status is returned.
    int rc = SaveAccess(entries);
    if (rc == 0) rc = connection->Commit();
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, TargetId().c_str(),
                   connection->GetErrorCode(), connection->GetErrorMessage());
      static_cast<void>(connection->Rollback());
      return rc;
    }
    return 0;
  }
  // A bare "s_acc_" gives an empty mode, which ApplyAccess refuses with kWnErrBadName. A
  // successful change returns 1 to show the pop-up again.
  if (button.compare(0, strlen(kAccessButton), kAccessButton) == 0) {
    const int rc = ApplyAccess(button.substr(strlen(kAccessButton)));
    return rc != 0 ? rc : 1;
  }
  // Every other button, s_chg included, just shows the page again; s_chg's effect was already
  // applied in Prepare.
  return 1;
}

int QVOWnSelAcc::RequestIds(const char* name, std::vector<std::string>* ids) const {
  ids->clear();
  std::vector<const char*> values;
  // The values come through the store, not straight from the request. A single bad value clears
  // the collected ids and returns its status, so callers never act on part of a set. The ids keep
  // their page form, with "_" for users.
  store_->GetAll(name, &values);
  for (const char* value : values) {
    QVOWnAccEntry entry;
    const int rc = QVOWnAccParsePageId(value, &entry);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] %s=[%s]", rc, name, value);
      ids->clear();
      return rc;
    }
    ids->push_back(value);
  }
  return 0;
}

int QVOWnSelAcc::ApplyAccess(const std::string& mode) {
  std::vector<std::string> ids;
  const bool add = mode == "p";
  // Adding reads the candidate options, and every other mode reads the chosen entries. The ids are
  // checked before the mode itself is validated.
  int rc = RequestIds(add ? "ds_optid" : "ds_selid", &ids);
  if (rc != 0) return rc;
  if (mode == "m") {
    for (const std::string& page_id : ids) {
      QVOWnAccEntry entry;
      // The parse status can be ignored here because RequestIds has already accepted the same
      // string.
      static_cast<void>(QVOWnAccParsePageId(page_id.c_str(), &entry));
      ListOf(entry)->Remove(entry.id.c_str());
    }
  } else {
    // "p" grants see to new entries, while a digit mode toggles its bits on the chosen ones.
    const int value = add ? kCdDBRightSee : AccessValue(mode);
    if (value < 0) {
      QVO_LOG_LINE("[%s:%d] acpmode=[%s]", mode.c_str());
      return kWnErrBadName;
    }
    rc = AddOrToggle(ids, value, !add);
    if (rc != 0) return rc;
  }
  // The files are written only after the whole change has succeeded. An early return leaves them
  // as they were, so the next request loads the previous selection.
  rc = StoreLists();
  return rc != 0 ? kWnErrAccessSelection : 0;
}

int QVOWnSelAcc::AddOrToggle(const std::vector<std::string>& page_ids, int value, bool toggle) {
  // Group names for new entries are looked up in this table.
  int rc = groups_.LoadGroups(App());
  if (rc != 0) return rc;
  for (size_t i = 0; i < page_ids.size(); ++i) {
    QVOWnAccEntry entry;
    static_cast<void>(QVOWnAccParsePageId(page_ids[i].c_str(), &entry));
    QVOioObjTemp* list = ListOf(entry);
    const char* kept = nullptr;
    std::string name;
    if (list->GetValue(entry.id.c_str(), &kept) == 0) {
      // Adding never alters the rights of an entry that is already chosen.
      if (!toggle) continue;
      // For example, a kept kind of see and add toggled with add leaves see. Toggling with see
      // yields 0, and the entry is removed.
      const int kind = QVOWnAccToggledKind(QVOWnAccParseListValue(kept, &name), value);
      if (kind == 0) {
        list->Remove(entry.id.c_str());
        continue;
      }
      rc = list->SetValue(entry.id.c_str(), QVOWnAccListValue(name, kind).c_str());
    } else {
      // An id not yet chosen is looked up even when toggling and is added with the value plus see.
      // A missing name or a database error aborts the loop here.
      rc = LookUpName(entry, &name);
      if (rc != 0) return rc;
      rc =
          list->SetValue(entry.id.c_str(), QVOWnAccListValue(name, QVOWnAccNewKind(value)).c_str());
    }
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] icnt=[%d] cpaid=[%s]", rc, static_cast<int>(i),
                   page_ids[i].c_str());
      return kWnErrAccessSelection;
    }
  }
  return 0;
}

int QVOWnSelAcc::LookUpName(const QVOWnAccEntry& entry, std::string* name) {
  name->clear();
  // The all-users entry needs no lookup; its name is the localized comallusr text.
  if (entry.holder == CdSysDBAccessHolder::kAllUsers) {
    *name = GetText("comallusr");
    return 0;
  }
  if (entry.holder == CdSysDBAccessHolder::kGroup) {
    // The match is taken from the "ID" column of the groups already loaded, so a caller must have
    // run LoadGroups.
    const int row = groups_.Groups()->FindRowByName("ID", entry.id.c_str());
    if (row > 0) {
      *name = QVOWnRowText(groups_.Groups(), row, kCdSysGroupNameColumn);
      return 0;
    }
  } else {
    CdDBConnection* connection = App()->GetConnection();
    // Users are read with a fresh select by "ID". A failing select gives kWnErrDbSelect, and no
    // row gives kWnErrNameMissing.
    QVOdbUser user(kCdDBTablePrefix, connection->Dialect());
    const int rc = user.SelectUser(connection, "ID", entry.id.c_str());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] uid=[%s]", rc, entry.id.c_str());
      return kWnErrDbSelect;
    }
    if (user.GetRowCount() > 0) {
      *name = QVOWnRowText(&user, 1, kCdSysUserNameColumn);
      return 0;
    }
  }
  QVO_LOG_LINE("[%s:%d] ret=[%d] cpaid=[%s]", kWnErrNameMissing, QVOWnAccPageId(entry).c_str());
  return kWnErrNameMissing;
}
