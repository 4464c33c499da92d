// qvoctl: the administrator's command line of an installation.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/QVOCtlOptions.h"
#include "tools/QVOInstaller.h"
#include "tools/QVOServe.h"

namespace {

const char kUsage[] =
    "usage: qvoctl init DIR [--driver sqlite|postgresql] [--dbs HOST[:PORT]] [--dbname NAME]\n"
    "                       [--dbuser USER] [--dbpwd PASSWORD] [--source INSTALL_DATA_DIR]\n"
    "       qvoctl serve DIR [--port 8080] [--listen 127.0.0.1]\n";

// The directory of the running program, where the other programs of the build lie.
std::string ProgramDir() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/'));
}

int Init(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"driver", "dbs", "dbname", "dbuser", "dbpwd", "source"}, {}, &error) ||
      options.Positional().size() != 1) {
    fprintf(stderr, "%s%s%s", error.c_str(), error.empty() ? "" : "\n", kUsage);
    return 2;
  }
  QVOInstallSettings settings;
  settings.home = options.Positional()[0];
  settings.source = options.Get("source", QVO_INSTALL_SOURCE);
  settings.program_dir = ProgramDir();
  settings.driver = options.Get("driver", "sqlite");
  bool sqlite = settings.driver == "sqlite";
  settings.database = options.Get("dbname", sqlite ? "qvocdb.sqlite" : "qvocdb");
  settings.server = options.Get("dbs", sqlite ? "" : "localhost");
  settings.user = options.Get("dbuser", sqlite ? "" : "quvo");
  // The suite's customary database password, unless the administrator gives one.
  settings.password = options.Get("dbpwd", sqlite ? "" : "xwpk");
  if (!QVOCreateInstallation(settings, &error)) {
    fprintf(stderr, "qvoctl init: %s\n", error.c_str());
    return 1;
  }
  printf("created the installation %s (%s)\n", settings.home.c_str(), settings.driver.c_str());
  return 0;
}

// Writes the lighttpd configuration and becomes lighttpd, in the foreground, so that the
// terminal's signals stop the server.
int Serve(const std::vector<std::string>& args) {
  QVOCtlOptions options;
  std::string error;
  if (!options.Parse(args, {"port", "listen"}, {}, &error) || options.Positional().size() != 1) {
    fprintf(stderr, "%s%s%s", error.c_str(), error.empty() ? "" : "\n", kUsage);
    return 2;
  }
  QVOServeSettings settings;
  settings.home = options.Positional()[0];
  settings.listen = options.Get("listen", settings.listen);
  std::string port = options.Get("port", "8080");
  char* end = nullptr;
  long number = strtol(port.c_str(), &end, 10);
  settings.port = (port.empty() || *end != '\0' || number > 65535) ? -1 : static_cast<int>(number);
  std::string conf;
  if (!QVOWriteServeConfig(settings, &conf, &error)) {
    fprintf(stderr, "qvoctl serve: %s\n", error.c_str());
    return 1;
  }
  fflush(stdout);
  execlp("lighttpd", "lighttpd", "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
  // Debian keeps lighttpd in /usr/sbin, which an ordinary user's PATH may lack.
  execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
  perror("qvoctl serve: cannot run lighttpd");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::string command = args.front();
  args.erase(args.begin());
  if (command == "init") return Init(args);
  if (command == "serve") return Serve(args);
  fprintf(stderr, "qvoctl: unknown command %s\n%s", command.c_str(), kUsage);
  return 2;
}
