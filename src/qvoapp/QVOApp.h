#ifndef QVO_QVOAPP_QVOAPP_H_
#define QVO_QVOAPP_QVOAPP_H_

#include <memory>

#include "cddb/CdDBConnection.h"
#include "cddb/CdSysDBColumn.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBViewCol.h"
#include "nu/NUString.h"

class QVOioObjMsg;

// The application of one run: initialise, open, main, end, exit (Run), with the run's
// database connection and message catalogue, the message fields that the screens fill when
// they fail, and the dictionary factories that the screens use. Exactly one exists per run.
//
// Statuses: 0 success, 1 (kAppResponseWritten) from Open when the response is already
// written, negative failures (QVOAppStatus.h, qvobase/QVOStatus.h and those of the layers
// named). Nothing throws.
class QVOApp {
 public:
  QVOApp();
  // Deletes the connection and the message catalogue.
  virtual ~QVOApp();
  QVOApp(const QVOApp&) = delete;
  QVOApp& operator=(const QVOApp&) = delete;

  // Init, Open (only when Init gave 0), Main (only when Open gave 0), End with that status
  // (1 passed as 0), Exit with End's result, which is returned.
  [[nodiscard]] virtual int Run(int argc, char** argv);
  // GetHomeDir (at most 2047 bytes), the configuration of that directory, LoadCatalogues.
  [[nodiscard]] virtual int Init(int argc, char** argv);
  // Deletes the process settings object.
  virtual void Exit(int status);
  // The program's work.
  [[nodiscard]] virtual int Main() = 0;
  // Loads the catalogue "com" (its failure is returned) and "version" (result ignored).
  [[nodiscard]] virtual int LoadCatalogues();
  // The home directory of the program, cut to buffer_size - 1 bytes.
  [[nodiscard]] virtual int GetHomeDir(int argc, char** argv, NUString* home_dir,
                                       int buffer_size) = 0;
  // Creates the connection of the configured driver and opens it with the configured user,
  // password, server, database and time-out in the run mode (SetDbAccess), which begins the
  // transaction. -10002 without settings or when the connection cannot be created; -10023
  // when the open failed with -1002, -10022 for any other open failure (logged).
  [[nodiscard]] virtual int Open(int argc, char** argv);
  // Without a connection 0. Status 0 commits (-10024, logged, when that fails); any other
  // status rolls back and gives 0.
  [[nodiscard]] virtual int End(int status);
  // Deletes the connection.
  virtual void CloseDatabase();
  // 1 for a null directory; 1 after writing "home directory is not found\n" to standard
  // output when the directory does not exist; else 0.
  [[nodiscard]] virtual int CheckHomeDir(const char* directory);

  // Dictionary factories. Each output that is not null asks for that object; created
  // objects belong to the caller (release them with ReleaseAccess or by their unique_ptr).
  // Without a connection the line "[%s:%d]" is logged and the work goes on.
  //
  // A dynamic record of the saved view (when dynamic is not null) and the view's list
  // columns of user_id (empty: the shared ones) loaded with LoadListColumns(load_extra)
  // (when columns is not null). -10021 (logged) when the load fails.
  [[nodiscard]] virtual int CreateViewAccess(const char* view_id,
                                             std::unique_ptr<CdSysDBDynamic>* dynamic,
                                             std::unique_ptr<CdSysDBViewCol>* columns,
                                             const char* load_extra, const char* user_id);
  // A dynamic record of the table (when dynamic is not null) and the table's column rows
  // (when columns is not null). -1108 for a table id longer than 12 characters, -1109 for
  // one that is not an id, -10021 (logged) when the columns cannot be read.
  [[nodiscard]] virtual int CreateTableAccess(const char* table_id,
                                              std::unique_ptr<CdSysDBDynamic>* dynamic,
                                              std::unique_ptr<CdSysDBColumn>* columns);
  // Deletes each object that is not null (any may be null).
  virtual void ReleaseAccess(std::unique_ptr<CdSysDBDynamic>* dynamic,
                             std::unique_ptr<CdSysDBViewCol>* view_columns,
                             std::unique_ptr<CdSysDBColumn>* columns);
  // A dynamic record of the table; with read_definition the table's definition is read
  // from the dictionary as well, so that a table that is not there is refused. -10001 for
  // an empty table id or a null output, -10021 (logged) when the table or its definition
  // cannot be read.
  [[nodiscard]] virtual int CreateDynamicAccess(const char* table_id,
                                                std::unique_ptr<CdSysDBDynamic>* dynamic,
                                                bool read_definition);
  // The catalogue message of a status and its kind (QVOioObjMsg::GetMessage); the
  // catalogue is created on first use. Both empty when it cannot be created.
  virtual void GetMessage(int status, NUString* text, NUString* kind);

  // The open connection of the run, or null.
  CdDBConnection* GetConnection() const { return connection_.get(); }
  // The run mode given to the connection's Open: kRead unless set before Open.
  void SetDbAccess(CdDBAccess access) { db_access_ = access; }
  CdDBAccess GetDbAccess() const { return db_access_; }

  // Message fields, filled by failing screens and read by the message screen.
  int GetErrorCode() const { return error_code_; }
  void SetErrorCode(int code) { error_code_ = code; }
  NUString& AdditionalMessage() { return additional_message_; }
  NUString& MessageColumnName() { return message_column_name_; }
  NUString& MessageArgument() { return message_argument_; }
  NUString& MessageTemplate() { return message_template_; }
  NUString& MessageLinkPage() { return message_link_page_; }
  const NUString& ErrorFilePrefix() const { return error_file_prefix_; }

 private:
  std::unique_ptr<CdDBConnection> connection_;
  CdDBAccess db_access_ = CdDBAccess::kRead;
  NUString additional_message_;
  int error_code_ = 0;
  NUString message_column_name_;
  NUString message_argument_;
  NUString message_template_;
  NUString error_file_prefix_;
  NUString message_link_page_;
  std::unique_ptr<QVOioObjMsg> message_catalogue_;
};

#endif  // QVO_QVOAPP_QVOAPP_H_
