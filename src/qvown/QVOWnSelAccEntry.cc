/*
 * Converts selection entries between three forms: the page id (all-users id, group id, or "_" plus
 * user id), the key of the group or user list, and the kept value of name, tab and kind. It also
 * computes the rights after a toggle or for a new entry, keeping only the five right bits.
 */
#include "qvown/QVOWnSelAccEntry.h"

#include <cstdlib>
#include <cstring>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBRight.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"

namespace {

constexpr int kAllRights =
    kCdDBRightSee | kCdDBRightAdd | kCdDBRightModify | kCdDBRightDelete | kCdDBRightExport;

}  // namespace

std::string QVOWnAccPageId(const QVOWnAccEntry& entry) {
  switch (entry.holder) {
    case CdSysDBAccessHolder::kAllUsers:
      return kCdSysAccAllUsersId;
    case CdSysDBAccessHolder::kGroup:
      return entry.id;
    case CdSysDBAccessHolder::kUser:
      return "_" + entry.id;
  }
  return entry.id;
}

int QVOWnAccParsePageId(const char* page_id, QVOWnAccEntry* entry) {
  *entry = {CdSysDBAccessHolder::kGroup, ""};
  // For example, "_u1" gives user u1 and "g1" gives group g1. "_" alone and "" fail with
  // kCdDBErrArgument, and *entry stays an empty group.
  if (page_id == nullptr || page_id[0] == '\0') return kCdDBErrArgument;
  const bool user = page_id[0] == '_';
  const char* id = user ? page_id + 1 : page_id;
  if (id[0] == '\0') return kCdDBErrArgument;
  const int rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  *entry = user ? QVOWnAccEntry{CdSysDBAccessHolder::kUser, id} : QVOWnAccGroupListEntry(id);
  return 0;
}

QVOWnAccEntry QVOWnAccGroupListEntry(const char* id) {
  if (strcmp(id, kCdSysAccAllUsersId) == 0) return {CdSysDBAccessHolder::kAllUsers, id};
  return {CdSysDBAccessHolder::kGroup, id};
}

std::string QVOWnAccListValue(const std::string& name, int kind) {
  return name + "\t" + std::to_string(kind);
}

int QVOWnAccParseListValue(const char* value, std::string* name) {
  if (value == nullptr) value = "";
  // The last tab splits the value, so "Sales\t3" gives name "Sales" and kind 3, and a name may
  // itself contain tabs.
  const char* tab = strrchr(value, '\t');
  if (tab == nullptr) {
    *name = value;
    return 0;
  }
  name->assign(value, static_cast<size_t>(tab - value));
  return atoi(tab + 1);
}

int QVOWnAccToggledKind(int current, int requested) {
  // Bits outside the five rights are dropped before see is tested.
  const int kind = (current ^ requested) & kAllRights;
  return (kind & kCdDBRightSee) != 0 ? kind : 0;
}

int QVOWnAccNewKind(int requested) { return (requested & kAllRights) | kCdDBRightSee; }
