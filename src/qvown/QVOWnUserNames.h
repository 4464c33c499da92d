#ifndef QVO_QVOWN_QVOWNUSERNAMES_H_
#define QVO_QVOWN_QVOWNUSERNAMES_H_

#include <map>
#include <string>

class CdDBConnection;

// The names of the installation's users by id and their ids by name, read with one select of
// every user when first asked: an export turns a user column of many rows into names, an
// import names back into ids.
class QVOWnUserNames {
 public:
  // The name (COL000000004) of a user id into *name; empty for an unknown id. -20018 (logged)
  // when the users cannot be read.
  [[nodiscard]] int NameOf(CdDBConnection* connection, const std::string& id, std::string* name);
  // The id of the user of a name into *id (of two users of one name, the first in the user
  // list's order); empty with *found false for an unknown name. -20018 as NameOf.
  [[nodiscard]] int IdOf(CdDBConnection* connection, const std::string& name, std::string* id,
                         bool* found);

 private:
  int Load(CdDBConnection* connection);

  bool loaded_ = false;
  std::map<std::string, std::string> names_;
  std::map<std::string, std::string> ids_;
};

#endif  // QVO_QVOWN_QVOWNUSERNAMES_H_
