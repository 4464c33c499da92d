#include "cddb/CdSysDBDynamicAtt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "cddb/CdColumn.h"
#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"

namespace {

// A column name of an attachment table: letters, digits and "_".
int CheckPlainName(const char* name) {
  if (CdDBIsEmptyText(name)) return kCdDBErrArgument;
  for (const char* p = name; *p != '\0'; ++p) {
    bool plain = (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                 *p == '_';
    if (!plain) return kCdDBErrIdUnsafe;
  }
  return kCdDBOk;
}

bool RecordedByAddEx(int status) {
  return status == kCdDBErrNoRowUpdated || status == kCdDBErrDeadlock ||
         status == kCdDBErrTooLong || status == kCdDBErrDuplicateKey || status == kCdDBErrTimeout ||
         status == kCdDBErrConstraint;
}

}  // namespace

CdSysDBDynamicAtt::CdSysDBDynamicAtt(const char* prefix, const CdDBDialect& dialect,
                                     const char* table_id, const char* column_name)
    : CdSysDB(prefix, dialect) {
  bool column_ok = CdColumnCheckName(column_name) == 0 && strncmp(column_name, "COL", 3) == 0;
  if (CdColumnCheckTableId(table_id) != 0 || !column_ok) return;
  SetTableName((GetPrefix() + "_TBLATT" + table_id + column_name).c_str());
}

CdSysDBDynamicAtt::~CdSysDBDynamicAtt() = default;

int CdSysDBDynamicAtt::RemoveAttachment(CdDBConnection* connection, const char* key_column,
                                        const char* key_value) {
  if (connection == nullptr || CdDBIsEmptyText(key_value)) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  const char* column = key_column == nullptr ? "ID" : key_column;
  int rc = CheckPlainName(column);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string where = std::string(column) + "='";
    CdDBEscape(Dialect(), key_value, &where);
    where += '\'';
    return Delete(connection, where.c_str());
  });
}

int CdSysDBDynamicAtt::AddAttachment(CdDBConnection* connection, const char* id,
                                     const char* binary_path, const char* dispname,
                                     const char* mimetype, int attach_id,
                                     const char* content_path) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  bool has_binary = !CdDBIsEmptyText(binary_path);
  bool has_content = !CdDBIsEmptyText(content_path);
  // ATTACH_BIN has one parameter: one file feeds it.
  if (has_binary && has_content) return kCdDBErrArgument;
  if (has_content) {
    // The content goes in as bytes, like a binary file: a text parameter would be converted
    // by the database's encoding and cut at a zero byte.
    struct stat info {};
    if (stat(content_path, &info) != 0 || !S_ISREG(info.st_mode) ||
        access(content_path, R_OK) != 0) {
      return kCdDBErrReadAttachment;
    }
  }
  return CdDBGuarded([&] {
    ClearValues();
    std::string number = std::to_string(attach_id);
    int rc = SetStrValue("ID", id);
    if (rc == 0) rc = SetValue("ATTACH_ID", number.c_str());
    if (rc == 0) rc = SetStrValue("DISPNAME", dispname);
    if (rc == 0) rc = SetStrValue("MIMETYPE", mimetype);
    if (rc == 0) rc = SetValue("ATTACH_BIN", has_binary || has_content ? "?" : nullptr);
    if (rc != 0) return rc;
    rc = Insert(connection, has_binary ? binary_path : (has_content ? content_path : nullptr),
                nullptr);
    if (has_content &&
        (rc == kCdDBErrStatFile || rc == kCdDBErrOpenFile || rc == kCdDBErrReadFile)) {
      return kCdDBErrReadAttachment;
    }
    return rc;
  });
}

int CdSysDBDynamicAtt::AddAttachmentEx(CdDBConnection* connection, const char* id,
                                       const char* dispname, const char* mimetype, int attach_id,
                                       const std::vector<std::string>& columns,
                                       const std::vector<std::string>& long_texts) {
  if (connection == nullptr || columns.size() != long_texts.size()) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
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
      if (rc == 0) rc = SetValue(column.c_str(), "?");
    }
    if (rc != 0) return rc;
    std::string sql;
    rc = BuildInsert(&sql);
    if (rc != 0) return rc;
    std::vector<const char*> texts;
    texts.reserve(long_texts.size());
    for (const std::string& text : long_texts) texts.push_back(text.c_str());
    return connection->Execute(sql.c_str(), nullptr, nullptr, texts.data(),
                               static_cast<int>(texts.size()));
  });
  if (RecordedByAddEx(rc)) SetLastDBError(rc);
  return rc;
}

int CdSysDBDynamicAtt::ListAttachments(CdDBConnection* connection, const char* id) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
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

int CdSysDBDynamicAtt::GetAttachmentColumns(CdDBConnection* connection, const char* id,
                                            int attach_id, const std::vector<std::string>& columns,
                                            std::vector<std::string>* values) {
  if (values == nullptr) return kCdDBErrArgument;
  values->clear();
  if (connection == nullptr || columns.empty()) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  for (const std::string& column : columns) {
    rc = CheckPlainName(column.c_str());
    if (rc != 0) return rc;
  }
  rc = CdDBGuarded([&] {
    std::string sql = "select ";
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) sql += ',';
      sql += columns[i];
    }
    sql += " from " + GetTableName() + " where ID='" + id +
           "' and ATTACH_ID=" + std::to_string(attach_id);
    ClearParams();
    SetBoundText(nullptr);
    SetSQL(sql.c_str());
    int rc = Select(connection, 0, 0);
    if (rc != 0) return rc;
    if (GetRowCount() < 1) return kCdDBErrNoSuchRow;
    for (size_t i = 0; i < columns.size(); ++i) {
      const char* value = nullptr;
      rc = GetValue(1, static_cast<int>(i), &value);
      if (rc != 0) return rc;
      values->push_back(value == nullptr ? "" : value);
    }
    return kCdDBOk;
  });
  if (rc != 0) values->clear();
  return rc;
}

int CdSysDBDynamicAtt::SaveAttachmentToFile(CdDBConnection* connection, const char* id,
                                            int attach_id, const char* path) {
  if (connection == nullptr || CdDBIsEmptyText(path)) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  int rc = CdDBCheckId(id);
  if (rc != 0) return rc;
  return CdDBGuarded([&] {
    std::string sql = "select ATTACH_BIN from " + GetTableName() + " where ID='" + id +
                      "' and ATTACH_ID=" + std::to_string(attach_id);
    int rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
    if (rc != 0) return rc;
    rc = connection->IsEOF() ? kCdDBErrNoSuchRow : connection->GetFieldToFile(0, path);
    static_cast<void>(connection->CloseRecordset());
    return rc;
  });
}

int CdSysDBDynamicAtt::SaveAttachmentTextToFile(CdDBConnection* connection, const char* id,
                                                int attach_id, const char* path) {
  int rc = SaveAttachmentToFile(connection, id, attach_id, path);
  if (rc == kCdDBErrOpenFile || rc == kCdDBErrWriteFile) return kCdDBErrWriteAttachment;
  return rc;
}
