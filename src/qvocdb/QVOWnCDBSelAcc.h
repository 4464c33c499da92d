#ifndef QVO_QVOCDB_QVOWNCDBSELACC_H_
#define QVO_QVOCDB_QVOWNCDBSELACC_H_

#include <string>
#include <vector>

#include "qvown/QVOWnSelAcc.h"

// Who may do what with one user table ("cdbselacc", "qvocdbselacc.html"): the access
// selection bound to the access tables of user tables. The target "sv_acctgtid" must name a
// user table (KIND "01"). Only administrators reach any of it, on every request: -20025 for
// everyone else. After OK or back the browser returns to "qvocdb.exe?pg=<sv_bpg>&sv_tid=
// <table>" ("sv_bpg" only when it is letters and digits).
class QVOWnCDBSelAcc : public QVOWnSelAcc {
 public:
  explicit QVOWnCDBSelAcc(QVOAppCgi* app);
  ~QVOWnCDBSelAcc() override;

  // -20010 without application or connection, -20025 for a user who is not an administrator;
  // then as QVOWnSelAcc.
  [[nodiscard]] int Run() override;
  // As QVOWnSelAcc; -1106 (logged) when the target is no user table.
  [[nodiscard]] int Prepare() override;
  // The back page with the target table; the query of the command is not used.
  [[nodiscard]] int RedirectWithQuery(const std::string& query) override;

 protected:
  [[nodiscard]] int LoadCurrent(std::vector<CdSysDBAccessEntry>* entries) override;
  [[nodiscard]] int SaveAccess(const std::vector<CdSysDBAccessEntry>& entries) override;

 private:
  // "sv_bpg" when it is a page name of letters and digits, else empty.
  std::string BackPage() const;
};

#endif  // QVO_QVOCDB_QVOWNCDBSELACC_H_
