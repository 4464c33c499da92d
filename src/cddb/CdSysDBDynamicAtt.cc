/*
 * Keeps the attachments of one attachment column in a table of their own, one row per attachment,
 * keyed by the data row's ID and the ATTACH_ID within it. The constructor derives the table name,
 * and every public method is a no-op with kCdDBErrNothing while that name is empty. Each method
 * first runs the same checks through CheckRowAccess or CheckPlainName, then does its database work
 * inside CdDBGuarded. Reads share SelectAttachment, which builds the SQL and copies row 1 into a
 * vector. Bytes go in through WriteBinaryFromFile after the row is inserted, and come out piece by
 * piece through a sink.
 */
#include "cddb/CdSysDBDynamicAtt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBFileTarget.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// A column name of an attachment table: letters, digits and "_".
int CheckPlainName(const char* name) {
  // A null or empty name is an argument error, not an unsafe one.
  if (CdDBIsEmptyText(name)) return kCdDBErrArgument;
  for (const char* p = name; *p != '\0'; ++p) {
    // Only ASCII letters, digits and '_' pass, so the name can be put into SQL text unquoted.
    bool plain = (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                 *p == '_';
    if (!plain) return kCdDBErrIdUnsafe;
  }
  return kCdDBOk;
}

// The where condition of one attachment of a checked data row id.
std::string AttachmentWhere(const char* id, int attach_id) {
  // The id is placed between quotes unescaped, so callers pass only an id that CdDBCheckId
  // accepted; for id "A1" and 3 this gives ID='A1' and ATTACH_ID=3.
  return std::string("ID='") + id + "' and ATTACH_ID=" + std::to_string(attach_id);
}

// The statuses AddAttachmentEx hands to SetLastDBError; any other status is returned without being
// recorded.
bool RecordedByAddEx(int status) {
  return status == kCdDBErrNoRowUpdated || status == kCdDBErrDeadlock ||
         status == kCdDBErrTooLong || status == kCdDBErrDuplicateKey || status == kCdDBErrTimeout ||
         status == kCdDBErrConstraint;
}

}  // namespace

CdSysDBDynamicAtt::CdSysDBDynamicAtt(const char* prefix, const CdDBDialect& dialect,
                                     const char* table_id, const char* column_name)
    : CdSysDB(prefix, dialect) {
  // Both names are checked before they are joined into the table name, e.g. prefix "P", table
  // "T1", column "COL000000001" give "P_TBLATTT1COL000000001".
  bool column_ok = CdColumnCheckName(column_name) == 0 && strncmp(column_name, "COL", 3) == 0;
  // On a refused name no table name is set, and every operation then returns kCdDBErrNothing.
  if (CdColumnCheckTableId(table_id) != 0 || !column_ok) return;
  SetTableName((GetPrefix() + "_TBLATT" + table_id + column_name).c_str());
}

CdSysDBDynamicAtt::~CdSysDBDynamicAtt() = default;

int CdSysDBDynamicAtt::RemoveAttachment(CdDBConnection* connection, const char* key_column,
                                        const char* key_value) {
  // The key value is checked before the table name, so a null connection or empty value is an
  // argument error even for an unnamed table.
  if (connection == nullptr || CdDBIsEmptyText(key_value)) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  const char* column = key_column == nullptr ? "ID" : key_column;
  // The column name goes into SQL unquoted and must be plain; the value is escaped instead, since
  // it need not be an id.
  int rc = CheckPlainName(column);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where = std::string(column) + "='";
    CdDBEscape(Dialect(), key_value, &where);
    where += '\'';
    return Delete(connection, where.c_str());
  });
}

int CdSysDBDynamicAtt::CheckRowAccess(CdDBConnection* connection, const char* id) const {
  if (connection == nullptr) return kCdDBErrArgument;
  // The table-name check comes before the id check, so an unnamed table reports kCdDBErrNothing
  // whatever the id.
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBCheckId(id);
}

int CdSysDBDynamicAtt::AddAttachment(CdDBConnection* connection, const char* id,
                                     const char* binary_path, const char* dispname,
                                     const char* mimetype, int attach_id,
                                     const char* content_path) {
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  bool has_binary = !CdDBIsEmptyText(binary_path);
  bool has_content = !CdDBIsEmptyText(content_path);
  // ATTACH_BIN has one value: one file feeds it.
  if (has_binary && has_content) return kCdDBErrArgument;
  if (has_content) {
    // The content goes in as bytes, like a binary file: as text it would be converted by the
    // database's encoding and cut at a zero byte.
    struct stat info {};
    // The content file is checked before anything is inserted: a missing, non-regular or
    // unreadable file adds no row.
    if (stat(content_path, &info) != 0 || !S_ISREG(info.st_mode) ||
        access(content_path, R_OK) != 0) {
      return kCdDBErrReadAttachment;
    }
  }
  const char* path = has_binary ? binary_path : (has_content ? content_path : nullptr);
  rc = CdDBGuarded([&] {
    // Values left from an earlier statement are cleared so that only this row's columns are
    // inserted.
    ClearValues();
    std::string number = std::to_string(attach_id);
    int rc = SetStrValue("ID", id);
    if (rc == 0) rc = SetValue("ATTACH_ID", number.c_str());
    if (rc == 0) rc = SetStrValue("DISPNAME", dispname);
    if (rc == 0) rc = SetStrValue("MIMETYPE", mimetype);
    if (rc == 0) rc = Insert(connection, nullptr, nullptr);
    // Without a file the inserted row stands on its own, with no bytes written.
    if (rc != 0 || path == nullptr) return rc;
    // The row comes first and its bytes after it, in pieces.
    std::string where = AttachmentWhere(id, attach_id);
    // The row must exist before this call, because the bytes are written into the row that the
    // where condition selects.
    rc = connection->WriteBinaryFromFile(GetTableName().c_str(), "ATTACH_BIN", where.c_str(), path);
    // An attachment whose file could not be stored is not added.
    if (rc != 0) static_cast<void>(Delete(connection, where.c_str()));
    return rc;
  });
  // For content_path the file errors of the write are reported as the attachment read error; for
  // binary_path they pass through unchanged.
  if (has_content && (rc == kCdDBErrStatFile || rc == kCdDBErrOpenFile || rc == kCdDBErrReadFile)) {
    return kCdDBErrReadAttachment;
  }
  return rc;
}

int CdSysDBDynamicAtt::AddAttachmentEx(CdDBConnection* connection, const char* id,
                                       const char* dispname, const char* mimetype, int attach_id,
                                       const std::vector<std::string>& columns,
                                       const std::vector<std::string>& long_texts) {
  // Each column needs exactly one text, because the i-th text is bound to the i-th "?"
  // placeholder.
  if (columns.size() != long_texts.size()) return kCdDBErrArgument;
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  for (const std::string& column : columns) {
    rc = CheckPlainName(column.c_str());
    if (rc != 0) return rc;
  }
  rc = CdDBGuarded([&] {
    ClearValues();
    std::string number = std::to_string(attach_id);
    int rc = SetStrValue("ID", id);
    if (rc == 0) rc = SetValue("ATTACH_ID", number.c_str());
    if (rc == 0) rc = SetStrValue("DISPNAME", dispname);
    if (rc == 0) rc = SetStrValue("MIMETYPE", mimetype);
    for (const std::string& column : columns) {
      // Each extra column gets a "?" placeholder instead of its value, so long texts are bound,
      // not put into the SQL text.
      if (rc == 0) rc = SetValue(column.c_str(), "?");
    }
    if (rc != 0) return rc;
    std::string sql;
    rc = BuildInsert(&sql);
    if (rc != 0) return rc;
    std::vector<const char*> texts;
    texts.reserve(long_texts.size());
    for (const std::string& text : long_texts) texts.push_back(text.c_str());
    // The texts' pointers stay valid because long_texts outlives this call.
    return connection->Execute(sql.c_str(), nullptr, nullptr, texts.data(),
                               static_cast<int>(texts.size()));
  });
  if (RecordedByAddEx(rc)) SetLastDBError(rc);
  return rc;
}

int CdSysDBDynamicAtt::ListAttachments(CdDBConnection* connection, const char* id) {
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string sql = std::string("select ATTACH_ID,DISPNAME,MIMETYPE,") +
                      Dialect().ByteLengthFunction() + "(ATTACH_BIN) as binsize from " +
                      GetTableName() + " where ID='" + id + "' order by ATTACH_ID";
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    return Select(connection, 0, 0);
  });
}

int CdSysDBDynamicAtt::SelectAttachment(CdDBConnection* connection, const char* id, int attach_id,
                                        const std::string& select_list, size_t count,
                                        std::vector<std::string>* values) {
  int rc = CdDBGuarded([&] {
    std::string sql = "select " + select_list + " from " + GetTableName() + " where " +
                      AttachmentWhere(id, attach_id);
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    int rc = Select(connection, 0, 0);
    if (rc != 0) return rc;
    // Select succeeding with no rows means the attachment does not exist; rows are numbered from
    // 1.
    if (GetRowCount() < 1) return kCdDBErrNoSuchRow;
    for (size_t i = 0; i < count; ++i) {
      const char* value = nullptr;
      rc = GetValue(1, static_cast<int>(i), &value);
      if (rc != 0) return rc;
      // A SQL NULL becomes an empty string, so *values always holds count entries on success.
      values->push_back(value == nullptr ? "" : value);
    }
    return kCdDBOk;
  });
  // Values pushed before a failing column are dropped, so a failure never leaves a partial list.
  if (rc != 0) values->clear();
  return rc;
}

int CdSysDBDynamicAtt::GetAttachmentColumns(CdDBConnection* connection, const char* id,
                                            int attach_id, const std::vector<std::string>& columns,
                                            std::vector<std::string>* values) {
  if (values == nullptr) return kCdDBErrArgument;
  // *values is cleared before any check, so it is empty on every early failure too.
  values->clear();
  if (columns.empty()) return kCdDBErrArgument;
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  for (const std::string& column : columns) {
    rc = CheckPlainName(column.c_str());
    if (rc != 0) return rc;
  }
  return CdDBGuarded([&] {
    std::string select_list;
    for (const std::string& column : columns) {
      // Joined with commas in the given order, e.g. {"COLA","COLB"} gives "COLA,COLB", so values
      // line up with columns.
      if (!select_list.empty()) select_list += ',';
      select_list += column;
    }
    return SelectAttachment(connection, id, attach_id, select_list, columns.size(), values);
  });
}

int CdSysDBDynamicAtt::GetAttachmentInfo(CdDBConnection* connection, const char* id, int attach_id,
                                         std::string* dispname, std::string* mimetype,
                                         int64_t* size) {
  // Outputs are reset before the checks, so they read empty and 0 on any failure.
  if (dispname == nullptr || mimetype == nullptr || size == nullptr) return kCdDBErrArgument;
  dispname->clear();
  mimetype->clear();
  *size = 0;
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::vector<std::string> values;
    std::string select_list =
        std::string("DISPNAME,MIMETYPE,") + Dialect().ByteLengthFunction() + "(ATTACH_BIN)";
    int rc = SelectAttachment(connection, id, attach_id, select_list, 3, &values);
    if (rc != 0) return rc;
    *dispname = values[0];
    *mimetype = values[1];
    *size = strtoll(values[2].c_str(), nullptr, 10);
    return kCdDBOk;
  });
}

int CdSysDBDynamicAtt::ReadAttachment(CdDBConnection* connection, const char* id, int attach_id,
                                      const CdAttachmentSink& sink) {
  // An empty sink is refused before any database work.
  if (!sink) return kCdDBErrArgument;
  int rc = CheckRowAccess(connection, id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where = AttachmentWhere(id, attach_id);
    return connection->ReadBinary(GetTableName().c_str(), "ATTACH_BIN", where.c_str(), sink);
  });
}

int CdSysDBDynamicAtt::SaveAttachmentToFile(CdDBConnection* connection, const char* id,
                                            int attach_id, const char* path) {
  if (CdDBIsEmptyText(path)) return kCdDBErrArgument;
  // The file is made at the first piece, so that a missing attachment leaves no file; an
  // empty one still gets its empty file.
  CdDBFileTarget file;
  bool created = false;
  auto create = [&] {
    created = true;
    return file.Create(path);
  };
  int rc = ReadAttachment(connection, id, attach_id, [&](const char* bytes, size_t length) {
    // The file is created lazily, only when the first piece arrives; a create failure stops the
    // reading with its status.
    int rc = created ? kCdDBOk : create();
    return rc != 0 ? rc : file.Append(bytes, length);
  });
  // A read that succeeded without a single piece is an empty attachment, so its empty file is made
  // here.
  if (rc == 0 && !created) rc = create();
  if (rc == 0) rc = file.Close();
  // Only a file this call set out to create is removed, so a failure before the first piece leaves
  // any existing file at path alone.
  if (rc != 0 && created) unlink(path);
  return rc;
}

int CdSysDBDynamicAtt::SaveAttachmentTextToFile(CdDBConnection* connection, const char* id,
                                                int attach_id, const char* path) {
  int rc = SaveAttachmentToFile(connection, id, attach_id, path);
  // The file errors are mapped to the attachment write error; all other statuses pass through.
  if (rc == kCdDBErrOpenFile || rc == kCdDBErrWriteFile) return kCdDBErrWriteAttachment;
  return rc;
}
