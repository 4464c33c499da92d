#ifndef QVO_QVOAPPCGI_QVOREQUEST_H_
#define QVO_QVOAPPCGI_QVOREQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "nu/NUNVList.h"

// The decoded request: four parallel arrays (names, values, client file names, content
// types) in request order, duplicates kept. For a file part the value is the path of the
// file the decoder saved; that file belongs to this object and is deleted by
// ReleaseRequest and by the destructor, so an upload lives only as long as the request
// unless a caller moves or copies it first.
class QVORequest {
 public:
  QVORequest() = default;
  ~QVORequest();
  QVORequest(const QVORequest&) = delete;
  QVORequest& operator=(const QVORequest&) = delete;

  int Count() const { return static_cast<int>(names_.size()); }
  // Element `index` of each array; null when out of range. FileName and ContentType are
  // null for ordinary fields and for every parameter of a non-multipart request.
  const char* Name(int index) const;
  const char* Value(int index) const;
  const char* FileName(int index) const;
  const char* ContentType(int index) const;
  // True when the request came as multipart, so that the file-name and type arrays exist.
  bool HasFileArrays() const { return has_file_arrays_; }

  // Replaces *list with copies of every name and value, in request order. -6 when an
  // allocation fails (the list is then empty).
  [[nodiscard]] int ToNVList(NUNVList* list) const;

  // Deletes the saved file of every file parameter (and the private upload directory, if
  // one was made) and empties every array.
  void ReleaseRequest();

  // Building, for the decoder. Each returns 0, or kCgiErrNoMemory with nothing added.
  [[nodiscard]] int AddField(std::string name, std::string value);
  // Takes ownership of the file at `saved_path`: from here on it is deleted on release.
  // Requires SetHasFileArrays.
  [[nodiscard]] int AddFile(std::string name, std::string saved_path, std::string file_name,
                            std::optional<std::string> content_type);
  // Makes the request a multipart one, with file-name and type arrays; called while it is
  // still empty.
  void SetHasFileArrays() { has_file_arrays_ = true; }
  // The directory uploads are saved in: `upload_dir` when it is not empty; otherwise a
  // private directory made under $TMPDIR (or /tmp) on first use, owned by this request and
  // removed on release, so that a request without a user never writes into the current
  // directory. The result ends with "/" unless `upload_dir` did not. kCgiErrMalformed when
  // the private directory cannot be made.
  [[nodiscard]] int UploadDirectory(const char* upload_dir, std::string* dir);

 private:
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  std::vector<std::optional<std::string>> file_names_;
  std::vector<std::optional<std::string>> content_types_;
  bool has_file_arrays_ = false;
  std::string private_dir_;
};

#endif  // QVO_QVOAPPCGI_QVOREQUEST_H_
