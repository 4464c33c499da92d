/*
 * Tests block allocation of system IDs for one table kind on each backend. A stored last ID is
 * advanced by the requested count, the block comes back in order, and its final ID is written back
 * so that a later single allocation continues after it. The tests also cover the first block when
 * no last ID is stored, and refusal of a block that would outgrow twelve characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CdSysDBTestSupport.h"
#include "cddb/CdDBStatus.h"
#include "cddb/CdSysDB.h"

namespace {

class CdSysDBAllocateSysIdsTest : public cddbtest::DictionaryTest {
 protected:
  // Seeds the counter row for kind '2' directly, so allocation starts from a known last ID.
  void SetLastViewId(const char* id) {
    Exec("INSERT INTO " + Table("TM_LASTID_SYS") + " (TABLE_KIND, LAST_ID) VALUES ('2', '" + id +
         "')");
  }
  std::string LastViewId() {
    return QueryOne("SELECT LAST_ID FROM " + Table("TM_LASTID_SYS") + " WHERE TABLE_KIND='2'");
  }
};

TEST_P(CdSysDBAllocateSysIdsTest, ABlockFollowsTheLastIdAndTheNextAllocationFollowsTheBlock) {
  SetLastViewId("y0000000000y");
  CdSysDB ids(prefix_.c_str(), conn_->Dialect());
  std::vector<std::string> block;
  ASSERT_EQ(ids.AllocateSysIds(conn_.get(), "2", 3, &block), 0) << conn_->GetErrorMessage();
  // After the last character z, the next ID carries into the character before it, as the expected
  // ...0z, ...10, ...11 show.
  EXPECT_EQ(block, (std::vector<std::string>{"y0000000000z", "y00000000010", "y00000000011"}));
  EXPECT_EQ(LastViewId(), "y00000000011");
  std::string next;
  ASSERT_EQ(ids.AllocateSysId(conn_.get(), "2", &next, true), 0);
  EXPECT_EQ(next, "y00000000012");
}

TEST_P(CdSysDBAllocateSysIdsTest, TheFirstBlockOfAKindStartsAtNowAndIsStored) {
  std::string before;
  // No counter row exists, so the block must start at a time-based ID no earlier than one taken
  // before the call.
  ASSERT_EQ(CdDB::MakeTimeId(&before), 0);
  CdSysDB ids(prefix_.c_str(), conn_->Dialect());
  std::vector<std::string> block;
  ASSERT_EQ(ids.AllocateSysIds(conn_.get(), "2", 2, &block), 0) << conn_->GetErrorMessage();
  ASSERT_EQ(block.size(), 2u);
  EXPECT_GE(block[0], before);
  std::string second;
  CdDB::NextId(block[0].c_str(), &second);
  EXPECT_EQ(block[1], second);
  EXPECT_EQ(LastViewId(), second);
}

TEST_P(CdSysDBAllocateSysIdsTest, ABlockPastTwelveCharactersIsRefusedAndNothingStored) {
  SetLastViewId("zzzzzzzzzzzy");
  CdSysDB ids(prefix_.c_str(), conn_->Dialect());
  std::vector<std::string> block{"old"};
  // Two IDs after zzzzzzzzzzzy would need a thirteenth character, so the call fails, empties the
  // old vector contents and leaves the counter unchanged.
  EXPECT_EQ(ids.AllocateSysIds(conn_.get(), "2", 2, &block), kCdDBErrIdTooLong);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(LastViewId(), "zzzzzzzzzzzy");
  EXPECT_EQ(ids.AllocateSysIds(conn_.get(), "2", 0, &block), kCdDBErrArgument);
  // A single ID still fits in twelve characters.
  ASSERT_EQ(ids.AllocateSysIds(conn_.get(), "2", 1, &block), 0);
  EXPECT_EQ(block, std::vector<std::string>{"zzzzzzzzzzzz"});
}

CDDB_INSTANTIATE_BACKENDS(CdSysDBAllocateSysIdsTest);

}  // namespace
