/*
 * Checks that CdDB::AllocateId hands out distinct ids to separate processes writing at once. Eight
 * forked children each open their own write connection and, 500 times, allocate an id, insert a
 * row under it into a table whose ID is the primary key, and commit. The parent then expects 4000
 * rows with 4000 distinct ids and values, and the id table's LAST_ID equal to the highest id used.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CdDBTestSupport.h"
#include "cddb/CdDB.h"
#include "cddb/CdDBStatus.h"

namespace {

class CdDBAllocateIdTest : public cddbtest::BackendTest {
 protected:
  // One run of a process: allocate an id and insert a row under it, then commit; `count`
  // times. 0, or the step that failed.
  int AllocateAndInsert(int run, int count) {
    std::unique_ptr<CdDBConnection> connection;
    int rc = Connect(CdDBAccess::kWrite, &connection);
    if (rc != 0) return Report(run, "open", rc, connection.get());
    CdDB ids(prefix_.c_str(), connection->Dialect());
    CdDB rows(prefix_.c_str(), connection->Dialect());
    rows.SetTableName(Table("_TBL1").c_str());
    for (int i = 0; i < count; ++i) {
      std::string id;
      rc = ids.AllocateId(connection.get(), "1", "-1", &id, true);
      if (rc != 0) return Report(run, "allocate", rc, connection.get());
      rc = rows.SetStrValue("ID", id.c_str());
      // N stays unique because i < 1000: run 3, step 42 stores 3042.
      if (rc == 0) rc = rows.SetValue("N", std::to_string(run * 1000 + i).c_str());
      // A duplicate id from another process would fail here on the primary key and end this run
      // with status 1.
      if (rc == 0) rc = rows.Insert(connection.get(), nullptr, nullptr);
      if (rc != 0) return Report(run, "insert", rc, connection.get());
      rc = connection->Commit();
      if (rc != 0) return Report(run, "commit", rc, connection.get());
    }
    return connection->Close() == 0 ? 0 : 1;
  }

  // Children report on stderr and through their exit status, since a gtest failure inside a forked
  // child never reaches the parent.
  static int Report(int run, const char* step, int rc, CdDBConnection* connection) {
    fprintf(stderr, "run %d: %s failed with %d: %s\n", run, step, rc,
            connection == nullptr ? "" : connection->GetErrorMessage());
    return 1;
  }
};

TEST_P(CdDBAllocateIdTest, EightProcessesGetDistinctIdsForEveryRow) {
  constexpr int kRuns = 8;
  constexpr int kEach = 500;
  CreateIdTable();
  CreateTable(Table("_TBL1"), "ID char(12) PRIMARY KEY, N decimal(9,0)");
  // The parent's connection is closed before forking, so no child starts with a copy of an open
  // handle.
  conn_.reset();
  std::vector<pid_t> children;
  for (int run = 0; run < kRuns; ++run) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit ends the child without running the copied test objects' destructors or atexit
    // handlers.
    if (pid == 0) _exit(AllocateAndInsert(run, kEach));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid;
  }
  ASSERT_EQ(Connect(CdDBAccess::kRead, &conn_), 0);
  std::string table = Table("_TBL1");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM " + table), "4000");
  EXPECT_EQ(QueryOne("SELECT COUNT(DISTINCT ID) FROM " + table), "4000");
  EXPECT_EQ(QueryOne("SELECT COUNT(DISTINCT N) FROM " + table), "4000");
  EXPECT_EQ(QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID")),
            QueryOne("SELECT MAX(ID) FROM " + table));
}

CDDB_INSTANTIATE_BACKENDS(CdDBAllocateIdTest);

}  // namespace
