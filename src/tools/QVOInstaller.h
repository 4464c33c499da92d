#ifndef QVO_TOOLS_QVOINSTALLER_H_
#define QVO_TOOLS_QVOINSTALLER_H_

#include <string>

// What a new installation is made of.
struct QVOInstallSettings {
  std::string home;         // the installation directory
  std::string source;       // the installation data: qvopage/, qvolocal.jp/, qvoimg/, schema/
  std::string program_dir;  // where the built programs (qvocdb.exe, qvo.exe, ...) are
  std::string driver = "sqlite";
  std::string server;    // PostgreSQL "host" or "host:port"
  std::string database;  // SQLite: file in the data directory; PostgreSQL: database name
  std::string user;
  std::string password;
  std::string admin_login;     // when not empty, a system administrator is added
  std::string admin_password;  // with this password
  bool demo = false;           // add the demo content (QVODemo.h); needs the administrator
  int demo_tables = 0;         // with this many extra tables
};

// Creates an installation in settings.home: the programs, the templates, catalogues and
// images, the data directory with its configuration file "app", and the database with its
// tables and first rows (and the administrator, when one is given, and then the demo content,
// when asked for), committed in one transaction. Refuses a directory that already holds an
// installation, a database that already holds the tables, and the demo without an
// administrator. On failure returns false with the reason in *error and removes what it
// created.
bool QVOCreateInstallation(const QVOInstallSettings& settings, std::string* error);

#endif  // QVO_TOOLS_QVOINSTALLER_H_
