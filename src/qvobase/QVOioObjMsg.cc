/*
 * Provides status-code message texts from a catalogue file in the home's localisation directory,
 * read on the first GetMessage and extended with the code itself for each missing entry.
 */
#include "qvobase/QVOioObjMsg.h"

#include "nu/NUFileIO.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjApp.h"

namespace {

constexpr size_t kMaxDirectory = 1023;

}  // namespace

QVOioObjMsg::QVOioObjMsg(const char* locale_suffix) : use_suffix_(true) {
  static_cast<void>(locale_suffix_.Assign(locale_suffix));
}

int QVOioObjMsg::GetKind(NUString* kind) const { return kind->Assign("message"); }

int QVOioObjMsg::GetDirectory(NUString* directory) const {
  directory->Clear();
  const QVOioObjApp* settings = QVOioObjApp::Existing();
  if (settings == nullptr) return kQVOErrNoSettings;
  int rc = use_suffix_
               ? directory->Format("%sqvolocal%s", settings->GetHomeDir(), locale_suffix_.CStr())
               : directory->Format("%sqvolocal.jp", settings->GetHomeDir());
  if (rc != kNUOk) return rc;
  // A path of 1024 bytes or more is refused and cleared.
  if (directory->Length() > kMaxDirectory) {
    directory->Clear();
    return kNUErrArgument;
  }
  return kNUOk;
}

void QVOioObjMsg::GetMessage(int code, NUString* text, NUString* kind) {
  text->Clear();
  kind->Clear();
  if (!loaded_) {
    // Set before reading, so a failed read is not retried on later calls.
    loaded_ = true;
    NUFileIO file;
    file.SetNoLock(true);
    // Without a readable catalogue every message is its number; nothing else to do.
    static_cast<void>(file.Read(*this, false, false, false));
  }
  NUString key;
  if (key.Format("%d", code) != kNUOk) return;
  const char* entry = nullptr;
  if (GetValue(key.CStr(), &entry) != kNUOk || entry == nullptr) {
    // Storing the number as its own entry lets the next call for the same code find it.
    static_cast<void>(SetLine(key.CStr(), key.CStr()));
    static_cast<void>(text->Assign(key.CStr()));
    return;
  }
  // Example: "E,File not found" gives that text after the comma and the whole entry as kind; "E,"
  // falls through and becomes the text itself.
  if (entry[0] != '\0' && entry[1] == ',' && entry[2] != '\0') {
    static_cast<void>(text->Assign(entry + 2));
    static_cast<void>(kind->Assign(entry));
    return;
  }
  static_cast<void>(text->Assign(entry));
}
