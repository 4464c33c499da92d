#ifndef QVO_QVOBASE_QVOIOOBJTEMP_H_
#define QVO_QVOBASE_QVOIOOBJTEMP_H_

#include <vector>

#include "nu/NUQueryResult.h"
#include "nu/NUString.h"
#include "qvobase/QVOioObj.h"

// A temporary record file of the current user, "tmp" + name in the user's temporary
// directory: the working lists of check lists and selection pop-ups, one key and value per
// pair. Every change reads the file (without lock) and writes it back.
class QVOioObjTemp : public QVOioObj {
 public:
  // The name of the record. -10001 (name unchanged) for a null or empty name or one with
  // "/" or "..".
  [[nodiscard]] int SetName(const char* name);
  // "tmp" + name; -10001 before a name is set.
  [[nodiscard]] int GetKind(NUString* kind) const override;
  // The user's temporary directory, with "/".
  [[nodiscard]] int GetDirectory(NUString* directory) const override;

  // Replaces the pairs by the file's (read without lock, tab and "#" kept in values).
  // NUFileIO::Read's results; -16 leaves the record empty.
  [[nodiscard]] int Load();
  // Replaces the file by one pair per row of `rows`: the texts of the key and value columns.
  // -10020 for a missing column, a row read failure as returned, -10031 write failure.
  [[nodiscard]] int Fill(const NUQueryResult& rows, const char* key_column,
                         const char* value_column);
  // Adds every non-empty key (a key already present gets the new value): with `rows`, the
  // value is that of the row whose key column holds the key, else (or when no row does) the
  // empty text. -10020 for a missing column, -10030 when the file cannot be read (a missing
  // file is empty), a row read failure as returned, -10031 write failure.
  [[nodiscard]] int AddKeys(const std::vector<const char*>& keys, const NUQueryResult* rows,
                            const char* key_column, const char* value_column);
  // Removes every pair whose name is one of the non-empty keys. -10030, -10031 as AddKeys.
  [[nodiscard]] int RemoveKeys(const std::vector<const char*>& keys);
  // Replaces the file by the pairs of `source`'s file (a missing one gives an empty file).
  // -10030 when the source cannot be read, -10031 write failure.
  [[nodiscard]] int CopyFrom(QVOioObjTemp& source);

 private:
  // Load for a change: -10030 for failures other than a missing file.
  [[nodiscard]] int LoadForChange();
  // Writes the pairs; -10031 (logged) on failure.
  [[nodiscard]] int Store();

  NUString name_;
};

#endif  // QVO_QVOBASE_QVOIOOBJTEMP_H_
