#ifndef QVO_QVOWN_QVOWNCODENAMES_H_
#define QVO_QVOWN_QVOWNCODENAMES_H_

#include <map>
#include <string>
#include <vector>

#include "qvown/QVOWnDynamic.h"

class QVOAppCgi;

// The partner of a code column in the dictionary: step -1 the code column before a code name
// column, step 1 the code name column after a code column. Null when the column of the next
// or previous number is not of that kind.
const QVOWnDictColumn* QVOWnCodePartner(const std::vector<QVOWnDictColumn>& dictionary,
                                        const QVOWnDictColumn& column, int step);

// The names of the suite's codes by code, read with one select of the whole code table when
// first asked: an export names the codes of many rows, an import checks every code it stores.
class QVOWnCodeNames {
 public:
  // The name (COL000000002) of a code (COL000000001) into *name, *found true; for a code not
  // in the table *name is empty and *found false. -20018 (logged) when the codes cannot be
  // read.
  [[nodiscard]] int NameOf(QVOAppCgi* app, const std::string& code, std::string* name, bool* found);

 private:
  int Load(QVOAppCgi* app);

  bool loaded_ = false;
  std::map<std::string, std::string> names_;
};

#endif  // QVO_QVOWN_QVOWNCODENAMES_H_
