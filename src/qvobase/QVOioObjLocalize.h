#ifndef QVO_QVOBASE_QVOIOOBJLOCALIZE_H_
#define QVO_QVOBASE_QVOIOOBJLOCALIZE_H_

#include "nu/NUString.h"
#include "qvobase/QVOioObjMsg.h"

// All named text catalogues of the run in one list: each Load adds the pairs of another
// file of the localisation directory, and a lookup finds the first pair of a key in load
// order. The settings object owns the one instance (QVOioObjApp::GetOrCreateCatalogue).
class QVOioObjLocalize : public QVOioObjMsg {
 public:
  // The name of the catalogue being loaded.
  [[nodiscard]] int GetKind(NUString* kind) const override;

  // Reads the catalogue `name` without lock and adds its pairs. -10001 for a null name; a
  // missing file is success; other read failures are returned.
  [[nodiscard]] int Load(const char* name);
  // The text of `key`, or null when it is missing.
  const char* Lookup(const char* key) const;
  // The localised full or short name of a weekday (0 = Sunday), read once and kept; null
  // outside 0-6 or when the catalogue lacks it.
  const char* WeekdayName(int weekday, bool short_name);

 private:
  void LoadWeekdayNames();

  NUString name_;
  bool weekday_names_loaded_ = false;
  const char* full_names_[7] = {};
  const char* short_names_[7] = {};
};

#endif  // QVO_QVOBASE_QVOIOOBJLOCALIZE_H_
