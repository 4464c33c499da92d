/*
 * Fills the custom database's head bar: the base head values first, then two markers that show the
 * system menu to administrators and wrap it in an HTML comment for everyone else.
 */
#include "qvocdb/QVOWnCDBHead.h"

#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"

QVOWnCDBHead::QVOWnCDBHead(QVOAppCgi* app, const char* template_name)
    : QVOWnHead(app, template_name) {}

QVOWnCDBHead::~QVOWnCDBHead() = default;

int QVOWnCDBHead::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = QVOWnHead::SetPageValues(renderer);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret[%d]", rc);
    return rc;
  }
  // Without application settings the user counts as no administrator, so the menu stays hidden.
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const bool administrator = settings != nullptr && settings->IsAdministrator();
  rc = StoreValue(renderer, "sysmenu_s", administrator ? "" : "<!--", 0);
  if (rc == 0) rc = StoreValue(renderer, "sysmenu_e", administrator ? "" : "-->", 0);
  return rc;
}
