/*
 * Checks that a directory holds an installation and that the listen address and port are usable,
 * then writes the lighttpd configuration for it under its data directory. The home path is made
 * absolute and weakly canonical, tested for "qvodata/app", and rejected when it holds characters
 * that would break a quoted string. The output directory is created with owner-only permissions
 * and the file is truncated and rewritten on every call. *path is set only after the stream
 * reports a successful close.
 */
#include "tools/QVOServe.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Stores the message and returns false, so each check can fail in a single return statement.
bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// A literal address only: the value goes into the configuration file, so nothing that
// could close its quotes may pass.
bool IsAddress(const std::string& text) {
  // An in6_addr is large enough for the binary form of either family; only the return value of
  // inet_pton matters here.
  unsigned char buffer[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// lighttpd reads strings in double quotes with backslash escapes.
bool IsQuotable(const std::string& text) {
  // The path is pasted between double quotes without escaping, so a quote, backslash or line break
  // would end or split the string.
  return text.find_first_of("\"\\\n\r") == std::string::npos;
}

}  // namespace

bool QVOWriteServeConfig(const QVOServeSettings& settings, std::string* path, std::string* error) {
  // Cleared first, so a caller sees an empty path on any failure.
  path->clear();
  std::error_code ec;
  // weakly_canonical resolves ".." and symbolic links in the existing part of the path. Both calls
  // share ec, so a failure in either is caught by the test below.
  fs::path home = fs::weakly_canonical(fs::absolute(settings.home, ec), ec);
  if (ec || !fs::exists(home / "qvodata" / "app")) {
    return Fail(error, "no installation in " + settings.home);
  }
  if (!IsQuotable(home.string())) {
    return Fail(error, "the installation path holds a quote or line break: " + home.string());
  }
  if (settings.port < 1 || settings.port > 65535) {
    return Fail(error, "port out of range: " + std::to_string(settings.port));
  }
  if (!IsAddress(settings.listen)) return Fail(error, "not an IP address: " + settings.listen);

  fs::path dir = home / "qvodata" / "lighttpd";
  fs::create_directories(dir, ec);
  if (ec) return Fail(error, "cannot create " + dir.string() + ": " + ec.message());
  // owner_all is mode 0700 and replaces whatever the umask gave to a newly created directory.
  fs::permissions(dir, fs::perms::owner_all, ec);
  fs::path conf = dir / "lighttpd.conf";
  std::ofstream out(conf, std::ios::binary | std::ios::trunc);
  // IsAddress accepts only literals, so a colon can only mean IPv6. lighttpd wants those in
  // brackets, e.g. "::1" becomes "[::1]".
  bool ipv6 = settings.listen.find(':') != std::string::npos;
  out << "# Written by qvoctl serve; written again at every start.\n"
      << "server.modules = ( \"mod_access\", \"mod_alias\", \"mod_cgi\" )\n"
      << "server.document-root = \"" << home.string() << "\"\n"
      << "server.bind = \"" << (ipv6 ? "[" + settings.listen + "]" : settings.listen) << "\"\n"
      << "server.port = " << settings.port << "\n"
      << "server.errorlog = \"" << (dir / "error.log").string() << "\"\n"
      << "server.pid-file = \"" << (dir / "lighttpd.pid").string() << "\"\n"
      << "index-file.names = ( \"qvo.exe\" )\n"
      << "cgi.assign = ( \".exe\" => \"\" )\n"
      << "alias.url = ( \"/qvoimg/\" => \"" << (home / "qvoimg").string() << "/\" )\n"
      << "mimetype.assign = ( \".html\" => \"text/html\", \".css\" => \"text/css\",\n"
      << "                    \".js\" => \"text/javascript\", \".gif\" => \"image/gif\",\n"
      << "                    \".png\" => \"image/png\", \".jpg\" => \"image/jpeg\" )\n"
      << "# Data files are never served, wherever they lie.\n"
      << "url.access-deny = ( \"~\", \".inc\", \".db\", \".sqlite\", \".lk\", \".bk\", \"-wal\","
         " \"-shm\" )\n"
      << "$HTTP[\"url\"] =~ \"^/(qvodata|data)(/|$)\" { url.access-deny = ( \"\" ) }\n";
  out.close();
  // The stream state covers a file that could not be opened as well as a failed write or flush
  // during close.
  if (!out) return Fail(error, "cannot write " + conf.string());
  *path = conf.string();
  return true;
}
