// The buttons of the attachment selection pop-up: add, replace after a confirmation,
// remove, and back to the calling form with or without the changes.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cddb/CdDB.h"
#include "qvoappcgi/QVOAppCgi.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvown/QVOWnSelAtt.h"
#include "qvown/QVOWnStatus.h"

namespace {

// A browser that sends no type for a file still gets it stored.
constexpr char kUnknownType[] = "application/octet-stream";

bool IsGiven(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

int QVOWnSelAtt::Command(std::string* query) {
  const char* pressed = PressedButton();
  // The confirmation page sends its own button; a confirmed request always means the add.
  const char* button = Confirmed() ? "s_add" : pressed;
  if (button == nullptr) return 1;
  if (strcmp(button, "s_ok") == 0) {
    const int rc = PutInPlace();
    if (rc != 0) return rc;
    *query = std::string("pg=") + calling_page_.CStr();
    return 0;
  }
  if (strcmp(button, "s_back") == 0) {
    *query = std::string("pg=") + calling_page_.CStr();
    return 0;
  }
  if (strcmp(button, "s_add") == 0) return Confirmed() ? ReplaceWaiting() : AddUpload();
  if (strcmp(button, "s_del") == 0) return RemoveChosen();
  return 1;
}

int QVOWnSelAtt::FindUpload() const {
  // Only a file part names a saved upload: an ordinary field "attach" is the browser's text.
  for (int index = 0; index < App()->GetParamCount(); ++index) {
    if (strcmp(App()->GetParamName(index), "attach") == 0 &&
        IsGiven(App()->GetParamFileName(index)) && IsGiven(App()->GetParamValue(index))) {
      return index;
    }
  }
  return -1;
}

int QVOWnSelAtt::AddUpload() {
  const int index = FindUpload();
  if (index < 0) return 1;
  const char* type = App()->GetParamType(index);
  const int iret = attachments_->AddOrReplace(
      App()->GetParamValue(index), App()->GetParamFileName(index),
      IsGiven(type) ? type : kUnknownType, set_key_.CStr(), work_key_.CStr());
  if (iret == 0) return 1;
  if (iret == 1) return kWnConfirmReplace;
  if (iret == kQVOErrAttachNameLong || iret == kQVOErrAttachEmpty) SetLastDBError(iret);
  QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", iret, errno);
  return kWnErrAttachAdd;
}

int QVOWnSelAtt::ReplaceWaiting() {
  const int iret = attachments_->ReplaceFromSet(set_key_.CStr(), work_key_.CStr());
  if (iret != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d]", iret, errno);
    return kWnErrAttachAdd;
  }
  return 1;
}

int QVOWnSelAtt::RemoveChosen() {
  std::vector<const char*> numbers;
  if (Store()->GetAll("attachdisp", &numbers) == 0) return 1;
  const int rc = attachments_->Remove(set_key_.CStr(), numbers);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kWnErrStore;
  }
  return 1;
}

int QVOWnSelAtt::PutInPlace() {
  NUString working;
  int rc = attachments_->SetArea(working_area_.CStr());
  if (rc == 0) rc = attachments_->GetDirectory(&working);
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return kWnErrStore;
  }
  // Opening makes the working copy: without it the pop-up has expired (its files were purged
  // or put in place already), and the form keeps its own files.
  std::error_code error;
  if (!std::filesystem::is_directory(working.Str(), error)) {
    QVO_LOG_LINE("[%s:%d] dir=[%s] gone", working.CStr());
    return kWnErrSelectionExpired;
  }
  // A directory is renamed only onto an empty one, so the form's old files go first.
  rc = attachments_->RemoveArea(target_area_.CStr());
  if (rc == 0) rc = attachments_->RenameArea(working_area_.CStr(), target_area_.CStr());
  if (rc != 0 && rc != kQVOErrNoMoreAttach) {
    QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
    return kWnErrStore;
  }
  return 0;
}
