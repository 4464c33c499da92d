#ifndef QVO_TESTS_TOOLS_QVOCTLINSTALLATION_H_
#define QVO_TESTS_TOOLS_QVOCTLINSTALLATION_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QvoctlRun.h"
#include "TempDir.h"
#include "cddb/CdDBConnection.h"

namespace qvotest {

// The first column of the first row of a query on the SQLite installation `home`, or
// "(none)" (no row), "(null)" or "error".
inline std::string QueryInstallation(const std::string& home, const std::string& sql) {
  CdDBConnectionSettings settings;
  settings.data_dir = home + "/qvodata/";
  std::unique_ptr<CdDBConnection> connection;
  if (CdDBCreateConnection("sqlite", settings, &connection) != 0) return "error";
  if (connection->Open("", "", "", "qvocdb.sqlite", 0, CdDBAccess::kRead) != 0) return "error";
  if (connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0) != 0) return "error";
  if (connection->IsEOF()) return "(none)";
  const char* value = nullptr;
  size_t length = 0;
  if (connection->GetFieldValue(&value, &length, 0) != 0 || value == nullptr) return "(null)";
  return std::string(value, length);
}

// A column of the user row of a login id (stored in lower case) in the installation `home`.
inline std::string UserColumn(const std::string& home, const std::string& login,
                              const std::string& column) {
  return QueryInstallation(
      home, "select " + column + " from QUVO_TBL000000000011 where COL000000006='" + login + "'");
}

// A new SQLite installation with the administrator "Admin" (password "secret1").
class QvoctlInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    CommandResult init = RunQvoctl("init " + home_ + " --admin Admin:secret1");
    ASSERT_EQ(init.exit_code, 0) << init.output;
  }

  std::string Query(const std::string& sql) { return QueryInstallation(home_, sql); }
  std::string UserColumn(const std::string& login, const std::string& column) {
    return qvotest::UserColumn(home_, login, column);
  }

  TempDir dir_;
  std::string home_;
};

}  // namespace qvotest

#endif  // QVO_TESTS_TOOLS_QVOCTLINSTALLATION_H_
