#ifndef QVO_QVOWN_QVOWNUSERNAMES_H_
#define QVO_QVOWN_QVOWNUSERNAMES_H_

#include <map>
#include <string>

class CdDBConnection;

// The names of the installation's users by id, read with one select of every user when first
// asked: an export turns a user column of many rows into names.
class QVOWnUserNames {
 public:
  // The name (COL000000004) of a user id into *name; empty for an unknown id. -20018 (logged)
  // when the users cannot be read.
  [[nodiscard]] int NameOf(CdDBConnection* connection, const std::string& id, std::string* name);

 private:
  int Load(CdDBConnection* connection);

  bool loaded_ = false;
  std::map<std::string, std::string> names_;
};

#endif  // QVO_QVOWN_QVOWNUSERNAMES_H_
