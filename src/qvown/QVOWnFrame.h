#ifndef QVO_QVOWN_QVOWNFRAME_H_
#define QVO_QVOWN_QVOWNFRAME_H_

#include <memory>

#include "qvown/QVOWn.h"

// The frame set page ("qvoframe.html"): a head pane, an optional menu pane and a main pane,
// each loading a page of the same program.
class QVOWnFrame : public QVOWn {
 public:
  // The page names are borrowed; menu_page and main_page may be null. With scroll 0 the
  // menu pane does not scroll; with initial set the menu page gets "&init=1".
  QVOWnFrame(QVOAppCgi* app, const char* head_page, const char* menu_page, const char* main_page,
             bool scroll, bool initial);
  ~QVOWnFrame() override;

  // ShowPage; a failure is logged and returned.
  [[nodiscard]] int Run() override;
  // Stores "oname", the organisation name of the system settings (-20018, -20023). The
  // frame set belongs to no module.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // A frame set has no style sheet.
  [[nodiscard]] int WriteStyle(DovNUTemplateToOutput* renderer) override;
  // "frmhd", "frmmenu", "hscroll" and "frmmain". The request's "frmmain" is a query of this
  // program; one holding control characters (a line break) is ignored. -20001 without a
  // head page, -20023 when a value cannot be stored.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;

 private:
  const char* head_page_;
  const char* menu_page_;
  const char* main_page_;
  bool scroll_;
  bool initial_;
  std::unique_ptr<CdSysDBDynamic> system_record_;
};

#endif  // QVO_QVOWN_QVOWNFRAME_H_
