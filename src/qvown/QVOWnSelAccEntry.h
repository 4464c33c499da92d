#ifndef QVO_QVOWN_QVOWNSELACCENTRY_H_
#define QVO_QVOWN_QVOWNSELACCENTRY_H_

#include <string>

#include "cddb/CdSysDBTableAccess.h"

// One entry of the access selection: all users, a group or a user, by its id.
struct QVOWnAccEntry {
  CdSysDBAccessHolder holder;
  std::string id;
};

// The entry's id on the page: "0" for all users, the group id, "_" + the user id.
std::string QVOWnAccPageId(const QVOWnAccEntry& entry);
// The entry of a page id into *entry: -1099 when the id (after the "_" of a user) is empty,
// -1108 / -1109 when it is too long / not safe (CdDBCheckId); *entry is then a group with an
// empty id.
[[nodiscard]] int QVOWnAccParsePageId(const char* page_id, QVOWnAccEntry* entry);
// The entry of an id of the group list, where "0" stands for all users.
QVOWnAccEntry QVOWnAccGroupListEntry(const char* id);

// The value kept for an entry in the working lists: its name, a tab and its access kind.
std::string QVOWnAccListValue(const std::string& name, int kind);
// The access kind of a kept value (0 without a tab) and its name into *name.
int QVOWnAccParseListValue(const char* value, std::string* name);

// The kind of an entry after the bits of `requested` are toggled (bits 0 to 4); 0 when it has
// lost the see right, which removes the entry.
int QVOWnAccToggledKind(int current, int requested);
// The kind of a new entry asked with `requested`: see is always granted.
int QVOWnAccNewKind(int requested);

#endif  // QVO_QVOWN_QVOWNSELACCENTRY_H_
