/*
 * Backs the page where a form's attachments are chosen. Prepare derives the calling form's area
 * from the page name before "attsel" and the working area from "pg" or the page name. It refuses
 * when the two areas coincide, creates the attachment store, and with "init" copies the form's
 * files into a fresh working area. Open loads the attachment set named by sv_attcolnm, and
 * WriteBody repeats the row block once per attachment. Release drops the store.
 */
#include "qvown/QVOWnSelAtt.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "nu/NUStatus.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvown/QVOWnStatus.h"

namespace {

constexpr char kTemplate[] = "qvocomselattach.html";
constexpr char kPageMark[] = "attsel";
constexpr char kRowStart[] = "<!--attdisp_s-->";
constexpr char kRowEnd[] = "<!--attdisp_e-->";

}  // namespace

QVOWnSelAtt::QVOWnSelAtt(QVOAppCgi* app)
    : QVOWnDynamic(app, nullptr, kTemplate, nullptr, nullptr, nullptr) {}

QVOWnSelAtt::~QVOWnSelAtt() = default;

int QVOWnSelAtt::Run() { return RunWithDatabase(kWnErrNoApplication); }

int QVOWnSelAtt::Prepare() {
  if (App() == nullptr) {
    QVO_LOG_LINE("[%s:%d]");
    return kWnErrNoApplication;
  }
  int rc = QVOWnDynamic::Prepare();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  // A nonempty "pg" in the store takes precedence over the page name for the working area.
  const char* working = StoreText("pg")[0] != '\0' ? StoreText("pg") : PageName();
  if (working[0] == '\0' || working_area_.Assign(working) != 0) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", "pg");
    return kWnErrBadName;
  }
  if (StoreText("sv_attcolnm")[0] == '\0' || set_key_.Assign(StoreText("sv_attcolnm")) != 0) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", "sv_attcolnm");
    return kWnErrBadName;
  }
  const char* mark = strstr(PageName(), kPageMark);
  // The calling page is the page name's prefix before the first "attsel", so "form1attsel" gives
  // "form1". A name without the mark is refused.
  if (mark == nullptr || calling_page_.AssignN(PageName(), mark - PageName()) != 0) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", PageName());
    return kWnErrBadName;
  }
  // Copying an area onto itself would lose the copy that "s_back" relies on.
  if (calling_page_.IsEmpty() || working_area_.Compare(calling_page_.CStr()) == 0) {
    QVO_LOG_LINE("[%s:%d] fld=[%s]", working_area_.CStr());
    return kWnErrBadName;
  }
  rc = CreateStore();
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return rc;
  }
  rc = work_key_.Format("%s%s", set_key_.CStr(), "wk");
  if (rc != 0) return kWnErrNoMemory;
  // Only the first request of a use rebuilds the working copy; later requests continue on the one
  // already there.
  if (StoreText("init")[0] != '\0') {
    rc = StartWorkingCopy();
    if (rc != 0) return rc;
  }
  rc = target_area_.Assign(calling_page_.CStr());
  if (rc == 0) rc = attachments_->SetArea(working_area_.CStr());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", rc, errno);
    return kWnErrNoMemory;
  }
  return 0;
}

int QVOWnSelAtt::StartWorkingCopy() {
  // What an earlier use left behind goes: the copy starts from the form's files alone.
  int rc = attachments_->RemoveArea(working_area_.CStr());
  NUString working;
  // The directory is read before the copy so it can be created afterwards if copying left none.
  if (rc == 0) rc = attachments_->GetDirectory(&working);
  if (rc == 0) rc = attachments_->CopyArea(calling_page_.CStr(), working_area_.CStr());
  std::error_code error;
  // The copy exists even for a form without files, so that OK can tell one gone since.
  if (rc == 0) std::filesystem::create_directories(working.Str(), error);
  if (rc != 0 || error) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", rc, error.value());
    return kWnErrStore;
  }
  return 0;
}

int QVOWnSelAtt::Open(DovNUTemplateToOutput* renderer) {
  const int rc = QVOWnDynamic::Open(renderer);
  if (rc != 0) return rc;
  const int iret = attachments_->Load(set_key_.CStr());
  // A missing set is not an error and leaves the page without attachment rows.
  if (iret != 0 && iret != kNUErrMissing) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", iret);
    return kWnErrColumnFile;
  }
  return 0;
}

int QVOWnSelAtt::WriteBody(DovNUTemplateToOutput* renderer) {
  int rc = OutputUpTo(renderer, kRowStart, kRowStart);
  QVOAttachEntry entry;
  // NextNumber is passed the last number and returns the next one with its entry, starting from 0.
  // Anything but kNUOk ends the rows.
  for (int number = 0; rc == 0 && attachments_->NextNumber(number, &number, &entry) == kNUOk;) {
    rc = StoreValue(renderer, "opt_id", std::to_string(number).c_str(), 0);
    if (rc == 0) rc = StoreValue(renderer, "opt_nm", entry.shown_name.CStr(), 1);
    if (rc == 0) rc = OutputUpTo(renderer, kRowEnd, nullptr);
  }
  // Cleared so that the last row's values do not reach the template after the row block, even when
  // a row failed.
  renderer->RemoveValue("opt_id");
  renderer->RemoveValue("opt_nm");
  if (rc == 0) rc = StartAfter(renderer, kRowEnd);
  if (rc == 0) rc = OutputUpTo(renderer, nullptr, nullptr);
  return rc;
}

int QVOWnSelAtt::Release() {
  DeleteStore();
  return QVOWnDynamic::Release();
}

// The three view steps of the dynamic page do nothing here, because the rows come from the
// attachment store.
int QVOWnSelAtt::MapColumns() { return 0; }

int QVOWnSelAtt::OpenView() { return 0; }

int QVOWnSelAtt::SelectRows() { return 0; }

int QVOWnSelAtt::CreateStore() {
  attachments_.reset(new (std::nothrow) QVOioObjAttach());
  // The nothrow allocation turns a memory failure into kQVOErrAttachStore instead of an exception.
  return attachments_ != nullptr ? 0 : kQVOErrAttachStore;
}

void QVOWnSelAtt::DeleteStore() { attachments_.reset(); }
