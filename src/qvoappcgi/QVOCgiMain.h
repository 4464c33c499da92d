#ifndef QVO_QVOAPPCGI_QVOCGIMAIN_H_
#define QVO_QVOAPPCGI_QVOCGIMAIN_H_

#include "qvoappcgi/ErrorResponse.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

// The program entry of a CGI program: builds one application of class App, runs it, and
// answers with the plain error text should anything escape. The status only decides what
// the browser gets; the process always ends with 0, so the server adds no error page.
template <typename App>
int QVORunCgiMain(int argc, char** argv) {
  try {
    App app;
    static_cast<void>(app.Run(argc, argv));
  } catch (...) {
    static_cast<void>(OutputVisibleErrorFallback(kQVOErrNoSettings));
    QVOioObjApp::Release();
  }
  return 0;
}

#endif  // QVO_QVOAPPCGI_QVOCGIMAIN_H_
