/*
 * Checks the backend table: each driver name finds its own entry, whose dialect carries that name
 * and is the very object its new connections report. The first entry is the embedded sqlite one
 * and serves a null or empty name; lookup is exact, so case or a trailing blank finds nothing.
 */
#include "cddb/CdDBBackend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CdDBBackendTest, EachDriverNameFindsItsBackend) {
  for (const CdDBBackend& backend : kCdDBBackends) {
    SCOPED_TRACE(backend.driver);
    EXPECT_EQ(CdDBFindBackend(backend.driver), &backend);
    EXPECT_STREQ(backend.dialect().Name(), backend.driver);
    const std::unique_ptr<CdDBConnection> connection = backend.make_connection({});
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(&connection->Dialect(), &backend.dialect());
  }
  EXPECT_STREQ(kCdDBBackends[0].driver, "sqlite");
  EXPECT_TRUE(kCdDBBackends[0].embedded);
  for (const char* driver : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(CdDBFindBackend(driver), &kCdDBBackends[0]);
  }
  for (const char* driver : {"SQLite", "postgres", "mssql", "sqlite "}) {
    EXPECT_EQ(CdDBFindBackend(driver), nullptr) << driver;
  }
}

}  // namespace
