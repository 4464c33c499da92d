/*
 * Checks NUNVList, an ordered list of name/value pairs reached by index or name: lookups return 1
 * or 0, bulk calls return how many pairs they touched, and positional calls return kNUOk or a
 * kNUListErr code.
 */
#include "nu/NUNVList.h"

#include <gtest/gtest.h>

#include <string>

#include "nu/NUStatus.h"

namespace {

// Joins every name in index order, each followed by a space, so pairs "b" and "c" give "b c "; a
// null name, or one GetName did not set, shows as "(null)".
std::string Names(const NUNVList& list) {
  std::string names;
  for (int i = 0; i < list.Count(); ++i) {
    const char* name = nullptr;
    EXPECT_EQ(list.GetName(i, &name), kNUOk);
    names += name == nullptr ? "(null)" : name;
    names += ' ';
  }
  return names;
}

TEST(NUNVListTest, DuplicateNamesFirstMatchWinsAndRemoveKeepsOrder) {
  NUNVList list;
  ASSERT_EQ(list.AddString("a", "1"), kNUOk);
  ASSERT_EQ(list.AddString("b", "2"), kNUOk);
  ASSERT_EQ(list.AddString("a", "3"), kNUOk);
  ASSERT_EQ(list.AddString("c", "4"), kNUOk);
  const char* value = nullptr;
  // The first match wins: the value is "1" from index 0, not "3" from index 2.
  ASSERT_EQ(list.Find("a", &value), 1);
  EXPECT_STREQ(value, "1");
  // Every pair named "a" goes, the count 2 comes back, and the other pairs keep their order.
  EXPECT_EQ(list.Remove("a"), 2);
  EXPECT_EQ(Names(list), "b c ");
  EXPECT_EQ(list.Find("a", &value), 0);
  // A miss returns 0 and also clears the output to null.
  EXPECT_EQ(value, nullptr);
}

TEST(NUNVListTest, FindNoCaseIgnoresCaseFindDoesNot) {
  NUNVList list;
  ASSERT_EQ(list.AddString("PG", "x"), kNUOk);
  const char* value = nullptr;
  EXPECT_EQ(list.Find("pg", &value), 0);
  EXPECT_EQ(list.FindNoCase("pg", &value), 1);
  EXPECT_STREQ(value, "x");
  EXPECT_EQ(list.Find(nullptr, &value), 1);  // null name matches the first pair
  // A null output pointer yields an error code rather than a count.
  EXPECT_EQ(list.Find("PG", nullptr), kNUListErrNoOutput);
}

TEST(NUNVListTest, GrowsPast128AndKeepsPairs) {
  NUNVList list;
  for (int i = 0; i < 129; ++i) {
    std::string name = "n" + std::to_string(i);
    ASSERT_EQ(list.AddString(name.c_str(), name.c_str()), kNUOk);
  }
  // 129 pairs, one more than 128, leave the capacity at 256, and each value stays at its own
  // index.
  EXPECT_EQ(list.Capacity(), 256);
  ASSERT_EQ(list.Count(), 129);
  for (int i = 0; i < 129; ++i) {
    const char* value = nullptr;
    ASSERT_EQ(list.GetValue(i, &value), kNUOk);
    EXPECT_EQ(std::string(value), "n" + std::to_string(i));
  }
}

TEST(NUNVListTest, InsertPositionsAndErrors) {
  NUNVList list;
  // After the value come a length, a position and a flag; position 0 puts "a" before "b", and
  // position 2, equal to the count, appends "c".
  ASSERT_EQ(list.Insert("b", "2", 1, 0, false), kNUOk);
  ASSERT_EQ(list.Insert("a", "1", 1, 0, false), kNUOk);
  ASSERT_EQ(list.Insert("c", "3", 1, 2, false), kNUOk);
  EXPECT_EQ(Names(list), "a b c ");
  // Positions past the count (4 with three pairs) or below zero fail and leave the count at 3.
  EXPECT_EQ(list.Insert("x", "1", 1, 4, false), kNUListErrPosition);
  EXPECT_EQ(list.Insert("x", "1", 1, -1, false), kNUListErrPosition);
  EXPECT_EQ(list.Add("x", "1", -1), kNUListErrPosition);
  EXPECT_EQ(list.Count(), 3);
  ASSERT_EQ(list.Add(nullptr, nullptr, 0), kNUOk);  // null name and null value are kept
  const char* value = "unset";
  ASSERT_EQ(list.GetValue(3, &value), kNUOk);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(list.GetValue(4, &value), kNUListErrIndex);
  EXPECT_EQ(list.RemoveAt(4), kNUListErrIndex);
  // After Release, adds and lookups report separate no-array codes until Reset.
  list.Release();
  EXPECT_EQ(list.Add("a", "1", 1), kNUListErrNoArray);
  EXPECT_EQ(list.Find("a", &value), kNUListErrLookupNoArray);
  ASSERT_EQ(list.Reset(), kNUOk);
  EXPECT_EQ(list.Add("a", "1", 1), kNUOk);
}

TEST(NUNVListTest, AddCopiesBytesAndTerminatesThem) {
  NUNVList list;
  char bytes[] = {'a', 'b', 'c'};
  // Only the first 2 bytes are copied and then terminated, so the later write to bytes does not
  // show.
  ASSERT_EQ(list.Add("k", bytes, 2), kNUOk);
  bytes[0] = 'z';
  const char* value = nullptr;
  ASSERT_EQ(list.Find("k", &value), 1);
  EXPECT_STREQ(value, "ab");
}

TEST(NUNVListTest, AddRefKeepsPointer) {
  NUNVList list;
  static const char kText[] = "borrowed";
  ASSERT_EQ(list.AddRef("r", kText), kNUOk);
  const char* value = nullptr;
  ASSERT_EQ(list.Find("r", &value), 1);
  // The list holds the caller's pointer, so that array must outlive its use here.
  EXPECT_EQ(value, kText);
  ASSERT_EQ(list.SetValueAt("own", 3, 0), kNUOk);  // replacing a reference makes a copy
  ASSERT_EQ(list.Find("r", &value), 1);
  EXPECT_STREQ(value, "own");
}

TEST(NUNVListTest, SetValueByNameReplacesEveryMatch) {
  NUNVList list;
  ASSERT_EQ(list.AddString("a", "1"), kNUOk);
  ASSERT_EQ(list.AddString("b", "2"), kNUOk);
  ASSERT_EQ(list.AddString("a", "3"), kNUOk);
  // Both "a" pairs are replaced and counted, and "b" is untouched; a null name matches all three.
  EXPECT_EQ(list.SetValueByName("a", "new", 3), 2);
  const char* value = nullptr;
  ASSERT_EQ(list.GetValue(2, &value), kNUOk);
  EXPECT_STREQ(value, "new");
  EXPECT_EQ(list.SetValueByName(nullptr, "all", 3), 3);
  ASSERT_EQ(list.GetValue(1, &value), kNUOk);
  EXPECT_STREQ(value, "all");
  EXPECT_EQ(list.SetValueAt("x", 1, 9), kNUListErrIndex);
}

TEST(NUNVListTest, CloneCopiesEveryPair) {
  NUNVList list;
  ASSERT_EQ(list.AddString("a", "1"), kNUOk);
  ASSERT_EQ(list.Add(nullptr, nullptr, 0), kNUOk);
  auto copy = list.Clone();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Count(), 2);
  const char* value = nullptr;
  ASSERT_EQ(copy->Find("a", &value), 1);
  EXPECT_STREQ(value, "1");
}

TEST(NUNVListTest, SortsByIntegerValue) {
  NUNVList list;
  for (const char* v : {"10", "9", "-1", "100"}) ASSERT_EQ(list.AddString(v, v), kNUOk);
  // Text order would give "-1 10 100 9"; comparing as integers puts "9" before "10".
  list.SortEntries(NUNVCompareIntValue);
  EXPECT_EQ(Names(list), "-1 9 10 100 ");
}

}  // namespace
