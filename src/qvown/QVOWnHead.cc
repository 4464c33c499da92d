/*
 * Renders the head bar page through the QVOWn base class. Open reads the system settings record,
 * the login user's group and name, and the module table ordered by ID. SetPageValues stores the
 * organisation, program name, logout link and date. WriteBody writes the module tabs, then the
 * common tabs, then the administrator blocks. WriteBody and WriteCommonMenu rely on module_list_
 * as filled by Open, and WriteMenuCell reads it by row number; each step stops at the first
 * nonzero status and returns it.
 */
#include "qvown/QVOWnHead.h"

#include <cstring>
#include <string>

#include "cddb/CdSysTables.h"
#include "nu/NUNVList.h"
#include "nu/NUOutput.h"
#include "nu/NUStatus.h"
#include "nu/NUString.h"
#include "qvoappcgi/HtmlEscape.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOLocalize.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOioObjApp.h"
#include "qvown/QVOWnStatus.h"
#include "qvown/QVOWnStyle.h"

namespace {

constexpr int kTabWidth = 80;

int WriteSpacer(const char* image_base) {
  return Output("<td><img src=\"%scommon/sp_s1.gif\" width=\"3\" height=\"1\" border=\"0\"></td>\n",
                image_base);
}

// Without an application settings object, image paths get an empty base, so every src begins
// directly with "common/".
const char* ImageBase() {
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  return settings != nullptr ? settings->GetImageUrlPath() : "";
}

}  // namespace

QVOWnHead::QVOWnHead(QVOAppCgi* app, const char* template_name) : QVOWn(app, template_name) {}

QVOWnHead::~QVOWnHead() = default;

int QVOWnHead::Run() {
  const int rc = ShowPage();
  if (rc != 0) QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
  return rc;
}

int QVOWnHead::Open(DovNUTemplateToOutput* renderer) {
  int rc = QVOWn::Open(renderer);
  if (rc != 0) return rc;
  rc = OpenSystemRecord(&system_record_);
  if (rc != 0) return rc;
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  const NUNVList* user = nullptr;
  if (settings == nullptr || settings->GetCurrentUser(&user) != 0) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoUser;
  }
  // A user whose group is the default group gets an empty "gname" instead of that group's name.
  const bool default_group =
      strcmp(QVOWnUserField(user, kWnUserGroupId), kCdSysDefaultGroupId) == 0;
  rc =
      StoreValue(renderer, "gname", default_group ? "" : QVOWnUserField(user, kWnUserGroupName), 1);
  if (rc == 0) rc = StoreValue(renderer, "uname", QVOWnUserField(user, kWnUserName), 1);
  if (rc != 0) return rc;
  rc = App()->CreateDynamicAccess(kCdSysModuleTableId, &module_list_, false);
  if (rc == 0) rc = module_list_->SelectAll(App()->GetConnection(), "ID");
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrDbSelect;
  }
  return 0;
}

int QVOWnHead::SetPageValues(DovNUTemplateToOutput* renderer) {
  int rc = StoreValue(renderer, "oname",
                      QVOWnRowText(system_record_.get(), 1, kCdSysSettingsOrgColumn), 1);
  if (rc == 0) rc = StoreValue(renderer, "syscginm", "qvo.exe", 0);
  if (rc != 0) return rc;
  const char* logout = GetText("comlogout");
  std::string link;
  // Without a localized logout text, "lout" is stored as an empty string and no link appears.
  if (logout != nullptr) {
    link = std::string("[ <A href=\"qvo.exe?cmd=logout\" target=\"_parent\" class=\"n\">") +
           logout + "</A> ]";
  }
  NUString today;
  rc = StoreValue(renderer, "lout", link.c_str(), 0);
  // A date that cannot be formatted is shown as empty rather than failing the page; FormatNow runs
  // only while storing still succeeds.
  if (rc == 0 && FormatNow("comtimeymdwhm2", &today) != 0) today.Clear();
  if (rc == 0) rc = StoreValue(renderer, "tday", today.CStr(), 0);
  if (rc != 0) return rc;
  return QVOWn::SetPageValues(renderer);
}

int QVOWnHead::WriteBody(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, "<!--menu_s-->", "<!--menu_e-->");
  if (rc == 0) rc = Written(Output("<table cellpadding=\"0\" cellspacing=\"0\">\n<TR>\n"));
  if (rc == 0) rc = Written(WriteSpacer(ImageBase()));
  int personal_row = 0;
  int notice_row = 0;
  // Rows are numbered from 1; a module list that was never loaded writes no module tabs.
  const int rows = module_list_ != nullptr ? module_list_->GetRowCount() : 0;
  for (int row = 1; rc == 0 && row <= rows; ++row) {
    const char* id = QVOWnRowText(module_list_.get(), row, "ID");
    // The personal and notice modules are held back from this row of tabs and written later as
    // common tabs, using the row numbers remembered here.
    if (strcmp(id, kCdSysModulePersonal) == 0) {
      personal_row = row;
    } else if (strcmp(id, kCdSysModuleNotice) == 0) {
      notice_row = row;
    } else {
      rc = WriteMenuCell(row, nullptr, nullptr);
    }
  }
  if (rc == 0) rc = Written(Output("</TR>\n</TABLE>\n"));
  if (rc == 0) rc = OutputUpTo(renderer, "<!--menucom_s-->", "<!--menucom_e-->");
  if (rc == 0) rc = WriteCommonMenu(personal_row, notice_row);
  if (rc != 0) return rc;
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  // A missing settings object counts as neither kind of administrator, so both OutputUpTo calls
  // are made; table administrators skip the first and full administrators skip the second.
  if (settings == nullptr || !settings->IsTableAdministrator()) {
    rc = OutputUpTo(renderer, "<!--sysmgmtmn_s-->", "<!--sysmgmtmn_e-->");
  }
  if (rc == 0 && (settings == nullptr || !settings->IsFullAdministrator())) {
    rc = OutputUpTo(renderer, "<!--sysmn_s-->", "<!--sysmn_e-->");
  }
  if (rc != 0) return rc;
  return QVOWn::WriteBody(renderer);
}

int QVOWnHead::WriteCommonMenu(int personal_row, int notice_row) {
  int rc = Written(Output("<table cellpadding=\"0\" cellspacing=\"0\">\n<TR>\n"));
  const char* page = PageName();
  // A row number of 0 means the module table had no such module, so that tab is left out.
  if (rc == 0 && personal_row > 0) {
    rc = WriteMenuCell(personal_row, "ustframe",
                       NUStartsWith(page, "ust") ? nullptr : " bgcolor=\"ffffff\"");
  }
  if (rc == 0 && notice_row > 0) {
    rc = WriteMenuCell(notice_row, "infframe",
                       NUStartsWith(page, "inf") ? nullptr : " bgcolor=\"ffffff\"");
  }
  if (rc == 0) rc = Written(WriteSpacer(ImageBase()));
  if (rc == 0) rc = Written(Output("</TR>\n</TABLE>\n"));
  return rc;
}

int QVOWnHead::WriteMenuCell(int row, const char* page, const char* attribute) {
  const char* switched_off = QVOWnRowText(module_list_.get(), row, kCdSysModuleOffColumn);
  // Only an empty or "0" switch value shows the module; any other value, such as "1", writes no
  // cells and reports success.
  if (switched_off[0] != '\0' && strcmp(switched_off, "0") != 0) return 0;
  // The module table's texts are written into the link as text, never as markup.
  std::string name;
  std::string program;
  std::string target;
  int rc = HtmlEscape(QVOWnRowText(module_list_.get(), row, kCdSysModuleNameColumn), {}, &name);
  if (rc == 0)
    rc = HtmlEscape(QVOWnRowText(module_list_.get(), row, kCdSysModuleProgramColumn), {}, &program);
  if (rc == 0) {
    rc = HtmlEscape(
        page != nullptr ? page : QVOWnRowText(module_list_.get(), row, kCdSysModulePageColumn), {},
        &target);
  }
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrNoMemory;
  }
  // The current module is the one that the page name's prefix selects.
  const char* current_module = QVOWnModuleId(PageName());
  // A tab given an extra attribute is never drawn as current. Otherwise it is current when its ID
  // equals the module that the page name selects, which picks images 1-3 instead of 4-6 and bold
  // text.
  const bool current = attribute == nullptr && current_module != nullptr &&
                       strcmp(current_module, QVOWnRowText(module_list_.get(), row, "ID")) == 0;
  const char* base = ImageBase();
  const std::string scheme = SchemeFolder();
  const char* left = current ? "top_menu_1.gif" : "top_menu_4.gif";
  const char* middle = current ? "top_menu_2.gif" : "top_menu_5.gif";
  const char* right = current ? "top_menu_3.gif" : "top_menu_6.gif";
  rc = Written(
      Output("<td><img src=\"%scommon/%s/%s\" width=\"10\" height=\"25\" border=\"0\"></td>\n",
             base, scheme.c_str(), left));
  if (rc != 0) return rc;
  const char* open = current ? "<font class=\"d\"><b>" : "<font class=\"n\">";
  const char* close = current ? "</b></font>" : "</font>";
  const char* extra = attribute != nullptr ? attribute : "";
  // With a page, the link carries it as the pg parameter: program "abc" and page "xyz" give
  // "abc.exe?pg=xyz". An empty page leaves "abc.exe?" with no parameter.
  if (!target.empty()) {
    rc = Output(
        "<td background=\"%scommon/%s/%s\" width=\"%d\" align=\"center\"><A href=\"%s%s?%s=%s\" "
        "target=\"_parent\"%s>%s%s%s</A></td>\n",
        base, scheme.c_str(), middle, kTabWidth, program.c_str(), ".exe", "pg", target.c_str(),
        extra, open, name.c_str(), close);
  } else {
    rc = Output(
        "<td background=\"%scommon/%s/%s\" width=\"%d\" align=\"center\"><A href=\"%s%s?\" "
        "target=\"_parent\"%s>%s%s%s</A></td>\n",
        base, scheme.c_str(), middle, kTabWidth, program.c_str(), ".exe", extra, open, name.c_str(),
        close);
  }
  if (rc != 0) return Written(rc);
  return Written(
      Output("<td><img src=\"%scommon/%s/%s\" width=\"10\" height=\"25\" border=\"0\"></td>\n",
             base, scheme.c_str(), right));
}
