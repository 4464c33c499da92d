/*
 * Writes the fixed CGI header blocks for a page, a redirect, the error fallback and an export.
 * Each writer begins with the frame and sniff lines and returns the first non-zero Output result
 * at once, so a write failure can leave a partial block. Checks that can refuse a call run before
 * anything is written.
 */
#include "qvoappcgi/OutputHeader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "nu/NUOutput.h"
#include "qvoappcgi/OutputDownloadHeader.h"
#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

constexpr size_t kRedirectBuffer = 2048;

bool AgentContains(const char* agent, const char* part) {
  return agent != nullptr && strstr(agent, part) != nullptr;
}

}  // namespace

int OutputFrameAndSniffHeaders() {
  return Output("X-Frame-Options: SAMEORIGIN\nX-Content-Type-Options: nosniff\n");
}

int OutputPageHeader(const char* charset) {
  const char* agent = getenv("HTTP_USER_AGENT");
  int rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  if (AgentContains(agent, "MSIE 3") ||
      (AgentContains(agent, "MSIE 4") && AgentContains(agent, "Mac"))) {
    rc = Output("Expires: 0\nPragma: no-cache\n");
    if (rc != 0) return rc;
  }
  rc = Output("Cache-Control: no-store\n");
  if (rc != 0) return rc;
  if (charset != nullptr) return Output("Content-Type: %s; charset=%s\n\n", "text/html", charset);
  // The argument carries its own line feed, so both branches end the block with the empty line.
  return Output("Content-Type: %s\n", "text/html\n");
}

int OutputRedirect(const char* format, ...) {
  char url[kRedirectBuffer];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer URL to 2047 bytes plus the terminator; only a negative result, a
  // formatting error, is refused.
  int needed = vsnprintf(url, sizeof url, format, args);
  va_end(args);
  if (needed < 0) return kOutErrWrite;
  // Checked before the first write, so a refused URL leaves no partial header.
  if (strpbrk(url, "\r\n") != nullptr) return kOutErrLineBreak;
  int rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  rc = Output("Status: 302 Moved Temporarily\n");
  if (rc != 0) return rc;
  return Output("Location: %s\n\n", url);
}

int OutputErrorFallback(int status, const char* detail) {
  int rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  rc = Output("Content-Type: %s\n\n\n", "text/plain");
  if (rc != 0) return rc;
  rc = Output("error [%d]\n", status);
  if (rc != 0) return rc;
  return Output("%s", detail == nullptr ? "" : detail);
}

int OutputExportHeader(const char* file_name) {
  std::string name;
  // Cleaning runs before any output, so an allocation failure writes nothing.
  try {
    name = CleanFileName(file_name == nullptr ? "" : file_name);
  } catch (const std::bad_alloc&) {
    return kOutErrNoMemory;
  }
  int rc = OutputFrameAndSniffHeaders();
  if (rc != 0) return rc;
  rc = Output("Content-Type: %s\n", "application/unknown");
  if (rc != 0) return rc;
  rc = Output("Content-Disposition: attachment; filename=\"%s\"\n", name.c_str());
  if (rc != 0) return rc;
  return Output("Accept-Ranges: bytes\n%s\n", "");
}
