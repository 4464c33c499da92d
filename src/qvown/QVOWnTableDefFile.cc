/*
 * Keeps a table definition between requests in a work file of the temporary directory. Each call
 * builds the file's path afresh with SetWorkPath, then reads, writes or deletes through its own
 * NUFileIO, so the three calls share nothing but the file itself.
 */
#include "qvown/QVOWnTableDefFile.h"

#include "nu/NUFileIO.h"
#include "nu/NUString.h"
#include "nu/NUioObjList.h"
#include "qvobase/QVOSettings.h"

namespace {

constexpr int kFileMissing = -16;

int SetWorkPath(const char* name, NUioObjList* list) {
  NUString directory;
  NUString file;
  int rc = QVOCurrentTempDir(&directory, true);
  // A name "abc" gives the file "tmpabc" in the temporary directory.
  if (rc == 0) rc = file.Format("tmp%s", name);
  if (rc == 0) rc = list->SetPath(file.CStr(), directory.CStr());
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] name=[%s]", rc, name);
  return rc;
}

}  // namespace

int QVOWnReadTableDef(const char* name, const char* prefix, CdSysDBTableDef* def) {
  NUioObjList list;
  NUFileIO io;
  int rc = SetWorkPath(name, &list);
  if (rc == 0) rc = io.Read(list, false, false, false);
  if (rc == 0) rc = def->Read(list, prefix);
  // A missing file is not logged: it is the ordinary case before the first write, and the caller
  // decides what it means.
  if (rc != 0 && rc != kFileMissing) QVO_LOG_LINE("[%s:%d] ret=[%d] name=[%s]", rc, name);
  return rc;
}

int QVOWnWriteTableDef(const char* name, const CdSysDBTableDef& def) {
  NUioObjList list;
  NUFileIO io;
  int rc = SetWorkPath(name, &list);
  if (rc == 0) rc = def.Save(&list);
  if (rc == 0) rc = io.Write(list, false, false);
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] name=[%s]", rc, name);
  return rc;
}

int QVOWnDeleteTableDef(const char* name) {
  NUioObjList list;
  NUFileIO io;
  int rc = SetWorkPath(name, &list);
  if (rc == 0) rc = io.Delete(list, false, true);
  if (rc == kFileMissing) return 0;
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d] name=[%s]", rc, name);
  return rc;
}
