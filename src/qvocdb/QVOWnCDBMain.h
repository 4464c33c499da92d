#ifndef QVO_QVOCDB_QVOWNCDBMAIN_H_
#define QVO_QVOCDB_QVOWNCDBMAIN_H_

#include "qvown/QVOWn.h"

// The start page of the custom database's main pane: the administration block for
// administrators, and the reload of the index pane after a table was chosen.
class QVOWnCDBMain : public QVOWn {
 public:
  explicit QVOWnCDBMain(QVOAppCgi* app);
  ~QVOWnCDBMain() override;

  // -24001 without a database connection; else ShowPage.
  [[nodiscard]] int Run() override;
  // The base values; then, from the store "cdbmain", when "init" and "sv_c_tid" are both
  // set: "menureload" = "on" and "lpg" = the index URL that expands the table and jumps to
  // it; otherwise both empty. Ids that are not plain ids (letters and digits) are taken as
  // empty. -20017 when the store cannot be opened.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The template, with the block "admin_s" .. "admin_e" only for administrators, and inside
  // it the block "sysmn_s" .. "sysmn_e" only for full administrators (level "2").
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
};

#endif  // QVO_QVOCDB_QVOWNCDBMAIN_H_
