#ifndef QVO_QVOWN_QVOWNMESSAGE_H_
#define QVO_QVOWN_QVOWNMESSAGE_H_

#include "nu/NUString.h"
#include "qvown/QVOWn.h"

// The page shown for a status that is not success: an error, a warning, or a question to
// confirm. The catalogue gives the text and the kind, and the kind chooses the template.
// A confirmation page carries every request parameter along as hidden fields, so that
// confirming sends the same request again with the confirmation added.
class QVOWnMessage : public QVOWn {
 public:
  // The template "qvomsgwarn.html".
  QVOWnMessage(QVOAppCgi* app, int status);
  // A given template, used for the kinds that keep it ("M" and the warnings).
  QVOWnMessage(QVOAppCgi* app, int status, const char* template_name);
  ~QVOWnMessage() override;

  // ShowPage; a failure is logged and returned (the application then answers in plain
  // text).
  [[nodiscard]] int Run() override;
  // The text and kind of the status and the template of the kind; the module record for
  // menu pages and for the confirmation kinds; the failed column's name in square
  // brackets after the additional text. -20010 without application.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "msg" (formatted with the application's message argument), "msgadd", "msgcode" (the
  // status), "msgtime" (now, ErrorTimeText) and "cancelhref" (empty for a warning or error
  // without a link page).
  // -20013 when the request's "tmpnm" is not a valid store name, -20023 when a value
  // cannot be stored.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The hidden copies for the confirmation kinds, the detail text for the others, then
  // the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // Writes the template up to "<!--input_s-->", one hidden field per request parameter
  // that IsExcluded keeps, and continues after "<!--input_e-->". -20002 out of memory.
  [[nodiscard]] virtual int WriteHiddenCopies(DovNUTemplateToOutput* renderer);
  // Writes the template up to "<!--dmsg_s", the run's error detail for administrators
  // (VisibleErrorDetail; nothing for other users), and continues after "<!--dmsg_e".
  [[nodiscard]] virtual int WriteDetail(DovNUTemplateToOutput* renderer);
  // Whether a request parameter is left out of the hidden copies; none is here.
  virtual bool IsExcluded(const char* name) const;

  const NUString& Text() const { return text_; }
  const NUString& Kind() const { return kind_; }

 private:
  // The first letter of the kind ('\0' when empty).
  char KindLetter() const;
  // True for the kinds that ask for a confirmation ("C", "c", "M", "R").
  bool IsConfirmation() const;
  // Chooses the template of the kind and page.
  void ChooseTemplate();

  int status_;
  bool template_given_;
  NUString text_;
  NUString kind_;
};

// True when the name passes the store-name check: empty, or a whole number (an optional
// leading minus sign, digits, optional trailing white space) of at most 25 characters.
bool QVOWnIsStoreName(const char* name);

#endif  // QVO_QVOWN_QVOWNMESSAGE_H_
