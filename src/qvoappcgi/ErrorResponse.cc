/*
 * Decides how much of a failed run an error response reveals. Administrators get the logged
 * detail; everyone else gets only the time, which matches a time stamp in the error log.
 */
#include "qvoappcgi/ErrorResponse.h"

#include <ctime>

#include "nu/NUErrorLog.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"

const char* VisibleErrorDetail() {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // No settings object or a non-administrator yields an empty string rather than null, so callers
  // can print the result directly.
  if (settings == nullptr || !settings->IsAdministrator()) return "";
  return settings->GetErrorDetail();
}

std::string ErrorTimeText() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

void LogErrorResponse(int code, const char* page) {
  NUWriteErrorLog("error [%d] page=[%s]\n", code, page != nullptr ? page : "");
}

int OutputVisibleErrorFallback(int code) {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings != nullptr && settings->IsAdministrator()) {
    return OutputErrorFallback(code, settings->GetErrorDetail());
  }
  // The temporary string lives until the end of the full expression, so its c_str() pointer stays
  // valid for the call.
  return OutputErrorFallback(code, (ErrorTimeText() + "\r\n").c_str());
}
