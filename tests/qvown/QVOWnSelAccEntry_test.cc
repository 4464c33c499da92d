// The page ids, kept values and kinds of the access selection's entries.
#include "qvown/QVOWnSelAccEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "cddb/CdDBStatus.h"

namespace {

// The entry starts as a user with leftover text, so each failed case shows the parse resetting it
// to a group with an empty id. Per the cases, "0" names all users, a leading underscore names a
// user, and other ids name a group; twelve digits pass, thirteen fail.
TEST(QVOWnSelAccEntryTest, PageIdsNameAllUsersGroupsAndUsers) {
  const struct {
    const char* page_id;
    int rc;
    CdSysDBAccessHolder holder;
    const char* id;
  } cases[] = {
      {"0", 0, CdSysDBAccessHolder::kAllUsers, "0"},
      {"000000000012", 0, CdSysDBAccessHolder::kGroup, "000000000012"},
      {"_000000000011", 0, CdSysDBAccessHolder::kUser, "000000000011"},
      {"_0", 0, CdSysDBAccessHolder::kUser, "0"},
      {"", kCdDBErrArgument, CdSysDBAccessHolder::kGroup, ""},
      {"_", kCdDBErrArgument, CdSysDBAccessHolder::kGroup, ""},
      {"g'1", kCdDBErrIdUnsafe, CdSysDBAccessHolder::kGroup, ""},
      {"_u'1", kCdDBErrIdUnsafe, CdSysDBAccessHolder::kGroup, ""},
      {"0000000000123", kCdDBErrIdLength, CdSysDBAccessHolder::kGroup, ""},
      {"_0000000000123", kCdDBErrIdLength, CdSysDBAccessHolder::kGroup, ""},
  };
  for (const auto& c : cases) {
    QVOWnAccEntry entry{CdSysDBAccessHolder::kUser, "left over"};
    EXPECT_EQ(QVOWnAccParsePageId(c.page_id, &entry), c.rc) << c.page_id;
    EXPECT_EQ(entry.holder, c.holder) << c.page_id;
    EXPECT_EQ(entry.id, c.id) << c.page_id;
    if (c.rc == 0) {
      // Only a successful parse must turn back into the same page id.
      EXPECT_EQ(QVOWnAccPageId(entry), c.page_id);
    }
  }
}

TEST(QVOWnSelAccEntryTest, KeptValuesCarryNameAndKind) {
  std::string name;
  // The name keeps its tab through the round trip with kind 19. Text with no kind gives kind 0 and
  // is taken whole as the name, and null gives 0 and an empty name.
  EXPECT_EQ(QVOWnAccParseListValue(QVOWnAccListValue("a\tb", 19).c_str(), &name), 19);
  EXPECT_EQ(name, "a\tb");
  EXPECT_EQ(QVOWnAccParseListValue("no kind", &name), 0);
  EXPECT_EQ(name, "no kind");
  EXPECT_EQ(QVOWnAccParseListValue(nullptr, &name), 0);
  EXPECT_EQ(name, "");
}

TEST(QVOWnSelAccEntryTest, TogglesKeepSeeOrRemoveTheEntry) {
  const struct {
    int current;
    int requested;
    int toggled;
  } cases[] = {
      {1, 2, 3}, {3, 2, 1},   {1, 12, 13}, {13, 12, 1}, {15, 16, 31},
      {3, 1, 0}, {31, 31, 0}, {1, 0, 1},   {7, 33, 0},
  };
  // The cases fit an XOR of the two kinds that falls to 0 whenever bit 1 ends up cleared: 1 ^ 2 =
  // 3 stays, 3 ^ 1 = 2 gives 0, 7 ^ 33 = 38 gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(QVOWnAccToggledKind(c.current, c.requested), c.toggled)
        << c.current << " ^ " << c.requested;
  }
  // In each case the new kind is the requested kind with bit 1 set: 2 gives 3, 16 gives 17, 0
  // gives 1.
  EXPECT_EQ(QVOWnAccNewKind(2), 3);
  EXPECT_EQ(QVOWnAccNewKind(1), 1);
  EXPECT_EQ(QVOWnAccNewKind(16), 17);
  EXPECT_EQ(QVOWnAccNewKind(0), 1);
}

}  // namespace
