/*
 * Lists the record files of one directory, skipping every entry whose name begins with "." (which
 * covers "." and "..") and the lock and backup files by their suffix; the unique_ptr closes the
 * directory on every return.
 */
#include "qvobase/QVORecordFolder.h"

#include <dirent.h>

#include <cstring>
#include <memory>

namespace {

bool EndsWith(const char* name, const char* end) {
  const size_t length = strlen(name);
  const size_t end_length = strlen(end);
  return length >= end_length && strcmp(name + length - end_length, end) == 0;
}

}  // namespace

std::vector<std::string> QVORecordFilesIn(const std::string& directory) {
  std::vector<std::string> paths;
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(directory.c_str()), closedir);
  if (folder == nullptr) return paths;
  while (const dirent* entry = readdir(folder.get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' || EndsWith(name, ".lk") || EndsWith(name, ".bk")) continue;
    // The name is appended without a separator, so `directory` must end with "/".
    paths.push_back(directory + name);
  }
  return paths;
}
