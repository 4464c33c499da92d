#ifndef QVO_QVOREFER_QVOAPPCGIREFER_H_
#define QVO_QVOREFER_QVOAPPCGIREFER_H_

#include "qvoappcgi/QVOAppCgi.h"

// The file delivery program (qvorefer.exe): sends one attachment file to the logged-in user,
// named by the request's "fp" (qvobase/QVOReferPath.h): a stored file of the user's own
// attachment work area, or an attachment saved with a row of a user table the user may
// read. The content type and download name always come from the stored entry; the request's
// "mt" and "lnm" are not read, since a type from a link could make a file run as a page.
// Images other than SVG are shown inline, every other file is a download, and every answer
// carries "X-Content-Type-Options: nosniff".
//
// Without a login the answer is that of the other programs (the redirect to the login
// program). Every refusal is logged and answered with the message screen of its status.
class QVOAppCgiRefer : public QVOAppCgi {
 public:
  QVOAppCgiRefer() = default;
  ~QVOAppCgiRefer() override = default;

  // Sends the file of the request. 0 when it was sent, or cut short after its header went
  // out (logged: nothing more can be told to the browser). Refusals, nothing written:
  // -10151 no "fp" or one of none of the delivered forms, and the refusals of
  // ReferSendWorkAreaFile and ReferSendSavedFile.
  [[nodiscard]] int Main() override;
  // The message screen (template "qvomsgwarn.html" and its kind's siblings) for `code`.
  [[nodiscard]] int ShowMessageScreen(int code) override;
};

#endif  // QVO_QVOREFER_QVOAPPCGIREFER_H_
