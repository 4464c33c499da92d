#ifndef QVO_TOOLS_QVOSERVE_H_
#define QVO_TOOLS_QVOSERVE_H_

#include <string>

// How `qvoctl serve` runs an installation under lighttpd.
struct QVOServeSettings {
  std::string home;                  // the installation directory
  std::string listen = "127.0.0.1";  // address to bind; loopback unless the administrator asks
  int port = 8080;
};

// Writes the lighttpd configuration of the installation to
// home + "/qvodata/lighttpd/lighttpd.conf" (the directory is made, mode 0700) and sets *path
// to it. The document root is the installation; ".exe" files run as CGI programs, "/"
// answers with "qvo.exe", "/qvoimg/" is aliased to the images, and the data directories
// ("/qvodata/", "/data/") and data files are never served. The error log and the pid file
// lie beside the configuration. False, with the reason in *error, when home holds no
// installation, the port or address is not usable, or the file cannot be written.
bool QVOWriteServeConfig(const QVOServeSettings& settings, std::string* path, std::string* error);

#endif  // QVO_TOOLS_QVOSERVE_H_
