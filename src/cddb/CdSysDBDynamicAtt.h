#ifndef QVO_CDDB_CDSYSDBDYNAMICATT_H_
#define QVO_CDDB_CDSYSDBDYNAMICATT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDB.h"

// Receives the bytes of an attachment in order, in pieces of at most 1 MiB; a non-zero
// result stops the reading and is returned.
using CdAttachmentSink = CdDBBinarySink;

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
  // the text of the file content_path (-1602 when it cannot be read); give one at most. The
  // file goes in piece by piece; when it cannot be read, no row is added (-1020, -1021,
  // -1022 for binary_path).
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
  // The shown name, type and size in bytes of one attachment. -1106 when it does not exist.
  // The outputs are empty and 0 on failure.
  [[nodiscard]] int GetAttachmentInfo(CdDBConnection* connection, const char* id, int attach_id,
                                      std::string* dispname, std::string* mimetype, int64_t* size);
  // Hands the bytes of one attachment to `sink`. -1106 when it does not exist.
  [[nodiscard]] int ReadAttachment(CdDBConnection* connection, const char* id, int attach_id,
                                   const CdAttachmentSink& sink);
  // Writes the bytes of one attachment to a new file (permissions 0644), piece by piece:
  // -1021 when it cannot be created, -1023 when it cannot be written. -1106 when the
  // attachment does not exist; then no file is made, and a file a failure cut short is
  // removed.
  [[nodiscard]] int SaveAttachmentToFile(CdDBConnection* connection, const char* id, int attach_id,
                                         const char* path);
  // Writes the bytes of one attachment, read as text, to a file (created or truncated,
  // permissions 0644): -1603 when it cannot be written, -1106 when the attachment does not
  // exist.
  [[nodiscard]] int SaveAttachmentTextToFile(CdDBConnection* connection, const char* id,
                                             int attach_id, const char* path);

 private:
  // The checks every operation on the rows of one data row begins with.
  int CheckRowAccess(CdDBConnection* connection, const char* id) const;
  // Selects the expressions of select_list for one attachment: *values holds row 1.
  int SelectAttachment(CdDBConnection* connection, const char* id, int attach_id,
                       const std::string& select_list, size_t count,
                       std::vector<std::string>* values);
};

#endif  // QVO_CDDB_CDSYSDBDYNAMICATT_H_
