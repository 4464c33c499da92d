/*
 * Keeps a per-user key and value record file in the temporary directory in step with query rows
 * and key lists. Each change method loads the file through LoadForChange, where a missing file
 * counts as empty, edits the pairs held by the QVOioObj base, and ends with Store, which writes
 * the whole record back. Fill and CopyFrom clear the pairs instead of merging into them. The
 * helpers in the anonymous namespace resolve column positions and read cells, logging each failed
 * read, so callers pass the status straight through. Rows are read from 1 through RowCount.
 */
#include "qvobase/QVOioObjTemp.h"

#include <cerrno>
#include <cstring>

#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"

namespace {

// Positions of the key and value columns; -10020 (logged) when one is missing.
int FindColumns(const NUQueryResult& rows, const char* key_column, const char* value_column,
                int* key, int* value) {
  *key = rows.FindColumn(key_column);
  // A negative position from FindColumn means the column is absent, and that position is what gets
  // logged.
  if (*key < 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] col=[%s]", *key, key_column);
    return kQVOErrColumn;
  }
  *value = rows.FindColumn(value_column);
  if (*value < 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] col=[%s]", *value, value_column);
    return kQVOErrColumn;
  }
  return kNUOk;
}

int ReadCell(const NUQueryResult& rows, int row, int column, const char** value) {
  int rc = rows.GetValue(row, column, value);
  if (rc != kNUOk) QVO_LOG_LINE("[%s:%d] ret=[%d] row=[%d] col=[%d]", rc, row, column);
  return rc;
}

// The value column's text in the first row whose key column holds `key`; "" when none.
int LookUpRow(const NUQueryResult& rows, int key_column, int value_column, const char* key,
              const char** value) {
  *value = "";
  // Only the first matching row counts, so a key repeated in the rows takes its first value; a
  // failed key read ends the scan with that status.
  for (int row = 1; row <= rows.RowCount(); ++row) {
    const char* cell = nullptr;
    int rc = ReadCell(rows, row, key_column, &cell);
    if (rc != kNUOk) return rc;
    if (cell == nullptr || strcmp(cell, key) != 0) continue;
    return ReadCell(rows, row, value_column, value);
  }
  return kNUOk;
}

}  // namespace

int QVOioObjTemp::SetName(const char* name) {
  if (name == nullptr || *name == '\0' || !QVOIsPlainName(name)) return kQVOErrArgument;
  return name_.Assign(name);
}

int QVOioObjTemp::GetKind(NUString* kind) const {
  kind->Clear();
  if (name_.IsEmpty()) return kQVOErrArgument;
  return kind->Format("tmp%s", name_.CStr());
}

int QVOioObjTemp::GetDirectory(NUString* directory) const {
  return QVOCurrentTempDir(directory, true);
}

int QVOioObjTemp::Load() {
  Clear();
  NUFileIO reader;
  reader.SetNoLock(true);
  return reader.Read(*this, false, false, true);
}

int QVOioObjTemp::LoadForChange() {
  int rc = Load();
  // A missing file is treated as an empty record: Load has already cleared the pairs, so the
  // change starts from nothing.
  if (rc != kNUOk && rc != kNUErrMissing) return kQVOErrTempRead;
  return kNUOk;
}

int QVOioObjTemp::Store() {
  NUFileIO writer;
  int rc = writer.Write(*this, false, false);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrTempWrite;
  }
  return kNUOk;
}

int QVOioObjTemp::Fill(const NUQueryResult& rows, const char* key_column,
                       const char* value_column) {
  int key = 0;
  int value = 0;
  // Columns are checked before Clear, so a missing column leaves the in-memory pairs and the file
  // untouched.
  int rc = FindColumns(rows, key_column, value_column, &key, &value);
  if (rc != kNUOk) return rc;
  Clear();
  for (int row = 1; row <= rows.RowCount(); ++row) {
    const char* key_text = nullptr;
    const char* value_text = nullptr;
    rc = ReadCell(rows, row, key, &key_text);
    if (rc != kNUOk) return rc;
    rc = ReadCell(rows, row, value, &value_text);
    if (rc != kNUOk) return rc;
    // A null key cell becomes the empty key, while the value text goes to SetLine as it was read.
    rc = SetLine(key_text == nullptr ? "" : key_text, value_text);
    if (rc != kNUOk) return rc;
  }
  // A row failure returns before Store, so the file keeps its old contents even though the
  // in-memory pairs are partly replaced.
  return Store();
}

int QVOioObjTemp::AddKeys(const std::vector<const char*>& keys, const NUQueryResult* rows,
                          const char* key_column, const char* value_column) {
  int key = 0;
  int value = 0;
  int rc = kNUOk;
  if (rows != nullptr) {
    rc = FindColumns(*rows, key_column, value_column, &key, &value);
    if (rc != kNUOk) return rc;
  }
  // The file is loaded after the column check, so existing pairs survive and SetValue merges new
  // keys into them.
  rc = LoadForChange();
  if (rc != kNUOk) return rc;
  for (const char* name : keys) {
    if (name == nullptr || *name == '\0') continue;
    const char* text = "";
    if (rows != nullptr) {
      // Example: with keys {"a","b"} and rows holding only a with 1, a gets "1" and b gets "",
      // because LookUpRow returns kNUOk with the empty text when no row matches.
      rc = LookUpRow(*rows, key, value, name, &text);
      if (rc != kNUOk) return rc;
    }
    rc = SetValue(name, text);
    if (rc != kNUOk) return rc;
  }
  return Store();
}

int QVOioObjTemp::RemoveKeys(const std::vector<const char*>& keys) {
  int rc = LoadForChange();
  if (rc != kNUOk) return rc;
  for (const char* name : keys) {
    // Remove's result is ignored; only the load and the final Store decide the status.
    if (name != nullptr && *name != '\0') Remove(name);
  }
  return Store();
}

int QVOioObjTemp::CopyFrom(QVOioObjTemp& source) {
  // The source is loaded into its own pairs, so after the call the source object holds its file's
  // contents.
  int rc = source.LoadForChange();
  if (rc != kNUOk) return rc;
  Clear();
  const char* name = nullptr;
  const char* value = nullptr;
  // Entries are read by index from 0 until GetEntry reports anything other than kNUOk, which ends
  // the copy.
  for (int i = 0; source.GetEntry(i, &name, &value) == kNUOk; ++i) {
    rc = SetLine(name, value);
    if (rc != kNUOk) return rc;
  }
  return Store();
}
