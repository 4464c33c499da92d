#ifndef QVO_QVOCDB_QVOWNCDBHEAD_H_
#define QVO_QVOCDB_QVOWNCDBHEAD_H_

#include "qvown/QVOWnHead.h"

// The head pane of the custom database: the head bar with a system menu that only
// administrators see.
class QVOWnCDBHead : public QVOWnHead {
 public:
  QVOWnCDBHead(QVOAppCgi* app, const char* template_name);
  ~QVOWnCDBHead() override;

  // The head bar's values, then "sysmenu_s" and "sysmenu_e": empty for administrators
  // (levels "1" and "2"), an HTML comment around the menu for everyone else.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
};

#endif  // QVO_QVOCDB_QVOWNCDBHEAD_H_
