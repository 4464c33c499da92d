#ifndef QVO_QVODB_QVODBUSER_H_
#define QVO_QVODB_QVODBUSER_H_

#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysTables.h"

// The suite's users: the data table prefix + "_TBL000000000011" (or a saved view of it).
// Columns: ID, COL000000001 main group ID (NULL for a user whose only group is the default
// group "000000000000"), COL000000003 level ("2" system administrator, "1" administrator),
// COL000000004 name, COL000000006 login id (stored normalised, see SetStrValue),
// COL000000007 password hash (yescrypt; see HashPassword), COL000000008 remark.
//
// Rule failures are also recorded as the last database error (SetLastDBError). The logged-in
// user is column 0 of the current user row of QVOioObjApp (none when there is no settings
// object or no row).
class QVOdbUser : public CdSysDBDynamic {
 public:
  static constexpr const char* kTableId = kCdSysUserTableId;
  static constexpr const char* kLoginIdColumn = kCdSysUserLoginIdColumn;
  static constexpr const char* kPasswordColumn = kCdSysUserPasswordColumn;
  static constexpr const char* kMainGroupColumn = kCdSysUserMainGroupColumn;

  // prefix: the table prefix ("QUVO"); the user table is prefix + "_TBL000000000011", the
  // group table prefix + "_TBL000000000012", the memberships prefix + "TM_GROUP_USER".
  // view_id (may be null) names a saved view for the view operations.
  QVOdbUser(const char* prefix, const CdDBDialect& dialect, const char* view_id = nullptr);
  ~QVOdbUser() override;

  // COL000000006 is stored normalised by QVOStrUnique (lower case; an empty login id becomes
  // a unique "*" placeholder); its failures pass through (-10014). COL000000001 may not be
  // "000000000000" (-10016). Other columns as CdDB::SetStrValue.
  [[nodiscard]] int SetStrValue(const char* column, const char* text) override;
  // CdDB::Select, remembering the position of COL000000006 in the fetched rows.
  [[nodiscard]] int Select(CdDBConnection* connection, int first_row, int last_row) override;
  // As CdDB, but the login id column reads through QVOStrUnique: a stored placeholder for an
  // empty login id reads as "". The value is borrowed from the rows (or a static "").
  // GetValueByName reads through this too.
  [[nodiscard]] int GetValue(int row, int column, const char** value) const override;
  // Refuses (-10050, nothing removed) when a row of the key is the logged-in user; else as
  // CdSysDBDynamic::RemoveRecord.
  [[nodiscard]] int RemoveRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) override;
  // As CdSysDBDynamic::AddRecord (table_id may be null: the user table's id).
  [[nodiscard]] int AddRecord(CdDBConnection* connection, const char* table_id, bool with_seqno,
                              std::string* id, const char* given_id) override;
  // Refuses (-10051) a change of the logged-in user's own login id (a COL000000006 set since
  // the last AddRecord / ModifyRecord that differs from the stored one) while the system
  // setting (prefix + "_TBL000000000018", first row by ID, COL000000006) is "2"; else as
  // CdSysDBDynamic::ModifyRecord.
  [[nodiscard]] int ModifyRecord(CdDBConnection* connection, const char* key_column,
                                 const char* key_value) override;

  // Selects one user by a column: "ID", or COL000000006 (the value is normalised first; an
  // empty value finds nobody). The value is bound. Fetched columns, in this order:
  // ID, COL000000004, COL000000007, COL000000003, COL000000008, COL000000001 (main group
  // ID), COL000000001 of the group table (main group name), COL000000006. Zero rows is not
  // a failure (GetRowCount() == 0). -1109 for another column, -10000 for a null value.
  [[nodiscard]] int SelectUser(CdDBConnection* connection, const char* column, const char* value);
  // Every user: ID, COL000000004, ordered by SEQNO.
  [[nodiscard]] int SelectUsers(CdDBConnection* connection);
  // The users of a group (bound): ID, COL000000004, COL000000008, in membership order.
  // extra_where (may be null) is appended as it is, e.g. " and b.ID<>'x'"; it is program
  // text and must never carry request values.
  [[nodiscard]] int SelectUsersOfGroup(CdDBConnection* connection, const char* group_id,
                                       const char* extra_where);

  // Checks a password against COL000000007 of row 1 of the last Select. -10010 when there is
  // no row 1 or no password column, -10052 when the password does not match (an empty
  // password never matches), -10000 for a null password.
  [[nodiscard]] int CheckPassword(const char* password) const;
  // Login: selects the user of the login id and checks the password. Both an unknown login id
  // and a wrong password give -10052, after the same hashing work; other failures pass
  // through. On success row 1 holds the user (columns as SelectUser).
  [[nodiscard]] int Authenticate(CdDBConnection* connection, const char* login_id,
                                 const char* password);
  // Sets COL000000007 to the hash of a password (HashPassword).
  [[nodiscard]] int SetPassword(const char* password);

  // The yescrypt hash ("$y$...") of a password through libxcrypt crypt_r, with a salt from
  // crypt_gensalt_rn("$y$") over 16 bytes of getrandom. -10000 for a null password or
  // output, -10002 when no hash could be made; *hash is empty on failure.
  [[nodiscard]] static int HashPassword(const char* password, std::string* hash);
  // 0 when crypt_r of the password with the stored hash gives the hash again (compared in
  // constant time); -10052 otherwise, also for an empty or malformed stored hash.
  [[nodiscard]] static int VerifyPassword(const char* password, const char* stored_hash);

 private:
  // Sets *touches when a row of the key is the logged-in user's.
  int TouchesLoggedInUser(CdDBConnection* connection, const char* key_column, const char* key_value,
                          bool* touches);

  int login_id_column_ = -1;
  std::string pending_login_id_;
  bool login_id_pending_ = false;
};

#endif  // QVO_QVODB_QVODBUSER_H_
