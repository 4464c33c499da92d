#ifndef QVO_NU_NUIOOBJLIST_H_
#define QVO_NU_NUIOOBJLIST_H_

#include <memory>
#include <vector>

#include "nu/NUNVList.h"
#include "nu/NUString.h"
#include "nu/NUioObj.h"

// A record object kept in a name-value list, with a file path of at most 1023 bytes.
// The list is created with the first pair; names may repeat and lookups return the first.
class NUioObjList : public NUioObj {
 public:
  NUioObjList() = default;
  ~NUioObjList() override = default;

  // Copies the path; -11 when it is empty.
  [[nodiscard]] int GetFilePath(NUString* path) override;
  // Accepts every line (0).
  [[nodiscard]] int BeginLine(const char* line) override;
  // Adds the pair at the end. -1 for a null name, -2 when the list cannot be created.
  [[nodiscard]] int SetLine(const char* name, const char* value) override;
  [[nodiscard]] int GetEntry(int index, const char** name, const char** value) const override;
  [[nodiscard]] int AppendToLast(const char* text) override;
  // path = directory + name, with "/" between them unless the directory ends with one.
  // -1 (path unchanged) when the result has 1024 bytes or more or an argument is null.
  [[nodiscard]] int SetPath(const char* name, const char* directory) override;
  int GetAll(const char* name, std::vector<const char*>* values) const override;

  // Sets the whole path; -1 (path unchanged) when it has 1024 bytes or more or is null.
  [[nodiscard]] int SetFilePath(const char* path);
  // The first value named `name` (exact comparison); -20 and *value = null when missing.
  [[nodiscard]] int GetValue(const char* name, const char** value) const;
  // Replaces the value of every pair named `name`, or adds the pair when there is none.
  // -1 for a null name, -2 when memory runs out.
  [[nodiscard]] int SetValue(const char* name, const char* value);
  // Removes every pair named `name`; the number removed.
  int Remove(const char* name);
  // Removes the pair at index; -7 when out of range.
  [[nodiscard]] int RemoveAt(int index);
  // Removes every pair.
  void Clear();
  int Count() const;

 private:
  std::unique_ptr<NUNVList> list_;
  NUString path_;
};

#endif  // QVO_NU_NUIOOBJLIST_H_
