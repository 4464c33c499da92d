/*
 * Holds key/value text pairs read from named catalogue files, answers lookups by key, and keeps
 * the seven weekday names found on their first request.
 */
#include "qvobase/QVOioObjLocalize.h"

#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"

namespace {

const char* const kFullNameKeys[7] = {"comweeksunday",    "comweekmonday",   "comweektuesday",
                                      "comweekwednesday", "comweekthursday", "comweekfriday",
                                      "comweeksaturday"};
const char* const kShortNameKeys[7] = {"comweeksun", "comweekmon", "comweektue", "comweekwed",
                                       "comweekthu", "comweekfri", "comweeksat"};

}  // namespace

int QVOioObjLocalize::GetKind(NUString* kind) const { return kind->Assign(name_.CStr()); }

int QVOioObjLocalize::Load(const char* name) {
  if (name == nullptr) return kQVOErrArgument;
  int rc = name_.Assign(name);
  if (rc != kNUOk) return rc;
  NUFileIO file;
  file.SetNoLock(true);
  rc = file.Read(*this, false, false, false);
  // A catalogue file that does not exist adds nothing and is not an error.
  if (rc == kNUErrMissing) return kNUOk;
  return rc;
}

const char* QVOioObjLocalize::Lookup(const char* key) const {
  const char* value = nullptr;
  if (key == nullptr || GetValue(key, &value) != kNUOk) return nullptr;
  return value;
}

const char* QVOioObjLocalize::WeekdayName(int weekday, bool short_name) {
  if (weekday < 0 || weekday > 6) return nullptr;
  // The names are looked up once; a later Load does not change the kept pointers.
  if (!weekday_names_loaded_) LoadWeekdayNames();
  return short_name ? short_names_[weekday] : full_names_[weekday];
}

void QVOioObjLocalize::LoadWeekdayNames() {
  // Set before the lookups, so names missing now stay null and are not sought again.
  weekday_names_loaded_ = true;
  // The value buffers of a pair stay where they are when later loads grow the list.
  for (int day = 0; day < 7; ++day) {
    full_names_[day] = Lookup(kFullNameKeys[day]);
    short_names_[day] = Lookup(kShortNameKeys[day]);
  }
}
