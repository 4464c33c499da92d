#ifndef QVO_QVOWN_QVOWNHEAD_H_
#define QVO_QVOWN_QVOWNHEAD_H_

#include <memory>

#include "qvown/QVOWn.h"

// The head bar: organisation, login user, date, logout link, the module menu tabs and the
// common tabs (personal settings, notices), and the administrators' menu blocks.
class QVOWnHead : public QVOWn {
 public:
  QVOWnHead(QVOAppCgi* app, const char* template_name);
  ~QVOWnHead() override;

  // ShowPage; a failure is logged and returned.
  [[nodiscard]] int Run() override;
  // The module record, the system settings, the login user's "gname" and "uname", and the
  // module list. -20018 when a table cannot be read, -20011 without a login user, -20023
  // when a value cannot be stored.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "oname", "syscginm", "lout", "tday", then the base values.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The module tabs between "<!--menu_s-->" and "<!--menu_e-->", the common tabs between
  // "<!--menucom_s-->" and "<!--menucom_e-->", the block "sysmgmtmn" only for level "1" and
  // "sysmn" only for level "2", then the rest.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;

 private:
  // Writes the three cells of a module tab of module list row `row`, linking to `page`
  // (null: the module's start page) with the extra attribute (null: none); a switched-off
  // module writes nothing.
  [[nodiscard]] int WriteMenuCell(int row, const char* page, const char* attribute);
  // Writes the table of the common tabs (modules 000000000006 and 000000000007).
  [[nodiscard]] int WriteCommonMenu(int personal_row, int notice_row);

  std::unique_ptr<CdSysDBDynamic> system_record_;
  std::unique_ptr<CdSysDBDynamic> module_list_;
};

#endif  // QVO_QVOWN_QVOWNHEAD_H_
