#ifndef QVO_QVO_QVOLOGINORIGIN_H_
#define QVO_QVO_QVOLOGINORIGIN_H_

#include <string>

// Where a login post came from and where it arrived, as the CGI environment tells it. An
// empty text stands for a variable that is not set.
struct QVORequestOrigin {
  std::string origin;           // HTTP_ORIGIN
  std::string referer;          // HTTP_REFERER
  std::string host;             // HTTP_HOST
  std::string forwarded_host;   // HTTP_X_FORWARDED_HOST, set by a reverse proxy
  std::string forwarded_proto;  // HTTP_X_FORWARDED_PROTO, set by a reverse proxy
  std::string server_name;      // SERVER_NAME
  std::string server_port;      // SERVER_PORT
  bool https = false;           // HTTPS is "on"
};

// The variables of the running CGI request.
QVORequestOrigin QVORequestOriginFromEnvironment();

// True when the running CGI request came over HTTPS (the variable HTTPS is "on").
bool QVOCameOverHttps();

// True when the page that sent the request belongs to this server, so that a login post
// from a foreign site (login CSRF) is refused. The sender is the Origin header, or without
// one the Referer; neither, a "null" Origin (sandboxed frames, local files) and anything
// that is not an http or https URL do not belong. This server is the scheme (the proxy's
// X-Forwarded-Proto, else https when HTTPS is on, else http) with the host and port the
// browser addressed (the proxy's X-Forwarded-Host, else Host, else SERVER_NAME and
// SERVER_PORT); a missing port is the scheme's default. Schemes and host names compare
// without regard to case. Trusting the proxy's headers opens nothing: a page of another
// site cannot make a browser send them.
bool QVOIsSameOrigin(const QVORequestOrigin& request);

#endif  // QVO_QVO_QVOLOGINORIGIN_H_
