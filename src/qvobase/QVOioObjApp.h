#ifndef QVO_QVOBASE_QVOIOOBJAPP_H_
#define QVO_QVOBASE_QVOIOOBJAPP_H_

#include <memory>

#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObj.h"

class QVOioObjLocalize;

// How long a session lasts, unused and from its login, unless "sessionidlemin" and
// "sessionlifemin" say otherwise.
constexpr int kDefaultSessionIdleMinutes = 8 * 60;
constexpr int kDefaultSessionLifeMinutes = 7 * 24 * 60;

// The largest multipart request body, in bytes, when "uploadmaxsize" does not set one.
constexpr long long kDefaultUploadMaxSize = 104857600;

// The process-wide settings: the configuration file "app" of the data directory with its
// defaults, the home directory and the directories derived from it, the current user's row,
// the localisation catalogue and (through QVOSettings) the error detail of the run.
// Exactly one exists per process: Instance() creates it and makes it the current settings,
// Release() deletes it.
class QVOioObjApp : public QVOioObj, public QVOSettings {
 public:
  // The settings object, created on first use; null when it cannot be created.
  static QVOioObjApp* Instance();
  // The settings object when it exists, else null.
  static QVOioObjApp* Existing();
  // Deletes the settings object (the run's Exit).
  static void Release();

  ~QVOioObjApp() override;

  // Sets the home directory (a "/" is appended), the data directory home + "qvodata/" and
  // the page directory home + "qvopage/", then reads "app" of the data directory without
  // a lock. A missing file leaves every default in force (0); other read failures are
  // returned, -10032 when a key could not be stored.
  [[nodiscard]] int LoadConfiguration(const char* home_directory);

  // Stores a configuration pair and sets the field of a known key.
  [[nodiscard]] int SetLine(const char* name, const char* value) override;
  // "app".
  [[nodiscard]] int GetKind(NUString* kind) const override;

  const char* GetDataDir() const override { return data_dir_.CStr(); }
  const char* GetPageDir() const { return page_dir_.CStr(); }
  const char* GetHomeDir() const { return home_dir_.CStr(); }
  const char* GetImageUrlPath() const { return image_url_path_.CStr(); }
  const char* GetDbDriver() const { return db_driver_.CStr(); }
  const char* GetDbServer() const { return db_server_.CStr(); }
  const char* GetDbName() const { return db_name_.CStr(); }
  const char* GetDbUser() const { return db_user_.CStr(); }
  const char* GetDbPassword() const { return db_password_.CStr(); }
  int GetDbTimeout() const { return db_timeout_; }
  int GetTempDeleteDays() const { return temp_delete_days_; }
  int GetRetryCount() const { return retry_count_; }
  int GetRetryWait() const { return retry_wait_; }
  // Minutes a session may stay unused ("sessionidlemin") and minutes it may last from its
  // login ("sessionlifemin"); values below 1 keep the defaults.
  int GetSessionIdleMinutes() const { return session_idle_minutes_; }
  int GetSessionLifeMinutes() const { return session_life_minutes_; }
  // "uploadmaxsize": the largest multipart request body in bytes; a value that is not a
  // whole number above 0 leaves kDefaultUploadMaxSize.
  long long GetUploadMaxSize() const { return upload_max_size_; }
  const char* GetErrorLogFileName() const { return error_log_file_.CStr(); }
  const char* GetSqlTraceFileName() const { return sql_trace_file_.CStr(); }
  bool IsSqlTraceOn() const { return sql_trace_; }
  bool IsSqlReadOnly() const { return sql_read_only_; }

  // The current user's row (borrowed); -10011 when there is none, -10001 for a null output.
  [[nodiscard]] int GetCurrentUser(const NUNVList** row) const;
  // Makes `row` (column order of the user table, column 0 the id) the current user.
  void SetCurrentUser(std::unique_ptr<NUNVList> row);
  // The id used when no user row is loaded (the login code sets it).
  [[nodiscard]] int SetLoginId(const char* login_id);
  // Column 0 of the user row, else the login id; -10011 when neither is there.
  [[nodiscard]] int GetUserId(NUString* user_id) const override;
  // data directory + "user/" + user id, with a "/" when trailing_slash is set.
  [[nodiscard]] int GetUserDir(NUString* directory, bool trailing_slash) const;
  // Column 3 of the user row: "1" or "2"; exactly "2"; exactly "1".
  bool IsAdministrator() const;
  bool IsFullAdministrator() const;
  bool IsTableAdministrator() const;

  // The localisation catalogue, or null before the first catalogue was loaded.
  QVOioObjLocalize* GetCatalogue() const { return catalogue_.get(); }
  // The localisation catalogue, created when missing; null when it cannot be created.
  QVOioObjLocalize* GetOrCreateCatalogue();

 private:
  QVOioObjApp();
  // Column 3 of the user row, or "" without one.
  const char* UserLevel() const;

  NUString error_log_file_;
  NUString sql_trace_file_;
  NUString db_driver_;
  NUString db_server_;
  NUString db_name_;
  NUString db_user_;
  NUString db_password_;
  bool sql_trace_ = false;
  bool sql_read_only_ = false;
  int db_timeout_ = -1;
  int temp_delete_days_ = 3;
  int retry_count_ = 5;
  int retry_wait_ = 0;
  int session_idle_minutes_ = kDefaultSessionIdleMinutes;
  int session_life_minutes_ = kDefaultSessionLifeMinutes;
  long long upload_max_size_ = kDefaultUploadMaxSize;
  std::unique_ptr<NUNVList> current_user_;
  NUString login_id_;
  std::unique_ptr<QVOioObjLocalize> catalogue_;
  NUString data_dir_;
  NUString page_dir_;
  NUString home_dir_;
  NUString image_url_path_;
};

// Appends one formatted line and a line feed to `file_name` through the error log writer,
// which then writes to its previous file again. -10001 for a null file name or format.
[[nodiscard]] int LogToFile(const char* file_name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#endif  // QVO_QVOBASE_QVOIOOBJAPP_H_
