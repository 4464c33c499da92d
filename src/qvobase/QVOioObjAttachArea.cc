// The operations of QVOioObjAttach across work areas and sets: copying and renaming an
// area, swapping in a file set aside, and taking over the entries of another area.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "nu/NUStatus.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"

namespace {

bool IsGiven(const char* text) { return text != nullptr && *text != '\0'; }

bool IsDirectory(const char* path) {
  struct stat status {};
  // stat follows symlinks, so a link to a directory counts as one.
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// The store's directory without its final "/"; `missing` when there is none.
int DirectoryWithoutSlash(const QVOioObjAttach& store, int missing, NUString* directory) {
  directory->Clear();
  NUString with_slash;
  if (store.GetDirectory(&with_slash) != kNUOk || with_slash.Length() < 2) return missing;
  return directory->AssignN(with_slash.CStr(), with_slash.Length() - 1);
}

}  // namespace

int QVOioObjAttach::AreaPaths(const char* from, const char* to, NUString* from_directory,
                              NUString* to_directory) {
  from_directory->Clear();
  to_directory->Clear();
  // The area is switched twice, so on success the store is left in area `to`, with its set key
  // untouched.
  if (SetArea(from) != kNUOk) {
    QVO_LOG_LINE("[%s:%d] dir=[%s]", from);
    return kQVOErrAttachArea;
  }
  int rc = DirectoryWithoutSlash(*this, kQVOErrAttachRemovedPath, from_directory);
  if (rc != kNUOk) return rc;
  if (SetArea(to) != kNUOk) {
    QVO_LOG_LINE("[%s:%d] dir=[%s]", to);
    return kQVOErrAttachListPath;
  }
  return DirectoryWithoutSlash(*this, kQVOErrAttachPath, to_directory);
}

int QVOioObjAttach::CopyArea(const char* from, const char* to) {
  if (!IsGiven(from) || !IsGiven(to)) return kQVOErrArgument;
  NUString from_directory;
  NUString to_directory;
  int rc = AreaPaths(from, to, &from_directory, &to_directory);
  // AreaPaths' own status is logged and replaced by kQVOErrAttachPath.
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d]", rc);
    return kQVOErrAttachPath;
  }
  // A missing source area is no error: there is nothing to copy.
  if (!IsDirectory(from_directory.CStr())) return kNUOk;
  namespace fs = std::filesystem;
  std::error_code error;
  // Copies recursively, overwriting files of the same name and copying symlinks as links, not
  // their targets; files found only in the target stay.
  fs::copy(from_directory.Str(), to_directory.Str(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing |
               fs::copy_options::copy_symlinks,
           error);
  if (error) {
    QVO_LOG_LINE("[%s:%d] errno=[%d] copy=[%s->%s]", error.value(), from_directory.CStr(),
                 to_directory.CStr());
    return kQVOErrAttachCopy;
  }
  return kNUOk;
}

int QVOioObjAttach::RemoveArea(const char* name) {
  if (!IsGiven(name)) return kQVOErrArgument;
  NUString directory;
  int rc = SetArea(name);
  if (rc == kNUOk) rc = GetDirectory(&directory);
  if (rc != kNUOk) return rc;
  std::error_code error;
  // remove_all reports no error for a missing directory, so removing an absent area succeeds.
  std::filesystem::remove_all(directory.Str(), error);
  if (error) {
    QVO_LOG_LINE("[%s:%d] errno=[%d] dir=[%s]", error.value(), directory.CStr());
    return kQVOErrAttachRemoved;
  }
  return kNUOk;
}

int QVOioObjAttach::RenameArea(const char* from, const char* to) {
  if (!IsGiven(from) || !IsGiven(to)) return kQVOErrArgument;
  NUString from_directory;
  NUString to_directory;
  int rc = AreaPaths(from, to, &from_directory, &to_directory);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d]");
    return kQVOErrAttachPath;
  }
  if (!IsDirectory(from_directory.CStr())) return kQVOErrNoMoreAttach;
  // rename of a directory succeeds only when the target is absent or an empty directory, which is
  // why `to` must not hold files.
  rc = rename(from_directory.CStr(), to_directory.CStr());
  if (rc != 0) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d] rename=[%s->%s]", rc, errno, from_directory.CStr(),
                 to_directory.CStr());
    return kQVOErrAttachRename;
  }
  return kNUOk;
}

int QVOioObjAttach::ReplaceFromSet(const char* key_a, const char* key_b) {
  if (!IsGiven(key_a) || !IsGiven(key_b)) return kQVOErrArgument;
  // Two fresh stores in this store's area load both sets, so this store's own entries and key stay
  // as they were.
  std::unique_ptr<QVOioObjAttach> set_a;
  std::unique_ptr<QVOioObjAttach> set_b;
  if (CreateLike(&set_a) != kNUOk || CreateLike(&set_b) != kNUOk) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kQVOErrAttachStore;
  }
  if (set_a->SetArea(area_.CStr()) != kNUOk || set_b->SetArea(area_.CStr()) != kNUOk) {
    return kQVOErrAttachNoArea;
  }
  int rc = set_a->Load(key_a);
  if (rc != kNUOk) return rc;
  rc = set_b->Load(key_b);
  if (rc != kNUOk) return rc;

  QVOAttachEntry waiting;
  // The set-aside file is attachment 1 of key_b, as AddOrReplace stores it.
  rc = set_b->GetEntry(1, &waiting);
  if (rc != kNUOk) return rc;
  int number = 0;
  int first_free = 0;
  // Without a match number stays 0, and GetEntry(0) then fails unless entries numbered 0 exist.
  if (set_a->FindByName(waiting.shown_name.CStr(), &number, &first_free) != kNUOk) {
    return kQVOErrAttachSearch;
  }
  QVOAttachEntry current;
  rc = set_a->GetEntry(number, &current);
  if (rc != kNUOk) return rc;

  NUString directory;
  NUString path_a;
  NUString path_b;
  // Both calls write `directory`, and only the file paths are used. path_a uses the existing shown
  // name's extension, so the new content lands under the old stored name and key_a's entries still
  // point at it.
  if (GetFilePathOf(key_a, current.shown_name.CStr(), number, &directory, &path_a) != kNUOk ||
      GetFilePathOf(key_b, waiting.shown_name.CStr(), 1, &directory, &path_b) != kNUOk) {
    return kQVOErrAttachKey;
  }
  // rename(2) replaces the target in one step: a reader sees the old file or the new one.
  if (rename(path_b.CStr(), path_a.CStr()) != 0) {
    QVO_LOG_LINE("[%s:%d] errno=[%d] rename=[%s->%s]", errno, path_b.CStr(), path_a.CStr());
    return kQVOErrAttachRename;
  }
  // key_b is deleted only after the rename succeeded, so the waiting file is never lost before it
  // moved.
  return set_b->DeleteSet();
}

int QVOioObjAttach::ImportEntries(const char* area, const char* key) {
  if (!IsGiven(area) || !IsGiven(key)) return kQVOErrArgument;
  std::unique_ptr<QVOioObjAttach> other;
  if (CreateLike(&other) != kNUOk) {
    QVO_LOG_LINE("[%s:%d] errno=[%d]", errno);
    return kQVOErrArgument;
  }
  if (other->SetArea(area) != kNUOk) return kQVOErrAttachArea;
  int rc = other->Load(key);
  if (rc != kNUOk) return rc;
  NUString directory;
  rc = other->GetDirectory(&directory);
  if (rc != kNUOk) return rc;

  int taken = 0;
  // Numbers whose required entries are incomplete are skipped.
  for (int number = 1; number <= other->LastNumber(); ++number) {
    QVOAttachEntry entry;
    if (other->GetEntry(number, &entry) != kNUOk) continue;
    QVOAttachEntry pointer;
    // An entry taken over before already holds a full path.
    bool is_path = entry.stored_name.Str().find('/') != std::string::npos;
    // The stored name "att0002.ext" of set "k1" becomes area directory + "k1/att0002.ext".
    rc = is_path ? pointer.stored_name.Assign(entry.stored_name.CStr())
                 : pointer.stored_name.Format("%s%s/%s", directory.CStr(), key,
                                              entry.stored_name.CStr());
    if (rc == kNUOk) rc = pointer.shown_name.Assign(entry.shown_name.CStr());
    if (rc == kNUOk) rc = pointer.content_type.Assign(entry.content_type.CStr());
    // Number 0 appends after this store's last number, so imported entries follow the existing
    // ones in their original order. Only the stored name, shown name and content type are carried
    // over.
    if (rc == kNUOk) rc = AddEntry(pointer, 0);
    if (rc != kNUOk) {
      // taken counts the entries added before the failure, and those stay in the store.
      QVO_LOG_LINE("[%s:%d] iret=[%d] icnt[%d]", rc, taken);
      return rc;
    }
    ++taken;
  }
  return kNUOk;
}
