/*
 * Creates a new installation under a home folder. It checks the driver and the demo settings and
 * refuses a folder that already holds a configuration. It then makes the data folder owner-only
 * and, in order, copies data folders and programs, writes the configuration and creates the
 * database, stopping at the first failure. The database steps share one transaction, rolled back
 * on failure and committed only at the end. On any failure, the folders this call created are
 * removed again.
 */
#include "tools/QVOInstaller.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "cddb/CdDBBackend.h"
#include "cddb/CdDBConnection.h"
#include "nu/NUPrivateFile.h"
#include "qvobase/QVOioObjApp.h"
#include "tools/QVODemo.h"
#include "tools/QVOUserAdmin.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFolders[] = {"qvopage", "qvolocal.jp", "qvoimg"};
const char* const kPrograms[] = {"qvocdb.exe", "qvo.exe", "qvorefer.exe"};

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

bool CopyInstallationFiles(const QVOInstallSettings& settings, std::string* error) {
  std::error_code ec;
  for (const char* folder : kDataFolders) {
    fs::path from = fs::path(settings.source) / folder;
    // A data folder missing from the source is skipped rather than treated as an error; the same
    // holds for programs below.
    if (!fs::is_directory(from)) continue;
    // No overwrite option is given, so an existing target file makes the copy fail with ec set.
    fs::copy(from, fs::path(settings.home) / folder, fs::copy_options::recursive, ec);
    if (ec) return Fail(error, "cannot copy " + from.string() + ": " + ec.message());
  }
  for (const char* program : kPrograms) {
    fs::path from = fs::path(settings.program_dir) / program;
    if (!fs::exists(from)) continue;
    fs::copy_file(from, fs::path(settings.home) / program, ec);
    if (ec) return Fail(error, "cannot copy " + from.string() + ": " + ec.message());
  }
  return true;
}

// The configuration file "app"; readable by its owner only, since it holds the password.
bool WriteConfiguration(const QVOInstallSettings& settings, const fs::path& data_dir,
                        std::string* error) {
  fs::path path = data_dir / "app";
  // Made 0600 before the password goes in; the stream below only truncates and fills it.
  if (!NUOpenPrivateFile(path.string(), O_WRONLY | O_CREAT).IsValid()) {
    return Fail(error, "cannot create " + path.string() + ": " + strerror(errno));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "# Settings of this installation: one name=value per line.\n"
      << "dbdriver=" << settings.driver << "\n"
      << "dbname=" << settings.database << "\n"
      << "# The largest request with file uploads (multipart), in bytes.\n"
      << "uploadmaxsize=" << kDefaultUploadMaxSize << "\n"
      << "# A session ends after this many minutes unused, or this many after its login.\n"
      << "sessionidlemin=" << kDefaultSessionIdleMinutes << "\n"
      << "sessionlifemin=" << kDefaultSessionLifeMinutes << "\n";
  // For an embedded backend the server, user and password lines are left out of the file.
  const CdDBBackend* backend = CdDBFindBackend(settings.driver.c_str());
  if (backend != nullptr && !backend->embedded) {
    out << "dbs=" << settings.server << "\n"
        << "dbuser=" << settings.user << "\n"
        << "dbpwd=" << settings.password << "\n";
  }
  // Closing flushes the stream, so the state check after it also catches a failed final write.
  out.close();
  if (!out) return Fail(error, "cannot write " + path.string());
  return true;
}

bool CreateDatabase(const QVOInstallSettings& settings, const fs::path& data_dir,
                    std::string* error) {
  CdDBConnectionSettings connection_settings;
  connection_settings.retry_count = 1;
  connection_settings.data_dir = data_dir.string() + "/";
  std::unique_ptr<CdDBConnection> connection;
  int rc = CdDBCreateConnection(settings.driver.c_str(), connection_settings, &connection);
  if (rc != 0) return Fail(error, "unknown database driver " + settings.driver);
  rc = connection->Open(settings.user.c_str(), settings.password.c_str(), settings.server.c_str(),
                        settings.database.c_str(), 0, CdDBAccess::kCreate);
  if (rc != 0) {
    return Fail(error, "cannot open the database (" + std::to_string(rc) +
                           "): " + connection->GetErrorMessage());
  }
  fs::path schema = fs::path(settings.source) / "schema" / settings.driver / "schema.sql";
  fs::path seed = fs::path(settings.source) / "schema" / "seed.sql";
  // The driver's own schema runs before the shared seed.sql.
  for (const fs::path& script : {schema, seed}) {
    rc = connection->ExecuteScriptFile(script.c_str());
    if (rc != 0) {
      std::string message = "cannot run " + script.string() + " (" + std::to_string(rc) +
                            "): " + connection->GetErrorMessage();
      // The rollback's status is dropped so that the script's error stays the one reported.
      static_cast<void>(connection->Rollback());
      return Fail(error, message);
    }
  }
  if (!settings.admin_login.empty()) {
    QVOUserSpec admin;
    admin.login = settings.admin_login;
    admin.password = settings.admin_password;
    // The login doubles as the display name, which the demo then records as the registrant name of
    // some rows.
    admin.name = settings.admin_login;
    admin.level = "2";
    std::string id;
    std::string message;
    rc = QVOAddUser(connection.get(), admin, &id, &message);
    if (rc != 0) {
      static_cast<void>(connection->Rollback());
      return Fail(error, "cannot add the administrator: " + message);
    }
    // Nested under the administrator because the demo needs the administrator's new row id;
    // QVOCreateInstallation refuses a demo without an administrator before anything is created.
    if (settings.demo) {
      QVODemoSettings demo;
      demo.home = settings.home;
      demo.admin_id = id;
      demo.admin_name = admin.name;
      // The demo users get the administrator's password.
      demo.password = settings.admin_password;
      demo.extra_tables = settings.demo_tables;
      rc = QVOCreateDemo(connection.get(), demo, &message);
      if (rc != 0) {
        static_cast<void>(connection->Rollback());
        return Fail(error, "cannot add the demo content: " + message);
      }
    }
  }
  // The schema, seed, administrator and demo are all committed together here.
  rc = connection->Commit();
  if (rc != 0) return Fail(error, "cannot commit the database (" + std::to_string(rc) + ")");
  static_cast<void>(connection->Close());
  return true;
}

}  // namespace

bool QVOCreateInstallation(const QVOInstallSettings& settings, std::string* error) {
  if (settings.driver.empty() || CdDBFindBackend(settings.driver.c_str()) == nullptr) {
    return Fail(error, "unknown database driver " + settings.driver);
  }
  if (settings.demo && settings.admin_login.empty()) {
    return Fail(error, "the demo needs an administrator");
  }
  fs::path home = settings.home;
  fs::path data_dir = home / "qvodata";
  // The configuration file marks an existing installation; a home or data folder without it may be
  // reused.
  if (fs::exists(data_dir / "app")) {
    return Fail(error, "an installation exists already in " + home.string());
  }
  std::error_code ec;
  // Recorded before create_directories so that undo removes only what this call made: the whole
  // home when it was new, otherwise just a new data folder, and nothing when both already existed.
  bool created_home = !fs::exists(home);
  bool created_data = !fs::exists(data_dir);
  auto undo = [&]() {
    if (created_home) {
      fs::remove_all(home, ec);
    } else if (created_data) {
      fs::remove_all(data_dir, ec);
    }
  };
  fs::create_directories(data_dir, ec);
  if (ec) return Fail(error, "cannot create " + data_dir.string() + ": " + ec.message());
  // owner_all replaces the folder's permissions, leaving it to its owner only.
  fs::permissions(data_dir, fs::perms::owner_all, ec);
  bool ok = CopyInstallationFiles(settings, error) &&
            WriteConfiguration(settings, data_dir, error) &&
            CreateDatabase(settings, data_dir, error);
  // undo passes ec, so failures of the removal itself are not reported; error keeps the first
  // step's message.
  if (!ok) undo();
  return ok;
}
