/*
 * Stores and reads users and checks their passwords. Login ids pass through QVOStrUnique both when
 * set and when selected, so a lookup compares the same normalised form that is stored, and a
 * stored placeholder reads back as an empty login id. SetStrValue remembers a newly set login id.
 * ModifyRecord uses it to apply the own-login-id rule before writing, and AddRecord and a
 * successful ModifyRecord clear it. Passwords are yescrypt hashes made and checked through
 * crypt_r, and Authenticate spends the same hashing work on an unknown login id as on a wrong
 * password.
 */
#include "qvodb/QVOdbUser.h"

#include <crypt.h>
#include <strings.h>

#include <cstring>
#include <memory>
#include <new>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBGuard.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysTables.h"
#include "qvobase/QVOPwd.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOStrUnique.h"
#include "qvobase/QVOioObjApp.h"
#include "qvodb/QVOdbStatus.h"

namespace {

// Random bytes from QVOSecureRandom fed to crypt_gensalt_rn for each new salt.
constexpr size_t kSaltRandomBytes = 16;
// Checked against when the login id is unknown, so that an unknown login costs the same
// hashing work as a wrong password.
constexpr const char* kUnknownLoginHash =
    "$y$j9T$lNrPhEKRhpKShALMgFL6V.$E6se/9f68eLVG3dcLzYSdtYR.bdpDmboTywKvNrQhaD";

bool SameName(const char* a, const char* b) {
  // Case-insensitive name match; a null on either side never matches.
  return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

int Refuse(int status) {
  // Records the status as the last database error and returns it, so a rule refusal is one return
  // statement.
  SetLastDBError(status);
  return status;
}

// The ID of the logged-in user; empty when there is none.
std::string LoggedInUserId() {
  QVOioObjApp* app = QVOioObjApp::Existing();
  const NUNVList* row = nullptr;
  // Any failure to reach the app, its current user row or that row's column 0 counts as no
  // logged-in user.
  if (app == nullptr || app->GetCurrentUser(&row) != 0 || row == nullptr) return std::string();
  const char* id = nullptr;
  if (row->GetValue(0, &id) != 0 || id == nullptr) return std::string();
  return id;
}

bool ConstantTimeEqual(const char* a, const char* b) {
  size_t length = strlen(a);
  // Lengths are compared first. For equal lengths every byte pair is XORed and ORed into one
  // difference, so the time does not depend on where the first mismatch lies. Both strings must be
  // non-null.
  if (length != strlen(b)) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < length; ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// crypt_r's work area, wiped when it goes.
struct CryptArea {
  // The crypt_data is held on the heap, one per hashing call, and cannot be copied, so exactly one
  // owner wipes it.
  CryptArea() : data(std::make_unique<crypt_data>()) {}
  // explicit_bzero is not dropped as a dead store, so password-derived state does not stay in the
  // freed memory.
  ~CryptArea() { explicit_bzero(data.get(), sizeof(crypt_data)); }
  CryptArea(const CryptArea&) = delete;
  CryptArea& operator=(const CryptArea&) = delete;
  std::unique_ptr<crypt_data> data;
};

// crypt_r reports failure with null or a text beginning with "*".
bool CryptFailed(const char* result) { return result == nullptr || result[0] == '*'; }

}  // namespace

QVOdbUser::QVOdbUser(const char* prefix, const CdDBDialect& dialect, const char* view_id)
    : CdSysDBDynamic(prefix, dialect, view_id, kTableId) {}

QVOdbUser::~QVOdbUser() = default;

int QVOdbUser::SetStrValue(const char* column, const char* text) {
  // Setting the main group to the default group id is refused before any value is stored.
  if (SameName(column, kMainGroupColumn) && text != nullptr &&
      strcmp(text, kCdSysDefaultGroupId) == 0) {
    return Refuse(kQVOdbErrDefaultGroup);
  }
  // Only the login id column takes the normalising path below.
  if (!SameName(column, kLoginIdColumn)) return CdSysDBDynamic::SetStrValue(column, text);
  return CdDBGuarded([&] {
    // An empty login id is stored as a placeholder that must stay unique among users.
    std::string placeholder;
    // The 8 random bytes become 16 lower-case hex digits, high nibble first; for example, a byte
    // 0xA7 gives "a7". If the random call fails, the method returns with nothing set.
    if (text == nullptr || text[0] == '\0') {
      unsigned char random[8];
      int rc = QVOSecureRandom(random, sizeof(random));
      if (rc != 0) return rc;
      for (unsigned char byte : random) {
        placeholder += "0123456789abcdef"[byte >> 4];
        placeholder += "0123456789abcdef"[byte & 15];
      }
    }
    QVOStrUnique login_id;
    int rc = login_id.SetUnique(text, placeholder.c_str());
    // QVOStrUnique's own status is recorded as the last database error before it is returned.
    if (rc != 0) return Refuse(rc);
    rc = CdSysDBDynamic::SetStrValue(column, login_id.CStr());
    if (rc != 0) return rc;
    // Remembered only after the value is accepted, for the own-login-id check in ModifyRecord.
    pending_login_id_ = login_id.CStr();
    login_id_pending_ = true;
    return kCdDBOk;
  });
}

int QVOdbUser::Select(CdDBConnection* connection, int first_row, int last_row) {
  // Reset first, so a failed Select never leaves the index from an earlier result.
  login_id_column_ = -1;
  int rc = CdSysDBDynamic::Select(connection, first_row, last_row);
  if (rc != 0) return rc;
  int column = GetColumnIndex(kLoginIdColumn);
  // Stays -1 when the fetched columns lack the login id, and then GetValue changes no column.
  login_id_column_ = column < 0 ? -1 : column;
  return kCdDBOk;
}

int QVOdbUser::GetValue(int row, int column, const char** value) const {
  int rc = CdSysDBDynamic::GetValue(row, column, value);
  // Only a fetched login id cell (row 1 or later, non-null) is read through QVOStrUnique; every
  // other result passes through unchanged.
  if (rc != 0 || row < 1 || column != login_id_column_ || *value == nullptr) return rc;
  QVOStrUnique login_id;
  if (login_id.Assign(*value) != 0) return kCdDBErrNoMemory;
  // An empty unique part means the stored value is a placeholder, which then reads as a static "".
  if (login_id.GetUnique()[0] == '\0') *value = "";
  return kCdDBOk;
}

int QVOdbUser::TouchesLoggedInUser(CdDBConnection* connection, const char* key_column,
                                   const char* key_value, bool* touches) {
  *touches = false;
  if (connection == nullptr || key_value == nullptr) return kCdDBErrArgument;
  std::string user_id = LoggedInUserId();
  // With no logged-in user nothing can touch it, and no query runs.
  if (user_id.empty()) return kCdDBOk;
  // A null or ID key is compared directly with the logged-in user's id.
  if (key_column == nullptr || SameName(key_column, "ID")) {
    *touches = user_id == key_value;
    return kCdDBOk;
  }
  return CdDBGuarded([&] {
    // For any other key, the matching rows are selected into a separate object and each row's ID
    // is compared.
    CdSysDBDynamic rows(GetPrefix().c_str(), Dialect(), nullptr, kTableId);
    int rc = rows.SelectByKey(connection, key_value, key_column, true);
    if (rc != 0) return rc;
    for (int row = 1; row <= rows.GetFetchedRows(); ++row) {
      const char* id = nullptr;
      rc = rows.GetValueByName(row, "ID", &id);
      if (rc < 0) return rc;
      if (id != nullptr && user_id == id) *touches = true;
    }
    return kCdDBOk;
  });
}

int QVOdbUser::RemoveRecord(CdDBConnection* connection, const char* key_column,
                            const char* key_value) {
  bool touches = false;
  // The check runs before anything is removed, and a failed lookup also blocks the removal.
  int rc = TouchesLoggedInUser(connection, key_column, key_value, &touches);
  if (rc != 0) return rc;
  if (touches) return Refuse(kQVOdbErrRemoveSelf);
  return CdSysDBDynamic::RemoveRecord(connection, key_column, key_value);
}

int QVOdbUser::AddRecord(CdDBConnection* connection, const char* table_id, bool with_seqno,
                         std::string* id, const char* given_id) {
  int rc = CdSysDBDynamic::AddRecord(connection, table_id == nullptr ? kTableId : table_id,
                                     with_seqno, id, given_id);
  if (rc != 0) return rc;
  // The login id just inserted is not a pending change, so a later ModifyRecord does not check it.
  login_id_pending_ = false;
  return kCdDBOk;
}

int QVOdbUser::ModifyRecord(CdDBConnection* connection, const char* key_column,
                            const char* key_value) {
  int rc = CdDBGuarded([&] {
    bool touches = false;
    // The rule is checked only when a login id has been set since the last write and the key
    // reaches the logged-in user's row.
    int rc = login_id_pending_ ? TouchesLoggedInUser(connection, key_column, key_value, &touches)
                               : kCdDBOk;
    if (rc != 0 || !touches) return rc;
    CdSysDBDynamic stored(GetPrefix().c_str(), Dialect(), nullptr, kTableId);
    // The logged-in user's stored row is read by ID to see whether the pending login id differs
    // from it.
    rc = stored.SelectByKey(connection, LoggedInUserId().c_str(), "ID", true);
    if (rc != 0) return rc;
    const char* login_id = nullptr;
    rc = stored.GetFetchedRows() < 1 ? 0 : stored.GetValueByName(1, kLoginIdColumn, &login_id);
    if (rc < 0) return rc;
    // Setting the same login id again is not a change and is let through. Both sides are
    // normalised values written by SetStrValue.
    if (login_id != nullptr && pending_login_id_ == login_id) return kCdDBOk;
    CdSysDBDynamic settings(GetPrefix().c_str(), Dialect(), nullptr, kCdSysSettingsTableId);
    // Settings are ordered by ID, so the rule is read from the first row. With no row or no value,
    // the change is allowed.
    rc = settings.SelectAll(connection, "ID");
    if (rc != 0) return rc;
    const char* own_login_id_rule = nullptr;
    rc = settings.GetFetchedRows() < 1
             ? 0
             : settings.GetValueByName(1, kCdSysSettingsLoginIdRuleColumn, &own_login_id_rule);
    if (rc < 0) return rc;
    // Only the value "2" refuses the change; any other value allows it.
    if (own_login_id_rule != nullptr && strcmp(own_login_id_rule, "2") == 0) {
      return Refuse(kQVOdbErrOwnLoginId);
    }
    return kCdDBOk;
  });
  // A refusal or lookup failure returns before the row is written, and the login id stays pending.
  if (rc != 0) return rc;
  rc = CdSysDBDynamic::ModifyRecord(connection, key_column, key_value);
  if (rc != 0) return rc;
  login_id_pending_ = false;
  return kCdDBOk;
}

int QVOdbUser::SelectUser(CdDBConnection* connection, const char* column, const char* value) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (value == nullptr) return kQVOdbErrArgument;
  bool by_login_id = SameName(column, kLoginIdColumn);
  // Only ID and the login id column are accepted, since the column name is written into the SQL
  // text; the value itself is bound.
  if (!by_login_id && !SameName(column, "ID")) return kCdDBErrIdUnsafe;
  if (GetTableName().empty()) return kCdDBErrNothing;
  // Stored ids and login ids are never empty: an empty value names nobody.
  if (value[0] == '\0') {
    // Rows from an earlier select are freed, so the caller sees zero rows.
    FreeRows();
    return kCdDBOk;
  }
  return CdDBGuarded([&] {
    std::string bound = value;
    if (by_login_id) {
      QVOStrUnique login_id;
      // Normalised the same way as in SetStrValue, so the bound value matches the stored form. A
      // character no login id can hold fails here.
      int rc = login_id.SetUnique(value, nullptr);
      if (rc != 0) return rc;
      bound = login_id.CStr();
    }
    // The left outer join keeps a user whose main group is NULL, giving a NULL group name.
    std::string sql =
        std::string("select a.ID,a.") + kCdSysUserNameColumn + ",a." + kCdSysUserPasswordColumn +
        ",a." + kCdSysUserLevelColumn + ",a." + kCdSysUserRemarkColumn + ",a." +
        kCdSysUserMainGroupColumn + ",b." + kCdSysGroupNameColumn + ",a." +
        kCdSysUserLoginIdColumn + " from " + GetTableName() + " as a left outer join " +
        GetPrefix() + kCdSysDataTableInfix + kCdSysGroupTableId + " as b on a." +
        kCdSysUserMainGroupColumn + "=b.ID where a." + (by_login_id ? kLoginIdColumn : "ID") + "=?";
    return SelectBySQL(connection, sql.c_str(), bound.c_str(), 0, 0);
  });
}

int QVOdbUser::SelectUsers(CdDBConnection* connection) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // Columns ID and name, ordered by SEQNO; no value is bound.
    std::string sql = std::string("select ID,") + kCdSysUserNameColumn + " from " + GetTableName() +
                      " order by SEQNO";
    return SelectBySQL(connection, sql.c_str(), nullptr, 0, 0);
  });
}

int QVOdbUser::SelectUsersOfGroup(CdDBConnection* connection, const char* group_id,
                                  const char* extra_where) {
  if (connection == nullptr) return kCdDBErrArgument;
  if (group_id == nullptr) return kQVOdbErrArgument;
  if (GetTableName().empty()) return kCdDBErrNothing;
  return CdDBGuarded([&] {
    // group_id is bound to the ?. extra_where sits between the join condition and the order by.
    std::string sql = std::string("select b.ID,b.") + kCdSysUserNameColumn + ",b." +
                      kCdSysUserRemarkColumn + " from " + GetTableName() + " as b," + GetPrefix() +
                      kCdSysTableGroupUser + " as a where GROUP_ID=? and a.ASSIGN_ID=b.ID" +
                      (extra_where == nullptr ? "" : extra_where) + " order by a.SEQNO";
    return SelectBySQL(connection, sql.c_str(), group_id, 0, 0);
  });
}

int QVOdbUser::CheckPassword(const char* password) const {
  if (password == nullptr) return kQVOdbErrArgument;
  const char* hash = nullptr;
  // Only a lookup result of 1 counts as a found password. No row, a missing column or a failed
  // lookup all give -10010.
  int found = GetFetchedRows() < 1 ? 0 : GetValueByName(1, kPasswordColumn, &hash);
  if (found != 1) return Refuse(kQVOdbErrNoPassword);
  int rc = VerifyPassword(password, hash);
  if (rc != 0) return Refuse(rc);
  return kCdDBOk;
}

int QVOdbUser::Authenticate(CdDBConnection* connection, const char* login_id,
                            const char* password) {
  if (login_id == nullptr || password == nullptr) return kQVOdbErrArgument;
  int rc = SelectUser(connection, kLoginIdColumn, login_id);
  // A login id with a character no login id can hold names nobody.
  if (rc == kQVOErrUniqueChar || (rc == 0 && GetRowCount() < 1)) {
    // The verify result is thrown away; the call only makes an unknown login cost the same work as
    // a wrong password.
    static_cast<void>(VerifyPassword(password, kUnknownLoginHash));
    return Refuse(kQVOdbErrPassword);
  }
  if (rc != 0) return rc;
  rc = CheckPassword(password);
  // A selected user with no password looks to the caller like a wrong password.
  if (rc == kQVOdbErrNoPassword) return Refuse(kQVOdbErrPassword);
  return rc;
}

int QVOdbUser::SetPassword(const char* password) {
  return CdDBGuarded([&] {
    std::string hash;
    int rc = HashPassword(password, &hash);
    if (rc != 0) return rc;
    // Goes through this class's SetStrValue, which hands the password column on to CdSysDBDynamic.
    return SetStrValue(kPasswordColumn, hash.c_str());
  });
}

int QVOdbUser::HashPassword(const char* password, std::string* hash) {
  // Cleared before the argument check, so *hash is empty on every failure.
  if (hash != nullptr) hash->clear();
  if (password == nullptr || hash == nullptr) return kQVOdbErrArgument;
  return CdDBGuarded([&] {
    unsigned char random[kSaltRandomBytes];
    int rc = QVOSecureRandom(random, sizeof(random));
    if (rc != 0) return kQVOdbErrPasswordHash;
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A count of 0 asks libxcrypt for its default cost, and the random bytes become the salt.
    if (crypt_gensalt_rn("$y$", 0, reinterpret_cast<const char*>(random), sizeof(random), salt,
                         sizeof(salt)) == nullptr) {
      return kQVOdbErrPasswordHash;
    }
    CryptArea area;
    const char* result = crypt_r(password, salt, area.data.get());
    // A null result or one starting with "*" is a failure, and no partial hash is stored.
    if (CryptFailed(result)) return kQVOdbErrPasswordHash;
    *hash = result;
    return kCdDBOk;
  });
}

int QVOdbUser::VerifyPassword(const char* password, const char* stored_hash) {
  if (password == nullptr || stored_hash == nullptr || stored_hash[0] == '\0') {
    return kQVOdbErrPassword;
  }
  return CdDBGuarded([&] {
    CryptArea area;
    // The stored hash serves as the setting, so the right password yields the same text again.
    const char* result = crypt_r(password, stored_hash, area.data.get());
    // An empty password is rejected only after hashing, so it costs the same work as any other
    // password.
    if (CryptFailed(result) || !ConstantTimeEqual(result, stored_hash) || password[0] == '\0') {
      return kQVOdbErrPassword;
    }
    return kCdDBOk;
  });
}
