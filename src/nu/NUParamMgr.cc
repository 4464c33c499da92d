/*
 * Setup loads or deletes a page's record file, merges the request into the in-memory record, then
 * saves. The record holds every pair, but Save writes only the pairs SavedPairs picks, through a
 * fresh list that replaces the file. stored_ remembers what the file holds so an unchanged store
 * is not rewritten. Reading uses a separate unlocked NUFileIO, while Delete and Write go through
 * the borrowed or own writer.
 */
#include "nu/NUParamMgr.h"

#include <cstring>

#include "nu/NUStatus.h"
#include "nu/NUString.h"

namespace {

constexpr char kExistPrefix[] = "exist_";
constexpr size_t kExistPrefixLength = sizeof(kExistPrefix) - 1;

bool HasParameter(const NUNVList& request, const char* name) {
  for (int i = 0; i < request.Count(); ++i) {
    const char* entry = nullptr;
    if (request.GetName(i, &entry) == kNUOk && entry != nullptr && strcmp(entry, name) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int NUParamMgr::Setup(const NUNVList& request, const char* path, NUFileIO* writer) {
  writer_ = writer;
  // Only the parameter's presence counts, not its value.
  delay_ = HasParameter(request, "delay");
  init_ = HasParameter(request, "init");
  record_.Clear();
  int rc = record_.SetFilePath(path);
  if (rc != kNUOk) return rc;

  if (init_) {
    rc = Writer().Delete(record_, false, false);
  } else {
    // Form values are data: a tab and "#" inside one is not a comment.
    NUFileIO reader;
    reader.SetNoLock(true);
    rc = reader.Read(record_, false, false, true);
  }
  // A missing file means an empty store, not an error.
  if (rc != kNUOk && rc != kNUErrMissing) return rc;
  // After init the file has been deleted, so it holds no pairs.
  stored_ = init_ ? Pairs() : SavedPairs();
  stored_known_ = true;

  rc = Merge(request);
  if (rc != kNUOk) return rc;
  return Save();
}

int NUParamMgr::Merge(const NUNVList& request) {
  int rc = kNUOk;
  for (int i = 0; i < request.Count(); ++i) {
    const char* name = nullptr;
    if (request.GetName(i, &name) != kNUOk || name == nullptr) continue;
    if (!NUStartsWith(name, kExistPrefix)) continue;
    // First pass: each exist_N sets N to an empty value.
    rc = record_.SetValue(name + kExistPrefixLength, "");
    if (rc != kNUOk) return rc;
  }
  for (int i = 0; i < request.Count(); ++i) {
    const char* name = nullptr;
    if (request.GetName(i, &name) != kNUOk || name == nullptr) continue;
    // Second pass removes every name the request sends, including an N just emptied, so the
    // request's own values take its place.
    if (!NUStartsWith(name, kExistPrefix)) record_.Remove(name);
  }
  for (int i = 0; i < request.Count(); ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    if (request.GetName(i, &name) != kNUOk || name == nullptr) continue;
    if (NUStartsWith(name, kExistPrefix)) continue;
    rc = request.GetValue(i, &value);
    if (rc != kNUOk) return rc;
    // Third pass stores each sent value in request order after the removals above.
    rc = record_.SetLine(name, value);
    if (rc != kNUOk) return rc;
  }
  return kNUOk;
}

NUParamMgr::Pairs NUParamMgr::SavedPairs() const {
  Pairs pairs;
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; record_.GetEntry(i, &name, &value) == kNUOk; ++i) {
    // A ds_ pair counts only with the delay flag.
    if (!NUStartsWith(name, "sv_") && !(delay_ && NUStartsWith(name, "ds_"))) continue;
    pairs.emplace_back(name, value != nullptr ? value : "");
  }
  return pairs;
}

int NUParamMgr::Save() {
  Pairs pairs = SavedPairs();
  // Comparing with stored_ skips the lock, write and sync when no saved pair changed.
  if (stored_known_ && pairs == stored_) return kNUOk;
  NUString path;
  int rc = record_.GetFilePath(&path);
  if (rc != kNUOk) return rc;
  NUioObjList saved;
  // Only the saved pairs go into this list, so the other record pairs never reach the file.
  rc = saved.SetFilePath(path.CStr());
  if (rc != kNUOk) return rc;
  for (const auto& [name, value] : pairs) {
    rc = saved.SetLine(name.c_str(), value.c_str());
    if (rc != kNUOk) return rc;
  }
  rc = Writer().Write(saved, false, false);
  if (rc != kNUOk) return rc;
  // stored_ changes only after a successful write, so the next Save retries a failed one.
  stored_ = std::move(pairs);
  stored_known_ = true;
  return kNUOk;
}

const char* NUParamMgr::Get(const char* name) const {
  const char* value = nullptr;
  // Any lookup failure is reported as null.
  if (record_.GetValue(name, &value) != kNUOk) return nullptr;
  return value;
}

int NUParamMgr::GetAll(const char* name, std::vector<const char*>* values) const {
  return record_.GetAll(name, values);
}

int NUParamMgr::SetValue(const char* name, const char* value) {
  return record_.SetValue(name, value);
}
