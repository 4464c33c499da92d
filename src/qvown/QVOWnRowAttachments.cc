#include "qvown/QVOWnRowAttachments.h"

#include <cerrno>
#include <cstring>

#include "cddb/CdDB.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttachName.h"
#include "qvown/QVOWnStatus.h"

namespace {

// The attribute type of long-text content, which the table takes as text rather than bytes.
constexpr const char* kLongTextType = "16";

bool IsGiven(const char* text) { return text != nullptr && *text != '\0'; }

// The physical column of a form field: its name without the parameter scheme's "sv_" or "ds_".
const char* ColumnOfSetKey(const char* set_key) {
  for (const char* scheme : {"sv_", "ds_"}) {
    if (strncmp(set_key, scheme, strlen(scheme)) == 0) return set_key + strlen(scheme);
  }
  return set_key;
}

// Makes the listed attachments (rows 1 to n of `list`) entries 1 to n of the set.
int AddListedEntries(const CdSysDBDynamicAtt& list, QVOioObjAttach* store) {
  const char* const names[] = {"DISPNAME", "MIMETYPE", "binsize"};
  int columns[3] = {};
  for (int i = 0; i < 3; ++i) {
    columns[i] = list.GetColumnIndex(names[i]);
    if (columns[i] < 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", columns[i]);
      return kQVOErrColumn;
    }
  }
  for (int row = 1; row <= list.GetRowCount(); ++row) {
    const char* values[3] = {};
    for (int i = 0; i < 3; ++i) {
      int rc = list.GetValue(row, columns[i], &values[i]);
      if (rc != 0) {
        QVO_LOG_LINE("[%s:%d] ret=[%d] row=[%d] col=[%d]", rc, row, columns[i]);
        return kQVOErrColumn;
      }
    }
    QVOAttachEntry entry;
    NUString extension;
    int rc = QVOAttachSafeExtension(values[0], &extension);
    if (rc == 0) rc = entry.stored_name.Format("att%04d%s", row, extension.CStr());
    if (rc == 0) rc = entry.shown_name.Assign(values[0]);
    if (rc == 0) rc = entry.content_type.Assign(values[1]);
    if (rc == 0) rc = entry.size.Assign(values[2]);
    if (rc == 0) rc = store->AddEntry(entry, row);
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
      return rc;
    }
  }
  return 0;
}

// Writes the bytes of attachment n of the row into the stored file of entry n, for every
// entry. One file that cannot be written does not keep the others from the user.
int WriteStoredFiles(CdDBConnection* connection, CdSysDBDynamicAtt* table, const char* set_key,
                     const char* row_id, const QVOioObjAttach& store) {
  for (int number = 1; number <= store.LastNumber(); ++number) {
    QVOAttachEntry entry;
    NUString set_directory;
    NUString stored_path;
    int rc = store.GetEntry(number, &entry);
    if (rc == 0) {
      rc = store.GetFilePathOf(set_key, entry.shown_name.CStr(), number, &set_directory,
                               &stored_path);
    }
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", rc, errno);
      return rc;
    }
    rc = table->SaveAttachmentToFile(connection, row_id, number, stored_path.CStr());
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] iret=[%d] id=[%s] db=[%d:%s]", rc, row_id, connection->GetErrorCode(),
                   connection->GetErrorMessage());
    }
  }
  return 0;
}

// The stored file of an entry: a name in the set's directory, or the full path of the file
// in the area that the entry was taken over from.
int StoredPath(const NUString& set_directory, const QVOAttachEntry& entry, NUString* path) {
  if (strchr(entry.stored_name.CStr(), '/') != nullptr) {
    return path->Assign(entry.stored_name.CStr());
  }
  return path->Format("%s%s", set_directory.CStr(), entry.stored_name.CStr());
}

// Inserts the set's attachments in number order as ATTACH_IDs 1, 2, ... of the row.
int AddSetToRow(CdDBConnection* connection, CdSysDBDynamicAtt* table, const char* table_id,
                const char* row_id, const NUString& set_directory, const QVOioObjAttach& store) {
  QVOAttachEntry entry;
  int attach_id = 0;
  int number = 0;
  int found = 0;
  for (; store.NextNumber(number, &found, &entry) == 0; number = found) {
    NUString path;
    int rc = StoredPath(set_directory, entry, &path);
    if (rc == 0) {
      bool long_text = entry.attribute_type.Str() == kLongTextType;
      rc = table->AddAttachment(connection, row_id, long_text ? nullptr : path.CStr(),
                                entry.shown_name.CStr(), entry.content_type.CStr(), ++attach_id,
                                long_text ? path.CStr() : nullptr);
    }
    if (rc != 0) {
      QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, table_id, connection->GetErrorCode(),
                   connection->GetErrorMessage());
      return kWnErrRowAttAdd;
    }
  }
  return 0;
}

}  // namespace

int LoadRowAttachments(CdDBConnection* connection, const char* area, const char* table_id,
                       const char* set_key, const char* row_id, QVOioObjAttach* store) {
  if (connection == nullptr || store == nullptr) return kQVOErrArgument;
  int rc = store->SetArea(area);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return rc;
  }
  // A set that is there already holds the user's edits since the form was opened.
  rc = store->Load(set_key);
  if (rc == 0) return 0;
  if (rc != kNUErrMissing) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return rc;
  }
  if (!IsGiven(row_id)) return 0;

  CdSysDBDynamicAtt table(kCdDBTablePrefix, connection->Dialect(), table_id,
                          ColumnOfSetKey(set_key));
  rc = CdDBCheckId(row_id);
  if (rc != 0) return rc;
  rc = table.ListAttachments(connection, row_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] id=[%s] db=[%d:%s]", rc, row_id, connection->GetErrorCode(),
                 connection->GetErrorMessage());
    return kWnErrRowAttList;
  }
  rc = AddListedEntries(table, store);
  if (rc != 0) return rc;
  rc = WriteStoredFiles(connection, &table, set_key, row_id, *store);
  if (rc != 0) return rc;
  rc = store->Store();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", rc, errno);
    return kQVOErrTempWrite;
  }
  return 0;
}

int SaveRowAttachments(CdDBConnection* connection, const char* area, const char* table_id,
                       const char* row_id, const char* column, const char* prefix,
                       const char* suffix, const char* page_id, QVOioObjAttachPid* store) {
  if (connection == nullptr || store == nullptr || row_id == nullptr || column == nullptr ||
      prefix == nullptr) {
    return kWnErrArgument;
  }
  int rc = 0;
  if (IsGiven(page_id)) {
    rc = store->SetPageId(page_id);
    if (rc != 0) return rc;
  }
  CdSysDBDynamicAtt table(kCdDBTablePrefix, connection->Dialect(), table_id, column);
  rc = table.RemoveAttachment(connection, "ID", row_id);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] key=[%s:%s] db=[%d:%s]", rc, "ID", row_id,
                 connection->GetErrorCode(), connection->GetErrorMessage());
    return kWnErrRowAttDelete;
  }

  rc = store->SetArea(area);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return kWnErrRowAttArea;
  }
  NUString set_key;
  rc = IsGiven(suffix) ? set_key.Format("%s%s_%s", prefix, column, suffix)
                       : set_key.Format("%s%s", prefix, column);
  NUString directory;
  NUString set_directory;
  if (rc == 0) rc = store->Load(set_key.CStr());
  // A missing set is an empty one: the row keeps no attachments.
  if (rc == kNUErrMissing) return 0;
  if (rc == 0) rc = store->GetDirectory(&directory);
  if (rc == 0) rc = set_directory.Format("%s%s/", directory.CStr(), set_key.CStr());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return kWnErrRowAttSet;
  }
  return AddSetToRow(connection, &table, table_id, row_id, set_directory, *store);
}
