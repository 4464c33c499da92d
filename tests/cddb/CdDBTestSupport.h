#ifndef QVO_TESTS_CDDB_CDDBTESTSUPPORT_H_
#define QVO_TESTS_CDDB_CDDBTESTSUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "cddb/CdDBConnection.h"
#include "cddb/CdDBStatus.h"

namespace cddbtest {

// The PostgreSQL server of the test run, from scripts/with-postgres.sh.
inline std::string PgEnv(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

inline bool PgConfigured() {
  return !PgEnv("QVO_TEST_PG_HOST").empty() && !PgEnv("QVO_TEST_PG_DBNAME").empty();
}

inline std::string PgServer() {
  std::string port = PgEnv("QVO_TEST_PG_PORT");
  return PgEnv("QVO_TEST_PG_HOST") + (port.empty() ? "" : ":" + port);
}

// Opens a connection of a driver: SQLite on the file sqlite_path, PostgreSQL on the server
// of the environment.
inline int OpenConnection(const std::string& driver, const std::string& sqlite_path,
                          CdDBAccess access, int command_timeout,
                          const CdDBConnectionSettings& settings,
                          std::unique_ptr<CdDBConnection>* connection) {
  int rc = CdDBCreateConnection(driver.c_str(), settings, connection);
  if (rc != 0) return rc;
  if (driver == "sqlite") {
    return (*connection)->Open("", "", "", sqlite_path.c_str(), command_timeout, access);
  }
  return (*connection)
      ->Open(PgEnv("QVO_TEST_PG_USER").c_str(), PgEnv("QVO_TEST_PG_PASSWORD").c_str(),
             PgServer().c_str(), PgEnv("QVO_TEST_PG_DBNAME").c_str(), command_timeout, access);
}

// One fixture for both backends: the parameter is the driver name. PostgreSQL cases are
// skipped unless the run has a server. Tables get a prefix of their own per test, so that
// tests may run at the same time on one PostgreSQL database.
class BackendTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (IsPg() && !PgConfigured()) {
      GTEST_SKIP() << "no PostgreSQL server: run the tests under scripts/with-postgres.sh, "
                      "which sets QVO_TEST_PG_HOST, _PORT, _USER, _PASSWORD and _DBNAME";
    }
    static int counter = 0;
    prefix_ = "QT" + std::to_string(getpid()) + "X" + std::to_string(++counter);
    db_path_ = dir_.File("test.db");
    ASSERT_EQ(Connect(CdDBAccess::kCreate, &conn_), 0);
  }

  void TearDown() override {
    if (conn_ != nullptr) {
      EXPECT_EQ(conn_->Rollback(), 0);
    }
    conn_.reset();
    if (!IsPg() || tables_.empty()) return;
    std::unique_ptr<CdDBConnection> cleanup;
    ASSERT_EQ(Connect(CdDBAccess::kWrite, &cleanup), 0);
    for (const std::string& table : tables_) {
      std::string sql = "DROP TABLE IF EXISTS " + table + " CASCADE";
      EXPECT_EQ(cleanup->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0), 0) << sql;
    }
    EXPECT_EQ(cleanup->Commit(), 0);
  }

  bool IsPg() const { return std::string(GetParam()) == "postgresql"; }

  int Connect(CdDBAccess access, std::unique_ptr<CdDBConnection>* connection,
              int command_timeout = 0, const CdDBConnectionSettings& settings = {}) {
    return OpenConnection(GetParam(), db_path_, access, command_timeout, settings, connection);
  }

  std::string Table(const char* suffix) const { return prefix_ + suffix; }

  // Creates a table and commits it; PostgreSQL tables are dropped after the test.
  void CreateTable(const std::string& name, const std::string& columns) {
    tables_.push_back(name);
    std::string sql = "CREATE TABLE " + name + " (" + columns + ")";
    ASSERT_EQ(conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0), 0)
        << sql << ": " << conn_->GetErrorMessage();
    ASSERT_EQ(conn_->Commit(), 0);
  }

  // The id table of the allocations, with the prefix of this test.
  void CreateIdTable() {
    CreateTable(Table("TM_LASTID"),
                "TABLE_ID varchar(12) NOT NULL, COLUMN_ID decimal(9,0) NOT NULL, "
                "LAST_ID char(12), PRIMARY KEY (TABLE_ID, COLUMN_ID)");
  }

  void Exec(const std::string& sql) {
    ASSERT_EQ(conn_->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0), 0)
        << sql << ": " << conn_->GetErrorMessage();
  }

  // The first column of the first row of a query ("(null)" for NULL, "(none)" for no row).
  std::string QueryOne(const std::string& sql) { return QueryOneOn(conn_.get(), sql); }

  static std::string QueryOneOn(CdDBConnection* connection, const std::string& sql) {
    int rc = connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
    if (rc != 0) return "error " + std::to_string(rc) + ": " + connection->GetErrorMessage();
    if (connection->IsEOF()) return "(none)";
    const char* value = nullptr;
    size_t length = 0;
    rc = connection->GetFieldValue(&value, &length, 0);
    if (rc != 0) return "error " + std::to_string(rc);
    return value == nullptr ? "(null)" : std::string(value, length);
  }

  qvotest::TempDir dir_;
  std::string db_path_;
  std::string prefix_;
  std::unique_ptr<CdDBConnection> conn_;
  std::vector<std::string> tables_;
};

// Names the instantiations "sqlite" and "postgresql".
inline std::string DriverName(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

}  // namespace cddbtest

#define CDDB_INSTANTIATE_BACKENDS(suite)                                               \
  INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values("sqlite", "postgresql"), \
                           ::cddbtest::DriverName)

#endif  // QVO_TESTS_CDDB_CDDBTESTSUPPORT_H_
