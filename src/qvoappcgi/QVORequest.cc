/*
 * Holds one decoded request in four parallel vectors that the decoder fills through AddField and
 * AddFile and that callers read by index. AddField reserves a slot in every vector before pushing
 * anything, so the vectors keep equal lengths. The file-name and type vectors are filled only
 * after SetHasFileArrays, which the decoder calls before adding anything. UploadDirectory either
 * passes the caller's directory through or creates one private temporary directory per request.
 * ReleaseRequest, which the destructor also runs, unlinks every saved upload and removes that
 * directory.
 */
#include "qvoappcgi/QVORequest.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

#include "qvoappcgi/QVOAppCgiStatus.h"

namespace {

// The first growth reserves 16 slots. Later growths double the size: 16, then 32, then 64.
constexpr size_t kFirstCapacity = 16;

// Makes room for one more element, doubling the capacity when it is used up: growing by
// one slot a field copied every array once per field.
template <typename T>
void MakeRoomForOne(std::vector<T>* elements) {
  // Spare capacity means the push that follows cannot reallocate, so nothing is reserved.
  if (elements->size() < elements->capacity()) return;
  // An empty vector gets max(16, 0) = 16 slots, and a full one of 16 gets 32. reserve may throw
  // std::bad_alloc, which AddField catches.
  elements->reserve(std::max(kFirstCapacity, elements->size() * 2));
}

}  // namespace

QVORequest::~QVORequest() { ReleaseRequest(); }

const char* QVORequest::Name(int index) const {
  // Count is the size of names_, and the other vectors are kept the same length, so one range
  // check covers all of them.
  if (index < 0 || index >= Count()) return nullptr;
  return names_[index].c_str();
}

const char* QVORequest::Value(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return values_[index].c_str();
}

const char* QVORequest::FileName(int index) const {
  // For a request that is not multipart, the file vectors stay empty, so indexing them is refused
  // here.
  if (index < 0 || index >= Count() || !has_file_arrays_) return nullptr;
  const std::optional<std::string>& name = file_names_[index];
  // An ordinary field of a multipart request has an empty optional and yields null.
  return name ? name->c_str() : nullptr;
}

const char* QVORequest::ContentType(int index) const {
  if (index < 0 || index >= Count() || !has_file_arrays_) return nullptr;
  const std::optional<std::string>& type = content_types_[index];
  return type ? type->c_str() : nullptr;
}

int QVORequest::ToNVList(NUNVList* list) const {
  // The list is reset first so it ends up holding only this request. The first nonzero status from
  // Reset or from any AddString is returned, and the loop stops at the first pair that fails.
  int rc = list->Reset();
  if (rc != 0) return rc;
  for (size_t i = 0; i < names_.size(); ++i) {
    rc = list->AddString(names_[i].c_str(), values_[i].c_str());
    if (rc != 0) {
      list->Remove(nullptr);
      return rc;
    }
  }
  return 0;
}

void QVORequest::ReleaseRequest() {
  // Callers log errno after a failed decoding, which ends here.
  int saved_errno = errno;
  for (size_t i = 0; i < file_names_.size(); ++i) {
    // Only entries added by AddFile have an engaged file name, and their value is the saved path.
    // For a request that is not multipart, this loop has nothing to visit.
    if (file_names_[i]) unlink(values_[i].c_str());
  }
  // This runs after the unlinks because rmdir removes only an empty directory.
  if (!private_dir_.empty()) rmdir(private_dir_.c_str());
  names_.clear();
  values_.clear();
  file_names_.clear();
  content_types_.clear();
  has_file_arrays_ = false;
  // Clearing the directory name means a later UploadDirectory makes a fresh directory and a second
  // release does not try to remove this one again.
  private_dir_.clear();
  errno = saved_errno;
}

int QVORequest::AddField(std::string name, std::string value) {
  // Room in all four arrays first, so that a failed allocation adds nothing anywhere.
  try {
    MakeRoomForOne(&names_);
    MakeRoomForOne(&values_);
    if (has_file_arrays_) {
      MakeRoomForOne(&file_names_);
      MakeRoomForOne(&content_types_);
    }
  } catch (const std::bad_alloc&) {
    return kCgiErrNoMemory;
  }
  // Every vector now has spare capacity, so these moves and default emplacements allocate nothing
  // and the four sizes stay equal.
  names_.push_back(std::move(name));
  values_.push_back(std::move(value));
  // A request that is not multipart has names and values only.
  if (has_file_arrays_) {
    file_names_.emplace_back();
    content_types_.emplace_back();
  }
  return kCgiOk;
}

int QVORequest::AddFile(std::string name, std::string saved_path, std::string file_name,
                        std::optional<std::string> content_type) {
  // The saved path becomes the value, so Value(i) returns it and ReleaseRequest later unlinks it.
  int rc = AddField(std::move(name), std::move(saved_path));
  if (rc != 0) return rc;
  // back() is the slot AddField has just appended to the file vectors, which exist only after
  // SetHasFileArrays.
  file_names_.back() = std::move(file_name);
  content_types_.back() = std::move(content_type);
  return kCgiOk;
}

int QVORequest::UploadDirectory(const char* upload_dir, std::string* dir) {
  try {
    // A caller's directory is returned exactly as given, with no "/" appended.
    if (upload_dir != nullptr && *upload_dir != '\0') {
      *dir = upload_dir;
      return kCgiOk;
    }
    if (private_dir_.empty()) {
      // When TMPDIR is unset or empty, the pattern is "/tmp/qvoupload.XXXXXX". mkdtemp replaces
      // the six X's in place with a unique suffix and creates the directory with mode 0700.
      const char* base = getenv("TMPDIR");
      std::string pattern =
          std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvoupload.XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) return kCgiErrMalformed;
      // The directory name is remembered so that later uploads of this request reuse it and the
      // release removes it.
      private_dir_ = pattern;
    }
    *dir = private_dir_ + "/";
  } catch (const std::bad_alloc&) {
    // Building the strings may throw std::bad_alloc.
    return kCgiErrNoMemory;
  }
  return kCgiOk;
}
