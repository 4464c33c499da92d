#ifndef QVO_CDDB_CDSYSDBDYNAMICATT_H_
#define QVO_CDDB_CDSYSDBDYNAMICATT_H_

#include <string>
#include <vector>

#include "cddb/CdSysDB.h"

// The attachment table of one attachment column (prefix + "_TBLATT" + table id + column
// name): rows of ID (the data row), ATTACH_ID (the attachment's number within the row),
// DISPNAME, MIMETYPE and ATTACH_BIN (the file's bytes), deleted with their data row.
//
// The ID of a data row is an id (-1099 null, -1108 longer than 12 characters, -1109 not safe
// in SQL text); column names must be letters, digits and "_" (-1109). -1099 for a null
// connection, -1101 for an empty table name; statuses of CdDB and the connection pass
// through.
class CdSysDBDynamicAtt : public CdSysDB {
 public:
  // table_id must be letters and digits and column_name a physical column name ("COL" and
  // nine digits); otherwise the table name stays empty.
  CdSysDBDynamicAtt(const char* prefix, const CdDBDialect& dialect, const char* table_id,
                    const char* column_name);
  ~CdSysDBDynamicAtt() override;

  // Deletes the rows whose key column (null for "ID") equals the key value (escaped).
  [[nodiscard]] virtual int RemoveAttachment(CdDBConnection* connection, const char* key_column,
                                             const char* key_value);
  // Inserts an attachment of the data row id. Its bytes are the content of binary_path, or
  // the text of the file content_path (read whole: -1602 when it cannot be read); give one.
  [[nodiscard]] virtual int AddAttachment(CdDBConnection* connection, const char* id,
                                          const char* binary_path, const char* dispname,
                                          const char* mimetype, int attach_id,
                                          const char* content_path);
  // Inserts an attachment whose further columns are bound to long texts, in order.
  [[nodiscard]] int AddAttachmentEx(CdDBConnection* connection, const char* id,
                                    const char* dispname, const char* mimetype, int attach_id,
                                    const std::vector<std::string>& columns,
                                    const std::vector<std::string>& long_texts);
  // Selects ATTACH_ID, DISPNAME, MIMETYPE and the size of ATTACH_BIN in bytes (binsize) of
  // the attachments of the data row, in ATTACH_ID order.
  [[nodiscard]] int ListAttachments(CdDBConnection* connection, const char* id);
  // The values of the named columns of one attachment, in order (*values empty on failure).
  // -1106 when the attachment does not exist.
  [[nodiscard]] int GetAttachmentColumns(CdDBConnection* connection, const char* id, int attach_id,
                                         const std::vector<std::string>& columns,
                                         std::vector<std::string>* values);
  // Writes the bytes of one attachment to a file (created or truncated, permissions 0644).
  // -1106 when the attachment does not exist.
  [[nodiscard]] int SaveAttachmentToFile(CdDBConnection* connection, const char* id, int attach_id,
                                         const char* path);
  // Writes the bytes of one attachment, read as text, to a file (created or truncated,
  // permissions 0644): -1603 when it cannot be written, -1106 when the attachment does not
  // exist.
  [[nodiscard]] int SaveAttachmentTextToFile(CdDBConnection* connection, const char* id,
                                             int attach_id, const char* path);
};

#endif  // QVO_CDDB_CDSYSDBDYNAMICATT_H_
