/*
 * Implements the record object over a name-value list created on demand and a path string. SetLine
 * creates the list with the first pair; the readers treat a missing list as an empty one, and
 * Clear drops the list so the next SetLine starts a new one. Paths set by SetPath and SetFilePath
 * are limited to kMaxPath bytes and left unchanged when refused.
 */
#include "nu/NUioObjList.h"

#include <cstring>
#include <new>
#include <string>

#include "nu/NUStatus.h"

namespace {

// Longest path kept, without its terminating zero.
constexpr size_t kMaxPath = 1023;

}  // namespace

int NUioObjList::GetFilePath(NUString* path) {
  // The path is copied before the empty check, so -11 comes with an empty *path.
  int rc = path->Assign(path_.CStr());
  if (rc != kNUOk) return rc;
  if (path_.IsEmpty()) return kNUErrNoPath;
  return kNUOk;
}

int NUioObjList::BeginLine(const char* /*line*/) { return kNUOk; }

int NUioObjList::SetLine(const char* name, const char* value) {
  if (name == nullptr) return kNUErrArgument;
  if (list_ == nullptr) {
    // With nothrow new a failed allocation yields null and -2 instead of an exception.
    list_.reset(new (std::nothrow) NUNVList());
    if (list_ == nullptr) return kNUErrListCreate;
  }
  int rc = list_->AddString(name, value == nullptr ? "" : value);
  // Any failure of AddString is reported as -2.
  if (rc != kNUOk) return kNUErrListCreate;
  return kNUOk;
}

int NUioObjList::GetEntry(int index, const char** name, const char** value) const {
  *name = nullptr;
  *value = nullptr;
  // Valid indexes run from 0 to Count() - 1; a missing list answers as an empty one.
  if (list_ == nullptr || index < 0 || index >= list_->Count()) return kNUErrNotFound;
  int rc = list_->GetName(index, name);
  if (rc != kNUOk) return kNUErrNotFound;
  rc = list_->GetValue(index, value);
  if (rc != kNUOk) return kNUErrNotFound;
  return kNUOk;
}

int NUioObjList::AppendToLast(const char* text) {
  if (list_ == nullptr || list_->Count() == 0) return kNUListErrIndex;
  int last = list_->Count() - 1;
  const char* old_value = nullptr;
  int rc = list_->GetValue(last, &old_value);
  if (rc != kNUOk) return rc;
  std::string joined;
  try {
    joined = old_value == nullptr ? "" : old_value;
    joined += text == nullptr ? "" : text;
  } catch (const std::bad_alloc&) {
    return kNUErrNoMemory;
  }
  // The joined text replaces the last value, given with its length; SetValueAt's status is
  // returned as it is.
  return list_->SetValueAt(joined.c_str(), static_cast<int>(joined.size()), last);
}

int NUioObjList::SetPath(const char* name, const char* directory) {
  if (name == nullptr || directory == nullptr) return kNUErrArgument;
  size_t directory_length = strlen(directory);
  // Only a trailing slash is checked: "data/" or "data" with "x" both give "data/x", and an empty
  // directory gives "/x".
  bool has_slash = directory_length > 0 && directory[directory_length - 1] == '/';
  NUString path;
  int rc = path.Format(has_slash ? "%s%s" : "%s/%s", directory, name);
  if (rc != kNUOk) return rc;
  // The limit applies to the joined path, so a name and directory that fit alone can be refused
  // together.
  if (path.Length() > kMaxPath) return kNUErrArgument;
  path_ = path;
  return kNUOk;
}

int NUioObjList::GetAll(const char* name, std::vector<const char*>* values) const {
  values->clear();
  if (list_ == nullptr || name == nullptr) return 0;
  for (int i = 0; i < list_->Count(); ++i) {
    const char* entry_name = nullptr;
    const char* entry_value = nullptr;
    if (list_->GetName(i, &entry_name) != kNUOk || entry_name == nullptr) continue;
    if (strcmp(entry_name, name) != 0) continue;
    if (list_->GetValue(i, &entry_value) != kNUOk) continue;
    values->push_back(entry_value);
  }
  return static_cast<int>(values->size());
}

int NUioObjList::SetFilePath(const char* path) {
  if (path == nullptr || strlen(path) > kMaxPath) return kNUErrArgument;
  return path_.Assign(path);
}

int NUioObjList::GetValue(const char* name, const char** value) const {
  *value = nullptr;
  if (list_ == nullptr || name == nullptr) return kNUErrNotFound;
  // Only a Find result of 1 counts as found; anything else becomes -20.
  if (list_->Find(name, value) != 1) return kNUErrNotFound;
  return kNUOk;
}

int NUioObjList::SetValue(const char* name, const char* value) {
  if (name == nullptr) return kNUErrArgument;
  if (value == nullptr) value = "";
  if (list_ != nullptr) {
    // SetValueByName gives the number of pairs it replaced, negative on failure; zero falls
    // through to adding a new pair.
    int replaced = list_->SetValueByName(name, value, static_cast<int>(strlen(value)));
    if (replaced < 0) return kNUErrNoMemory;
    if (replaced > 0) return kNUOk;
  }
  return SetLine(name, value);
}

int NUioObjList::Remove(const char* name) {
  if (list_ == nullptr || name == nullptr) return 0;
  return list_->Remove(name);
}

int NUioObjList::RemoveAt(int index) {
  if (list_ == nullptr) return kNUListErrIndex;
  return list_->RemoveAt(index);
}

// Dropping the list leaves the path as it is.
void NUioObjList::Clear() { list_.reset(); }

int NUioObjList::Count() const { return list_ == nullptr ? 0 : list_->Count(); }
