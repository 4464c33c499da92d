/*
 * Checks NUParamMgr, which Setup builds from a request and a file of saved name=value lines. Only
 * "sv_" names are saved, "ds_" ones only when the request carries "delay", and an "exist_"
 * companion saves its name empty when the request lacks it. Request values replace the saved ones
 * of their name, and the file is written, through the delegate writer when given, only when saved
 * values change.
 */
#include "nu/NUParamMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "nu/NUStatus.h"
#include "nu/NUioObjList.h"

namespace {

using Params = std::vector<std::pair<const char*, const char*>>;

class NUParamMgrTest : public testing::Test {
 protected:
  // Opens a store over the file "store" with one request.
  int Open(NUParamMgr* store, const Params& params, NUFileIO* writer = nullptr) {
    NUNVList request;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns int.
    for (const auto& [name, value] : params) EXPECT_EQ(request.AddString(name, value), kNUOk);
    return store->Setup(request, path_.c_str(), writer);
  }
  std::string Stored() const { return qvotest::ReadFile(path_); }

  qvotest::TempDir dir_;
  // Needs dir_ built first, which the member order ensures.
  std::string path_ = dir_.File("store");
};

TEST_F(NUParamMgrTest, SavesOnlySvValuesButOffersTheWholeRequest) {
  NUParamMgr store;
  ASSERT_EQ(Open(&store, {{"pg", "cdbdatalist"}, {"sv_a", "1"}, {"h_x", "2"}, {"s_ok", ""}}),
            kNUOk);
  // "pg", "h_x" and the empty "s_ok" are not saved, though Get still offers the request's "pg".
  EXPECT_EQ(Stored(), "sv_a=1\n");
  EXPECT_STREQ(store.Get("pg"), "cdbdatalist");
  EXPECT_EQ(store.Get("missing"), nullptr);
  EXPECT_FALSE(store.IsDelay());

  NUParamMgr next;
  ASSERT_EQ(Open(&next, {{"sv_b", "2"}}), kNUOk);
  EXPECT_STREQ(next.Get("sv_a"), "1");  // earlier choices come back
  // Unsaved request values do not carry over, and new saved values follow the old ones in the
  // file.
  EXPECT_EQ(next.Get("pg"), nullptr);
  EXPECT_EQ(Stored(), "sv_a=1\nsv_b=2\n");
}

TEST_F(NUParamMgrTest, ExistCompanionClearsAnUncheckedBox) {
  NUParamMgr first;
  ASSERT_EQ(Open(&first, {{"exist_sv_flag", "1"}}), kNUOk);
  EXPECT_EQ(Stored(), "sv_flag=\n");  // stored with an empty value even when never sent

  NUParamMgr checked;
  ASSERT_EQ(Open(&checked, {{"exist_sv_flag", "1"}, {"sv_flag", "on"}}), kNUOk);
  EXPECT_EQ(Stored(), "sv_flag=on\n");

  NUParamMgr unchecked;
  ASSERT_EQ(Open(&unchecked, {{"exist_sv_flag", "1"}, {"sv_other", "x"}}), kNUOk);
  // The companion without its box clears the saved "on" to an empty value.
  EXPECT_STREQ(unchecked.Get("sv_flag"), "");
  EXPECT_EQ(Stored(), "sv_flag=\nsv_other=x\n");

  NUParamMgr untouched;
  ASSERT_EQ(Open(&untouched, {{"sv_other", "y"}}), kNUOk);
  // With no companion, the saved "sv_flag" stays as it was.
  EXPECT_EQ(Stored(), "sv_flag=\nsv_other=y\n");
}

TEST_F(NUParamMgrTest, RequestValuesReplaceEveryStoredValueOfTheirName) {
  NUParamMgr first;
  ASSERT_EQ(Open(&first, {{"sv_chk", "a"}, {"sv_keep", "k"}, {"sv_chk", "b"}}), kNUOk);
  std::vector<const char*> values;
  // GetAll fills the vector and returns the count, here both "sv_chk" values.
  EXPECT_EQ(first.GetAll("sv_chk", &values), 2);

  NUParamMgr second;
  ASSERT_EQ(Open(&second, {{"sv_chk", "c"}}), kNUOk);
  EXPECT_EQ(second.GetAll("sv_chk", &values), 1);
  EXPECT_STREQ(values[0], "c");
  // Both earlier values give way to the new one, written after the kept "sv_keep".
  EXPECT_EQ(Stored(), "sv_keep=k\nsv_chk=c\n");
}

TEST_F(NUParamMgrTest, DsValuesAreKeptOnlyWithDelay) {
  NUParamMgr plain;
  ASSERT_EQ(Open(&plain, {{"ds_tid", "000000000001"}, {"sv_a", "1"}}), kNUOk);
  EXPECT_EQ(Stored(), "sv_a=1\n");
  EXPECT_STREQ(plain.Get("ds_tid"), "000000000001");  // still there for this request

  NUParamMgr delayed;
  ASSERT_EQ(Open(&delayed, {{"ds_tid", "000000000002"}, {"delay", "1"}}), kNUOk);
  EXPECT_TRUE(delayed.IsDelay());
  EXPECT_EQ(Stored(), "sv_a=1\nds_tid=000000000002\n");

  NUParamMgr later;
  ASSERT_EQ(Open(&later, {{"sv_b", "2"}}), kNUOk);
  // The delayed "ds_tid" is offered once more, then dropped from the file.
  EXPECT_STREQ(later.Get("ds_tid"), "000000000002");
  EXPECT_EQ(Stored(), "sv_a=1\nsv_b=2\n");
}

TEST_F(NUParamMgrTest, InitStartsFromAnEmptyStore) {
  NUParamMgr first;
  ASSERT_EQ(Open(&first, {{"sv_a", "1"}, {"sv_b", "2"}}), kNUOk);
  NUParamMgr init;
  ASSERT_EQ(Open(&init, {{"init", ""}, {"sv_c", "3"}}), kNUOk);
  EXPECT_TRUE(init.IsInit());
  EXPECT_EQ(init.Get("sv_a"), nullptr);
  // "init" drops the saved values, so "sv_a" is neither offered nor kept.
  EXPECT_EQ(Stored(), "sv_c=3\n");
}

TEST_F(NUParamMgrTest, SetValueAndSaveKeepDataWithTabsAndHashes) {
  NUParamMgr store;
  // Newlines, tabs and "#" in a value come back unchanged.
  ASSERT_EQ(Open(&store, {{"sv_text", "line1\n\t#2 not a comment"}}), kNUOk);
  ASSERT_EQ(store.SetValue("sv_user", "u1"), kNUOk);
  ASSERT_EQ(store.Save(), kNUOk);
  NUParamMgr back;
  ASSERT_EQ(Open(&back, {}), kNUOk);
  EXPECT_STREQ(back.Get("sv_text"), "line1\n\t#2 not a comment");
  EXPECT_STREQ(back.Get("sv_user"), "u1");
}

TEST_F(NUParamMgrTest, DelegateWriterAndFailures) {
  NUParamMgr unset;
  // Save before Setup has no path to write to.
  EXPECT_EQ(unset.Save(), kNUErrNoPath);
  NUParamMgr too_long;
  NUNVList request;
  std::string long_path(1024, 'p');
  EXPECT_EQ(too_long.Setup(request, long_path.c_str(), nullptr), kNUErrArgument);

  // The delegate does the writing: its lock settings apply, and its busy lock shows.
  NUioObjList holder_record;
  ASSERT_EQ(holder_record.SetFilePath(path_.c_str()), kNUOk);
  NUFileIO holder;
  ASSERT_EQ(holder.Lock(holder_record), kNUOk);
  NUFileIO delegate;
  // With one retry the holder's lock shows as kNUErrLockBusy, even for an "init" request.
  delegate.SetRetryCount(1);
  NUParamMgr store;
  EXPECT_EQ(Open(&store, {{"sv_a", "1"}}, &delegate), kNUErrLockBusy);
  EXPECT_EQ(Open(&store, {{"init", ""}}, &delegate), kNUErrLockBusy);
}

TEST_F(NUParamMgrTest, WritesOnlyWhenTheSavedValuesChange) {
  NUParamMgr first;
  ASSERT_EQ(Open(&first, {{"sv_a", "1"}, {"h_x", "1"}}), kNUOk);
  // Another run holds the store's lock: a request that changes nothing must not need it.
  NUioObjList holder_record;
  ASSERT_EQ(holder_record.SetFilePath(path_.c_str()), kNUOk);
  NUFileIO holder;
  ASSERT_EQ(holder.Lock(holder_record), kNUOk);
  NUFileIO delegate;
  delegate.SetRetryCount(1);
  struct Case {
    const char* label;
    Params request;
    int expected;
  };
  // The same value or unsaved names succeed while the lock is held; changed, new or exist-cleared
  // values need it and get kNUErrLockBusy.
  const Case cases[] = {
      {"same value", {{"sv_a", "1"}}, kNUOk},
      {"no saved value", {{"pg", "x"}, {"h_y", "2"}}, kNUOk},
      {"changed value", {{"sv_a", "2"}}, kNUErrLockBusy},
      {"new value", {{"sv_b", "1"}}, kNUErrLockBusy},
      {"cleared by exist", {{"exist_sv_a", "1"}}, kNUErrLockBusy},
  };
  for (const Case& c : cases) {
    NUParamMgr store;
    EXPECT_EQ(Open(&store, c.request, &delegate), c.expected) << c.label;
  }
  // No failed request changed the file.
  EXPECT_EQ(Stored(), "sv_a=1\n");
}

}  // namespace
