#include "qvo/QVOAppCgiLogin.h"
#include "qvoappcgi/OutputHeader.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

// The web server starts the program once per request; the process always ends with 0, so
// the server never adds its own error page.
int main(int argc, char** argv) {
  try {
    QVOAppCgiLogin app;
    static_cast<void>(app.Run(argc, argv));
  } catch (...) {
    const QVOSettings* settings = QVOSettings::Current();
    static_cast<void>(OutputErrorFallback(kQVOErrNoSettings,
                                          settings != nullptr ? settings->GetErrorDetail() : ""));
    QVOioObjApp::Release();
  }
  return 0;
}
