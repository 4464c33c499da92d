/*
 * Keeps the list of a record's attachments and their stored files under the user's temporary
 * directory. SetArea and SetSetKey fix the area directory, set directory and list kind that
 * GetDirectory and GetKind report to the list reader and writer. Load reads a set's list and
 * derives last_number_ from its highest "attachdisp" entry. Add, AddEntry and Remove change
 * entries numbered from that counter, and Store writes the list back. GetFilePathOf builds every
 * stored path from the number and only the extension of the shown name, making directories on the
 * way. AddOrReplace parks a file whose shown name already exists in a separate set until
 * ReplaceFromSet swaps it in.
 */
#include "qvobase/QVOioObjAttach.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "nu/NUFileIO.h"
#include "nu/NUPrivateFile.h"
#include "nu/NUStatus.h"
#include "nu/NUUniqueFd.h"
#include "qvobase/QVOSettings.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttachName.h"

namespace {

// Longest set key SetSetKey accepts; strlen is compared, so the terminator is not counted.
constexpr size_t kMaxSetKey = 1024;
// AddOrReplace refuses shown names longer than this many bytes.
constexpr size_t kMaxShownName = 255;
// GetFilePathOf rejects stored paths longer than this; the directories are limited only as part of
// that path.
constexpr size_t kMaxPath = 1023;
// Prefixes of the list's entry names; each entry is prefix + attachment number, e.g. "attach" and
// 3 give "attach3".
constexpr const char* kStoredName = "attach";
constexpr const char* kShownName = "attachdisp";
constexpr const char* kContentType = "mimetype";
constexpr const char* kSize = "attsize";
constexpr const char* kAttributeType = "atttype";
constexpr const char* kEncoding = "attencode";

// EntryName(kShownName, 12) gives "attachdisp12".
std::string EntryName(const char* prefix, int number) { return prefix + std::to_string(number); }

bool IsGiven(const char* text) { return text != nullptr && *text != '\0'; }

// The number of an entry name `prefix` + digits; 0 for any other name.
int NumberOf(const char* name, const char* prefix) {
  size_t length = strlen(prefix);
  if (strncmp(name, prefix, length) != 0) return 0;
  const char* digits = name + length;
  // The digits must start with 1 to 9 and fill the rest of the name, so "attachdisp07",
  // "attachdisp" and "attachdisp3x" all give 0, while "attachdisp12" gives 12; with prefix
  // "attach", the name "attachdisp3" also gives 0.
  if (*digits < '1' || *digits > '9' || strspn(digits, "0123456789") != strlen(digits)) return 0;
  long number = strtol(digits, nullptr, 10);
  // Values above 0x7fffffff give 0, including strtol's LONG_MAX on overflow where long is wider
  // than int.
  return number > 0 && number <= 0x7fffffff ? static_cast<int>(number) : 0;
}

// Creates every missing directory of `path` (0700); 0 or the errno of the failure.
int MakeDirectories(const std::string& path) {
  // Walks the path one slash at a time, starting after the first character. For "/tmp/u/attx/" it
  // checks "/tmp", "/tmp/u" and "/tmp/u/attx", then stops at the trailing slash.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    struct stat status {};
    // A part that exists but is not a directory is also passed to NUMakePrivateDirectory, and any
    // nonzero result ends the walk.
    if (stat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      int error = NUMakePrivateDirectory(part);
      if (error != 0) return error;
    }
    if (slash == std::string::npos || slash + 1 == path.size()) return 0;
  }
}

// Copies in 64 KiB reads into a target opened with NUOpenPrivateFile, O_NOFOLLOW and truncation.
// Every failure returns kQVOErrAttachFile and leaves any partly written target for the caller.
int CopyFile(const char* source, const char* target) {
  NUUniqueFd in(open(source, O_RDONLY | O_CLOEXEC));
  if (!in.IsValid()) return kQVOErrAttachFile;
  NUUniqueFd out = NUOpenPrivateFile(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (!out.IsValid()) return kQVOErrAttachFile;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(in.Get(), buffer, sizeof(buffer));
    // Reads and writes interrupted by a signal are retried, and a short write continues where it
    // stopped.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return kQVOErrAttachFile;
    if (got == 0) return kNUOk;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out.Get(), buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return kQVOErrAttachFile;
      done += put;
    }
  }
}

// Moves within a file system by rename; across file systems by copy and delete.
int MoveFile(const char* source, const char* target) {
  // rename keeps the source's mode, so the moved file is set to the private mode afterwards.
  if (rename(source, target) == 0) {
    return chmod(target, kNUPrivateFileMode) == 0 ? kNUOk : kQVOErrAttachFile;
  }
  // Only EXDEV falls back to copy and delete, and the source is unlinked only after the copy
  // succeeded.
  if (errno != EXDEV) return kQVOErrAttachFile;
  int rc = CopyFile(source, target);
  if (rc != kNUOk) return rc;
  return unlink(source) == 0 ? kNUOk : kQVOErrAttachFile;
}

// On any failure the target is unlinked so no partial file stays under the attachment's number.
// This includes a cross-device move whose source could not be unlinked, in which case the source
// remains.
int StoreFile(const char* source, const char* target, bool move) {
  int rc = move ? MoveFile(source, target) : CopyFile(source, target);
  if (rc != kNUOk) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d] path=[%s->%s]", rc, errno, source, target);
    unlink(target);
  }
  return rc;
}

// Lets AddOrReplace reject a missing, non-regular or zero-length upload.
bool IsNonEmptyFile(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

void ClearEntry(QVOAttachEntry* entry) {
  entry->stored_name.Clear();
  entry->shown_name.Clear();
  entry->content_type.Clear();
  entry->size.Clear();
  entry->attribute_type.Clear();
  entry->encoding.Clear();
}

}  // namespace

int QVOioObjAttach::SetArea(const char* name) {
  if (!IsGiven(name)) return kQVOErrArgument;
  // The name becomes part of the area directory path, so QVOIsPlainName must accept it.
  if (!QVOIsPlainName(name)) {
    QVO_LOG_LINE("[%s:%d]");
    return kQVOErrAttachArea;
  }
  return area_.Assign(name);
}

int QVOioObjAttach::SetSetKey(const char* key) {
  // Both checks run before Assign, so a rejected key leaves set_key_ as it was; an empty key is
  // accepted.
  if (key == nullptr || strlen(key) > kMaxSetKey) return kQVOErrArgument;
  if (*key != '\0' && !QVOIsPlainName(key)) return kQVOErrArgument;
  return set_key_.Assign(key);
}

int QVOioObjAttach::GetKind(NUString* kind) const {
  kind->Clear();
  if (set_key_.IsEmpty()) return kQVOErrArgument;
  // With set key "k1" the kind is "k1att".
  return kind->Format("%satt", set_key_.CStr());
}

int QVOioObjAttach::GetDirectory(NUString* directory) const {
  NUString temp;
  int rc = QVOCurrentTempDir(&temp, true);
  if (rc != kNUOk) {
    directory->Clear();
    return rc;
  }
  return AreaDirectory(temp.CStr(), directory);
}

int QVOioObjAttach::AreaDirectory(const char* parent, NUString* directory) const {
  directory->Clear();
  if (area_.IsEmpty()) return kQVOErrAttachArea;
  // For parent "/tmp/u/" and area "x" this gives "/tmp/u/attx/".
  return directory->Format("%satt%s/", parent, area_.CStr());
}

int QVOioObjAttach::CreateLike(std::unique_ptr<QVOioObjAttach>* store) const {
  // ReplaceFromSet and ImportEntries give the new store an area and load a key before using it.
  store->reset(new (std::nothrow) QVOioObjAttach());
  return *store == nullptr ? kQVOErrArgument : kNUOk;
}

int QVOioObjAttach::Load(const char* key) {
  // Entries and last_number_ are cleared first, so after any failure the store is empty.
  Clear();
  last_number_ = 0;
  if (!IsGiven(key) || SetSetKey(key) != kNUOk) return kQVOErrAttachKey;
  NUString path;
  // The list path must be formable from area and key before NUFileIO reads it.
  if (GetFilePath(&path) != kNUOk) return kQVOErrAttachListPath;
  NUFileIO reader;
  int rc = reader.Read(*this, false, false, true);
  if (rc != kNUOk) {
    Clear();
    return rc;
  }
  // last_number_ is derived from the entries read, not from a stored counter.
  FindLastNumber();
  return kNUOk;
}

void QVOioObjAttach::FindLastNumber() {
  last_number_ = 0;
  const char* name = nullptr;
  const char* value = nullptr;
  // Scans every entry name, and only "attachdisp" + number names count. A set left with
  // attachments 1 and 4 therefore has last number 4.
  for (int i = 0; NUioObjList::GetEntry(i, &name, &value) == kNUOk; ++i) {
    last_number_ = std::max(last_number_, NumberOf(name, kShownName));
  }
}

int QVOioObjAttach::GetFilePathOf(const char* key, const char* shown_name, int number,
                                  NUString* set_directory, NUString* stored_path) const {
  set_directory->Clear();
  stored_path->Clear();
  // Outputs are cleared first and assigned only after every path and directory step succeeded.
  if (!IsGiven(key) || !IsGiven(shown_name) || number < 1) return kQVOErrArgument;
  // The key becomes a directory name; the shown name contributes only through
  // QVOAttachSafeExtension.
  if (!QVOIsPlainName(key)) return kQVOErrAttachPath;
  NUString directory;
  if (GetDirectory(&directory) != kNUOk) return kQVOErrAttachPath;
  // The area and set directories are made on every call, also when only the path is wanted, as in
  // Remove.
  int error = MakeDirectories(directory.Str());
  if (error != 0) {
    QVO_LOG_LINE("[%s:%d] iret=[%d] errno=[%d] dir=[%s]", kQVOErrMakeDir, error, directory.CStr());
    return kQVOErrMakeDir;
  }
  NUString set_path;
  NUString extension;
  NUString path;
  // For key "k1", number 7 and a safe extension ".ext", the path is area directory +
  // "k1/att0007.ext"; numbers above 9999 just get more digits.
  if (set_path.Format("%s%s/", directory.CStr(), key) != kNUOk ||
      QVOAttachSafeExtension(shown_name, &extension) != kNUOk ||
      path.Format("%satt%04d%s", set_path.CStr(), number, extension.CStr()) != kNUOk ||
      path.Length() > kMaxPath) {
    return kQVOErrAttachPath;
  }
  if (MakeDirectories(set_path.Str()) != 0) return kQVOErrMakeDir;
  if (set_directory->Assign(set_path.CStr()) != kNUOk ||
      stored_path->Assign(path.CStr()) != kNUOk) {
    set_directory->Clear();
    return kQVOErrAttachPath;
  }
  return kNUOk;
}

int QVOioObjAttach::Add(const char* source, const char* browser_name, const char* content_type,
                        const char* key, int number, const char* attribute_type, bool move) {
  if (!IsGiven(source) || !IsGiven(content_type) || !IsGiven(key)) return kQVOErrArgument;
  NUString shown;
  int rc = QVOAttachShownName(browser_name, &shown);
  if (rc != kNUOk) return rc;
  rc = SetSetKey(key);
  if (rc != kNUOk) return rc;
  // A number below 1 appends: with last_number_ 4, 0 becomes 5. An explicit higher number raises
  // the counter, so later appends follow it. The counter rises before the file is stored, so even
  // a failed add moves the next append past this number.
  if (number < 1) number = last_number_ + 1;
  last_number_ = std::max(last_number_, number);

  NUString set_directory;
  NUString stored_path;
  // GetFilePathOf's own status is folded into kQVOErrAttachPath.
  if (GetFilePathOf(key, shown.CStr(), number, &set_directory, &stored_path) != kNUOk) {
    return kQVOErrAttachPath;
  }
  rc = StoreFile(source, stored_path.CStr(), move);
  if (rc != kNUOk) return rc;

  // The entry keeps only the file name after the set directory, e.g. "att0005.ext". ImportEntries
  // tells it from a full path by its lack of '/'.
  const char* stored_name = stored_path.CStr() + set_directory.Length();
  // The attribute type is written only when given, and size and encoding never are. An entry
  // failure leaves the stored file in place.
  if (SetValue(EntryName(kStoredName, number).c_str(), stored_name) != kNUOk ||
      SetValue(EntryName(kShownName, number).c_str(), shown.CStr()) != kNUOk ||
      SetValue(EntryName(kContentType, number).c_str(), content_type) != kNUOk ||
      (IsGiven(attribute_type) &&
       SetValue(EntryName(kAttributeType, number).c_str(), attribute_type) != kNUOk)) {
    return kQVOErrAttachEntryWrite;
  }
  // Store writes the whole list of this set, including entries changed earlier without a Store.
  return Store();
}

int QVOioObjAttach::AddOrReplace(const char* source, const char* browser_name,
                                 const char* content_type, const char* current_key,
                                 const char* target_key) {
  if (!IsGiven(source) || !IsGiven(content_type) || !IsGiven(current_key) || !IsGiven(target_key)) {
    return kQVOErrArgument;
  }
  NUString shown;
  int rc = QVOAttachShownName(browser_name, &shown);
  if (rc != kNUOk) return rc;
  if (shown.Length() > kMaxShownName) return kQVOErrAttachNameLong;
  if (!IsNonEmptyFile(source)) return kQVOErrAttachEmpty;

  rc = Load(current_key);
  // A missing list (kNUErrMissing) is an empty set and still allows the add.
  if (rc != kNUOk && rc != kNUErrMissing) return kQVOErrAttachLoad;
  int number = 0;
  int first_free = 0;
  // Names match ignoring case, so "Report.PDF" collides with "report.pdf".
  if (FindByName(shown.CStr(), &number, &first_free) != kNUOk) return kQVOErrAttachSearch;
  if (number == 0) {
    // first_free reuses the lowest gap in the numbering; when it is 0, Add appends after
    // last_number_. browser_name is passed so Add derives the same shown name again.
    rc = Add(source, browser_name, content_type, current_key, first_free, nullptr, false);
    return rc == kNUOk ? kNUOk : kQVOErrAttachAdd;
  }

  // A file of the same name waits in a set of its own until the user confirms the swap.
  Clear();
  // From here the store holds target_key; the current set's entries remain only in its list file.
  last_number_ = 0;
  if (SetSetKey(target_key) != kNUOk) return kQVOErrAttachArea;
  NUString path;
  if (GetFilePath(&path) != kNUOk) return kQVOErrAttachListPath;
  // Any file set aside earlier under target_key is deleted, so the new one is alone as attachment
  // 1.
  rc = DeleteSet();
  if (rc != kNUOk) return rc;
  rc = Add(source, browser_name, content_type, target_key, 1, nullptr, false);
  // 1 rather than kNUOk tells the caller the file waits for confirmation.
  return rc == kNUOk ? 1 : kQVOErrAttachAdd;
}

int QVOioObjAttach::DeleteSet() {
  NUFileIO deleter;
  int rc = deleter.Delete(*this, false, true);
  // A missing list file counts as already deleted.
  if (rc != kNUOk && rc != kNUErrMissing) {
    QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
    return kQVOErrAttachRemoved;
  }
  NUString directory;
  if (GetDirectory(&directory) != kNUOk) return kQVOErrAttachPath;
  std::error_code error;
  // The directory ends with "/", so this is area directory + key, the set directory of
  // GetFilePathOf, removed with every file in it.
  std::filesystem::remove_all(directory.Str() + set_key_.Str(), error);
  if (error) {
    QVO_LOG_LINE("[%s:%d] errno=[%d] dir=[%s%s]", error.value(), directory.CStr(), set_key_.CStr());
    return kQVOErrAttachRemoved;
  }
  return kNUOk;
}

// Only list entries change: no file is checked or moved, and nothing is written until Store.
int QVOioObjAttach::AddEntry(const QVOAttachEntry& entry, int number) {
  if (entry.stored_name.IsEmpty() || entry.shown_name.IsEmpty() || entry.content_type.IsEmpty()) {
    return kQVOErrArgument;
  }
  if (number < 1) number = last_number_ + 1;
  last_number_ = std::max(last_number_, number);
  const std::pair<const char*, const NUString*> fields[] = {
      {kStoredName, &entry.stored_name},       {kShownName, &entry.shown_name},
      {kContentType, &entry.content_type},     {kSize, &entry.size},
      {kAttributeType, &entry.attribute_type}, {kEncoding, &entry.encoding}};
  for (const auto& [prefix, value] : fields) {
    // An empty optional field is skipped, so an earlier value under the same entry name stays.
    if (value->IsEmpty()) continue;
    if (SetValue(EntryName(prefix, number).c_str(), value->CStr()) != kNUOk) {
      return kQVOErrAttachFile;
    }
  }
  return kNUOk;
}

int QVOioObjAttach::GetEntry(int number, QVOAttachEntry* entry) const {
  ClearEntry(entry);
  const std::pair<const char*, NUString*> fields[] = {
      {kShownName, &entry->shown_name},         {kStoredName, &entry->stored_name},
      {kContentType, &entry->content_type},     {kSize, &entry->size},
      {kAttributeType, &entry->attribute_type}, {kEncoding, &entry->encoding}};
  // The first three rows of the table (shown name, stored name, content type) are required, so
  // this count depends on the table's order.
  constexpr int kRequired = 3;
  for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) {
    const char* value = nullptr;
    int rc = GetValue(EntryName(fields[i].first, number).c_str(), &value);
    // A missing optional field just leaves its member empty.
    if (rc != kNUOk && i < kRequired) {
      QVO_LOG_LINE("[%s:%d] iret=[%d]", rc);
      ClearEntry(entry);
      return kQVOErrAttachEntry;
    }
    if (rc == kNUOk && fields[i].second->Assign(value) != kNUOk) {
      ClearEntry(entry);
      return kNUErrNoMemory;
    }
  }
  return kNUOk;
}

int QVOioObjAttach::NextNumber(int number, int* found, QVOAttachEntry* entry) const {
  *found = 0;
  ClearEntry(entry);
  // Starts one above `number` (a negative one counts as 0) and stops at last_number_. Numbers
  // without a shown name are skipped, but the first one with a shown name ends the search even
  // when GetEntry fails on it.
  for (int next = std::max(number, 0) + 1; next <= last_number_; ++next) {
    const char* shown = nullptr;
    if (GetValue(EntryName(kShownName, next).c_str(), &shown) != kNUOk) continue;
    int rc = GetEntry(next, entry);
    if (rc == kNUOk) *found = next;
    return rc;
  }
  return kQVOErrNoMoreAttach;
}

int QVOioObjAttach::FindByName(const char* shown_name, int* number, int* first_free) const {
  *number = 0;
  *first_free = 0;
  if (shown_name == nullptr) return kQVOErrArgument;
  // The first gap becomes first_free and the first case-insensitive match becomes number. With
  // shown names at 1 and 3 and last number 3, first_free is 2; when every number up to the last
  // has a shown name, first_free stays 0.
  for (int i = 1; i <= last_number_; ++i) {
    const char* shown = nullptr;
    if (GetValue(EntryName(kShownName, i).c_str(), &shown) != kNUOk) {
      if (*first_free == 0) *first_free = i;
    } else if (*number == 0 && strcasecmp(shown, shown_name) == 0) {
      *number = i;
    }
  }
  return kNUOk;
}

int QVOioObjAttach::Remove(const char* key, const std::vector<const char*>& numbers) {
  // The store ends holding this set, loaded fresh.
  if (Load(key) != kNUOk) return kQVOErrAttachLoad;
  for (const char* text : numbers) {
    if (!IsGiven(text)) continue;
    std::string name = std::string(kShownName) + text;
    // Each text is the number as written: "3" looks up "attachdisp3", while "03" or "x" give 0. A
    // bad number ends the call after earlier numbers were already removed from the store but not
    // written.
    int number = NumberOf(name.c_str(), kShownName);
    const char* value = nullptr;
    if (number == 0 || GetValue(name.c_str(), &value) != kNUOk) return kQVOErrAttachRemoved;
    // The shown name is copied before its entry goes, since GetFilePathOf needs its extension to
    // locate the file.
    std::string shown = value;
    for (const char* prefix : {kStoredName, kShownName, kContentType}) {
      // A zero result for any required entry stops the call.
      if (NUioObjList::Remove(EntryName(prefix, number).c_str()) == 0) {
        return kQVOErrAttachRemoved;
      }
    }
    // The caller's type and encoding would otherwise cling to the next file of this number.
    for (const char* prefix : {kSize, kAttributeType, kEncoding}) {
      NUioObjList::Remove(EntryName(prefix, number).c_str());
    }
    NUString set_directory;
    NUString stored_path;
    // GetFilePathOf also makes missing directories; the unlink tolerates a file already gone.
    if (GetFilePathOf(key, shown.c_str(), number, &set_directory, &stored_path) != kNUOk) {
      return kQVOErrAttachRemovedPath;
    }
    if (unlink(stored_path.CStr()) != 0 && errno != ENOENT) {
      QVO_LOG_LINE("[%s:%d] errno=[%d] path=[%s]", errno, stored_path.CStr());
    }
  }
  // The counter drops when the highest numbers were removed, so the next append can reuse them.
  FindLastNumber();
  return Store();
}

int QVOioObjAttach::Store() {
  NUFileIO writer;
  int rc = writer.Write(*this, false, false);
  // Failures are logged with errno and returned unchanged.
  if (rc != kNUOk) QVO_LOG_LINE("[%s:%d] ret=[%d] errno=[%d]", rc, errno);
  return rc;
}
