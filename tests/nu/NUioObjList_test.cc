#include "nu/NUioObjList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nu/NUStatus.h"

namespace {

TEST(NUioObjListTest, SetPathJoinsDirectoryAndNameWithOneSlash) {
  NUioObjList record;
  NUString path;
  EXPECT_EQ(record.GetFilePath(&path), kNUErrNoPath);
  ASSERT_EQ(record.SetPath("app", "/data/"), kNUOk);
  ASSERT_EQ(record.GetFilePath(&path), kNUOk);
  EXPECT_STREQ(path.CStr(), "/data/app");
  ASSERT_EQ(record.SetPath("app", "/data"), kNUOk);
  ASSERT_EQ(record.GetFilePath(&path), kNUOk);
  EXPECT_STREQ(path.CStr(), "/data/app");

  std::string directory(1018, 'd');
  EXPECT_EQ(record.SetPath("abcd", directory.c_str()), kNUOk);  // 1023 bytes
  EXPECT_EQ(record.SetPath("abcde", directory.c_str()), kNUErrArgument);
  ASSERT_EQ(record.GetFilePath(&path), kNUOk);
  EXPECT_EQ(path.Length(), 1023u);  // the failed call left the path alone
}

TEST(NUioObjListTest, ValuesByNameAndIndex) {
  NUioObjList record;
  const char* value = "unset";
  EXPECT_EQ(record.GetValue("a", &value), kNUErrNotFound);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(record.AppendToLast("x"), kNUListErrIndex);
  EXPECT_EQ(record.SetLine(nullptr, "x"), kNUErrArgument);

  ASSERT_EQ(record.SetLine("a", "1"), kNUOk);
  ASSERT_EQ(record.SetLine("b", "2"), kNUOk);
  ASSERT_EQ(record.SetLine("a", "3"), kNUOk);
  ASSERT_EQ(record.GetValue("a", &value), kNUOk);
  EXPECT_STREQ(value, "1");
  std::vector<const char*> all;
  ASSERT_EQ(record.GetAll("a", &all), 2);
  EXPECT_STREQ(all[1], "3");
  EXPECT_EQ(record.GetAll("A", &all), 0);  // names compare exactly

  ASSERT_EQ(record.SetValue("a", "new"), kNUOk);  // every pair of the name
  ASSERT_EQ(record.GetAll("a", &all), 2);
  EXPECT_STREQ(all[0], "new");
  EXPECT_STREQ(all[1], "new");
  ASSERT_EQ(record.SetValue("c", "4"), kNUOk);  // added when missing
  EXPECT_EQ(record.Count(), 4);

  ASSERT_EQ(record.AppendToLast("\nmore"), kNUOk);
  ASSERT_EQ(record.GetValue("c", &value), kNUOk);
  EXPECT_STREQ(value, "4\nmore");

  EXPECT_EQ(record.Remove("a"), 2);
  EXPECT_EQ(record.RemoveAt(5), kNUListErrIndex);
  ASSERT_EQ(record.RemoveAt(0), kNUOk);
  const char* name = nullptr;
  ASSERT_EQ(record.GetEntry(0, &name, &value), kNUOk);
  EXPECT_STREQ(name, "c");
  EXPECT_EQ(record.GetEntry(1, &name, &value), kNUErrNotFound);
  EXPECT_EQ(name, nullptr);
}

}  // namespace
