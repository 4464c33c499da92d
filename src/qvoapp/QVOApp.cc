/*
 * Runs one application lifecycle and hands out the database dictionary objects that the screens
 * use. Run drives Init, Open, Main, End and Exit in order, and each step after Init runs only when
 * the step before gave 0. The connection that Open creates is kept in connection_ only once it has
 * opened, and End commits or rolls back on that connection. The factories build CdSysDB objects
 * for the open connection's dialect, or for the configured driver's dialect when there is no
 * connection. GetMessage creates the message catalogue on first use.
 */
#include "qvoapp/QVOApp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "cddb/CdDBEscape.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDBTableDef.h"
#include "qvoapp/QVOAppStatus.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"
#include "qvobase/QVOioObjMsg.h"

namespace {

constexpr int kHomeDirBuffer = 2048;

// The dialect of the open connection, else that of the configured driver (SQLite when
// there are no settings).
const CdDBDialect& DialectOf(const CdDBConnection* connection) {
  if (connection != nullptr) return connection->Dialect();
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const CdDBDialect* dialect = CdDBDialectFor(settings != nullptr ? settings->GetDbDriver() : "");
  // An unknown configured driver falls back to the dialect that the empty driver name gives.
  return dialect != nullptr ? *dialect : *CdDBDialectFor("");
}

int ConnectionErrorCode(const CdDBConnection* connection) {
  return connection != nullptr ? connection->GetErrorCode() : 0;
}

const char* ConnectionErrorText(const CdDBConnection* connection) {
  return connection != nullptr ? connection->GetErrorMessage() : "";
}

}  // namespace

// Every instance starts with the error file prefix "err"; the result of the assignment is
// discarded.
QVOApp::QVOApp() { static_cast<void>(error_file_prefix_.Assign("err")); }

QVOApp::~QVOApp() = default;

int QVOApp::Run(int argc, char** argv) {
  int rc = Init(argc, argv);
  if (rc == 0) rc = Open(argc, argv);
  if (rc == 0) rc = Main();
  // A response already written by Main counts as success, so its transaction is committed rather
  // than rolled back. For a failing status End rolls back and gives 0, so the value returned and
  // passed to Exit reports only a commit failure.
  const int ended = End(rc == kAppResponseWritten ? 0 : rc);
  Exit(ended);
  return ended;
}

int QVOApp::Init(int argc, char** argv) {
  NUString home_dir;
  int rc = GetHomeDir(argc, argv, &home_dir, kHomeDirBuffer);
  if (rc != 0) return rc;
  QVOioObjApp* settings = QVOioObjApp::Instance();
  if (settings == nullptr) return kQVOErrNoSettings;
  rc = settings->LoadConfiguration(home_dir.CStr());
  if (rc != 0) return rc;
  return LoadCatalogues();
}

// Ignores the status; the settings object is released whatever the outcome of the run.
void QVOApp::Exit(int /*status*/) { QVOioObjApp::Release(); }

int QVOApp::LoadCatalogues() {
  const int rc = LoadCatalogue("com");
  if (rc != 0) return rc;
  // The version texts only decorate pages: a missing or broken file does not stop the run.
  static_cast<void>(LoadCatalogue("version"));
  return 0;
}

int QVOApp::Open(int /*argc*/, char** /*argv*/) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr) return kQVOErrNoSettings;
  CdDBConnectionSettings connection_settings;
  connection_settings.retry_count = settings->GetRetryCount();
  connection_settings.retry_wait = settings->GetRetryWait();
  connection_settings.trace_file = settings->GetSqlTraceFileName();
  connection_settings.data_dir = settings->GetDataDir();
  std::unique_ptr<CdDBConnection> connection;
  int rc = CdDBCreateConnection(settings->GetDbDriver(), connection_settings, &connection);
  // A failed creation is reported as missing settings, as is a null connection that came with
  // status 0.
  if (rc != 0 || connection == nullptr) return kQVOErrNoSettings;
  rc = connection->Open(settings->GetDbUser(), settings->GetDbPassword(), settings->GetDbServer(),
                        settings->GetDbName(), settings->GetDbTimeout(), db_access_);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] open=[%s:%s:%s] db=[%d:%s]", rc, settings->GetDbUser(),
                 settings->GetDbServer(), settings->GetDbName(), connection->GetErrorCode(),
                 connection->GetErrorMessage());
    // Only the network open error maps to the busy status. The local connection is dropped on
    // return, so connection_ stays null and End has nothing to commit or roll back.
    return rc == kCdDBErrOpenNetwork ? kAppErrDbBusy : kAppErrDbOpen;
  }
  connection_ = std::move(connection);
  return 0;
}

int QVOApp::End(int status) {
  if (connection_ == nullptr) return 0;
  // Any nonzero status, including a failure of Main, discards the work of the run.
  if (status != 0) {
    // The status already tells what went wrong; a failing rollback adds nothing to it.
    static_cast<void>(connection_->Rollback());
    return 0;
  }
  const int rc = connection_->Commit();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] db=[%d:%s]", rc, connection_->GetErrorCode(),
                 connection_->GetErrorMessage());
    return kAppErrCommit;
  }
  return 0;
}

void QVOApp::CloseDatabase() { connection_.reset(); }

int QVOApp::CheckHomeDir(const char* directory) {
  if (directory == nullptr) return 1;
  struct stat info {};
  // A path that exists but is not a directory is treated like a missing one.
  if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)) {
    fputs("home directory is not found\n", stdout);
    return 1;
  }
  return 0;
}

int QVOApp::CreateViewAccess(const char* view_id, std::unique_ptr<CdSysDBDynamic>* dynamic,
                             std::unique_ptr<CdSysDBViewCol>* columns, const char* load_extra,
                             const char* user_id) {
  CdDBConnection* connection = connection_.get();
  // Without a connection only the bare line is logged; the objects are still built, with the
  // configured driver's dialect.
  if (connection == nullptr) QVO_LOG_LINE("[%s:%d]");
  const CdDBDialect& dialect = DialectOf(connection);
  if (dynamic != nullptr) {
    dynamic->reset(new (std::nothrow) CdSysDBDynamic(kCdDBTablePrefix, dialect, view_id, nullptr));
    if (*dynamic == nullptr) {
      QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
      return kQVOErrNoSettings;
    }
  }
  // When only a dynamic record is asked for, nothing is read from the database.
  if (columns == nullptr) return 0;
  columns->reset(new (std::nothrow) CdSysDBViewCol(kCdDBTablePrefix, dialect, view_id, user_id));
  if (*columns == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kQVOErrNoSettings;
  }
  const int rc = (*columns)->LoadListColumns(connection, load_extra);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] vid=[%s] db=[%d:%s]", rc, view_id != nullptr ? view_id : "",
                 ConnectionErrorCode(connection), ConnectionErrorText(connection));
    return kAppErrDictionary;
  }
  return 0;
}

int QVOApp::CreateTableAccess(const char* table_id, std::unique_ptr<CdSysDBDynamic>* dynamic,
                              std::unique_ptr<CdSysDBColumn>* columns) {
  CdDBConnection* connection = connection_.get();
  if (connection == nullptr) QVO_LOG_LINE("[%s:%d]");
  const CdDBDialect& dialect = DialectOf(connection);
  if (dynamic != nullptr) {
    dynamic->reset(new (std::nothrow) CdSysDBDynamic(kCdDBTablePrefix, dialect, nullptr, table_id));
    if (*dynamic == nullptr) {
      QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
      return kQVOErrNoSettings;
    }
  }
  if (columns == nullptr) return 0;
  // The id check runs only when columns are asked for. A dynamic record created above stays in
  // *dynamic when the check or the load fails.
  int rc = CdDBCheckId(table_id);
  // An argument error from the id check is reported as an unsafe id.
  if (rc == kCdDBErrArgument) rc = kCdDBErrIdUnsafe;
  if (rc != 0) return rc;
  columns->reset(new (std::nothrow) CdSysDBColumn(kCdDBTablePrefix, dialect));
  if (*columns == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kQVOErrNoSettings;
  }
  rc = (*columns)->LoadByIds(connection, table_id, nullptr);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] tid=[%s] db=[%d:%s]", rc, table_id,
                 ConnectionErrorCode(connection), ConnectionErrorText(connection));
    return kAppErrDictionary;
  }
  return 0;
}

void QVOApp::ReleaseAccess(std::unique_ptr<CdSysDBDynamic>* dynamic,
                           std::unique_ptr<CdSysDBViewCol>* view_columns,
                           std::unique_ptr<CdSysDBColumn>* columns) {
  if (dynamic != nullptr) dynamic->reset();
  if (view_columns != nullptr) view_columns->reset();
  if (columns != nullptr) columns->reset();
}

int QVOApp::CreateDynamicAccess(const char* table_id, std::unique_ptr<CdSysDBDynamic>* dynamic,
                                bool read_definition) {
  if (table_id == nullptr || *table_id == '\0' || dynamic == nullptr) return kQVOErrArgument;
  CdDBConnection* connection = connection_.get();
  if (connection == nullptr) QVO_LOG_LINE("[%s:%d]");
  dynamic->reset(new (std::nothrow)
                     CdSysDBDynamic(kCdDBTablePrefix, DialectOf(connection), nullptr, nullptr));
  if (*dynamic == nullptr) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kQVOErrNoSettings;
  }
  int rc = (*dynamic)->SetTable(kCdDBTablePrefix, table_id);
  // With read_definition the definition is loaded only to prove that the table exists; it is freed
  // at the end of the block.
  if (rc == 0 && read_definition) {
    std::unique_ptr<CdSysDBTableDef> definition;
    rc = CdSysDBTableDef::Load(connection, kCdDBTablePrefix, table_id, &definition);
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] tid=[%s] db=[%d:%s]", rc, table_id,
                 ConnectionErrorCode(connection), ConnectionErrorText(connection));
    // On failure the record is deleted, so the caller never holds a record for a table that
    // failed.
    dynamic->reset();
    return kAppErrDictionary;
  }
  return 0;
}

void QVOApp::GetMessage(int status, NUString* text, NUString* kind) {
  // A failed allocation leaves the pointer null, so the next call tries again.
  if (message_catalogue_ == nullptr) message_catalogue_.reset(new (std::nothrow) QVOioObjMsg());
  if (message_catalogue_ == nullptr) {
    if (text != nullptr) text->Clear();
    if (kind != nullptr) kind->Clear();
    return;
  }
  message_catalogue_->GetMessage(status, text, kind);
}
