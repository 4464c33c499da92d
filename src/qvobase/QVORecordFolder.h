#ifndef QVO_QVOBASE_QVORECORDFOLDER_H_
#define QVO_QVOBASE_QVORECORDFOLDER_H_

#include <string>
#include <vector>

// The paths of the record files directly in `directory` (ending with "/"): every entry
// whose name does not begin with "." and is no lock or backup file ("*.lk", "*.bk"). Empty
// when the directory is missing or cannot be read.
std::vector<std::string> QVORecordFilesIn(const std::string& directory);

#endif  // QVO_QVOBASE_QVORECORDFOLDER_H_
