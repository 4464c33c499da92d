/*
 * These tests use the QVOioObjAttachTest fixture to exercise the whole-area operations of
 * QVOioObjAttach. An area named "form" is a directory "attform" under tmp_. Each set key has its
 * own directory of numbered files (att0001 and so on, keeping the extension), plus a "<key>att"
 * list file and its ".lk" file. The fixture's store starts in area "form", and Add puts files into
 * set "k1". The tests copy, rename, remove and import areas, replace a file from a second set, and
 * check which names and missing inputs each call refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "QVOioObjAttachTest.h"
#include "TempDir.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"

namespace {

namespace fs = std::filesystem;

using qvotest::QVOioObjAttachTest;

TEST_F(QVOioObjAttachTest, CopyAreaCopiesTheWholeTree) {
  for (const char* name : {"a.txt", "b.txt"}) ASSERT_EQ(Add(name), kNUOk);
  ASSERT_EQ(store_.CopyArea("form", "popup"), kNUOk);
  // The copy holds the set directory, its list and the lock file, keeps modes 0600 and 0700, and
  // leaves the source in place.
  EXPECT_EQ(Files(Area("", "popup")), (std::set<std::string>{"k1", "k1att", "k1att.lk"}));
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0002.txt", "popup")), "b.txt");
  EXPECT_EQ(Mode(Area("k1/att0002.txt", "popup")), 0600U);
  EXPECT_EQ(Mode(Area("k1", "popup")), 0700U);
  EXPECT_STREQ(Reread("k1", 2, "popup").shown_name.CStr(), "b.txt");
  EXPECT_TRUE(fs::exists(Area("k1/att0002.txt")));

  // The store works in the copy from now on.
  ASSERT_EQ(store_.Load("k1"), kNUOk);
  ASSERT_EQ(Add("c.txt"), kNUOk);
  EXPECT_TRUE(fs::exists(Area("k1/att0003.txt", "popup")));
  EXPECT_FALSE(fs::exists(Area("k1/att0003.txt")));

  // Copying an area that does not exist succeeds and creates nothing.
  EXPECT_EQ(store_.CopyArea("none", "other"), kNUOk);
  EXPECT_FALSE(fs::exists(Area("", "other")));
}

TEST_F(QVOioObjAttachTest, RenameAreaMovesItOrSaysWhy) {
  ASSERT_EQ(Add("a.txt"), kNUOk);
  ASSERT_EQ(store_.RenameArea("form", "popup"), kNUOk);
  EXPECT_FALSE(fs::exists(Area("")));
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0001.txt", "popup")), "a.txt");

  // With the source already moved away, renaming again gives kQVOErrNoMoreAttach.
  EXPECT_EQ(store_.RenameArea("form", "popup"), kQVOErrNoMoreAttach);
  ASSERT_EQ(store_.CopyArea("popup", "form"), kNUOk);
  // With both areas present, the rename fails with kQVOErrAttachRename and a "rename=[" line is
  // logged.
  EXPECT_EQ(store_.RenameArea("form", "popup"), kQVOErrAttachRename);
  EXPECT_NE(settings_.LogText().find("rename=["), std::string::npos);
}

TEST_F(QVOioObjAttachTest, RemoveAreaTakesTheWholeAreaAndOnlyIt) {
  ASSERT_EQ(Add("a.txt"), kNUOk);
  ASSERT_EQ(store_.CopyArea("form", "popup"), kNUOk);
  ASSERT_EQ(store_.RemoveArea("form"), kNUOk);
  EXPECT_FALSE(fs::exists(Area("")));
  EXPECT_TRUE(fs::exists(Area("k1/att0001.txt", "popup")));
  // An area that is not there is nothing to do; a name that is no path is refused.
  EXPECT_EQ(store_.RemoveArea("form"), kNUOk);
  // A name with a path is refused before anything is removed, so "popup" survives.
  EXPECT_EQ(store_.RemoveArea("../popup"), kQVOErrAttachArea);
  EXPECT_EQ(store_.RemoveArea(""), kQVOErrArgument);
  EXPECT_TRUE(fs::exists(Area("k1/att0001.txt", "popup")));
}

TEST_F(QVOioObjAttachTest, AreaOperationsRefuseBadNames) {
  struct Case {
    const char* from;
    const char* to;
    int result;
  };
  const Case cases[] = {
      {nullptr, "b", kQVOErrArgument},  {"a", "", kQVOErrArgument},
      {"../a", "b", kQVOErrAttachPath}, {"a", "x/y", kQVOErrAttachPath},
      {"a", "..", kQVOErrAttachPath},
  };
  // A file is added first, so the source area exists while each bad name is tried.
  ASSERT_EQ(Add("a.txt"), kNUOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from == nullptr ? "(null)" : c.from) + " -> " + c.to);
    EXPECT_EQ(store_.CopyArea(c.from, c.to), c.result);
    EXPECT_EQ(store_.RenameArea(c.from, c.to), c.result);
  }
  // None of the refused calls created a directory beside "attform".
  EXPECT_EQ(Files(tmp_), (std::set<std::string>{"attform"}));
}

TEST_F(QVOioObjAttachTest, ReplaceFromSetSwapsOnlyTheFile) {
  ASSERT_EQ(Add("a.txt"), kNUOk);
  std::string old_file = Upload("old");
  ASSERT_EQ(store_.AddOrReplace(old_file.c_str(), "Report.pdf", "application/pdf", "k1", "k1new"),
            kNUOk);
  std::string new_file = Upload("new");
  // This second upload, whose name matches the first apart from case, returns 1 rather than kNUOk.
  ASSERT_EQ(store_.AddOrReplace(new_file.c_str(), "REPORT.pdf", "text/plain", "k1", "k1new"), 1);

  ASSERT_EQ(store_.ReplaceFromSet("k1", "k1new"), kNUOk);
  // The replace took the newest content from set "k1new" into entry 2 of "k1", and entry 1 is
  // untouched.
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0002.pdf")), "new");
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0001.txt")), "a.txt");
  QVOAttachEntry kept = Reread("k1", 2);
  // Only the file is swapped. The entry keeps the shown name and content type of the first upload,
  // not "REPORT.pdf" or text/plain.
  EXPECT_STREQ(kept.shown_name.CStr(), "Report.pdf");
  EXPECT_STREQ(kept.content_type.CStr(), "application/pdf");
  // The temporary set's directory and list are gone after the swap.
  EXPECT_FALSE(fs::exists(Area("k1new")));
  EXPECT_FALSE(fs::exists(Area("k1newatt")));
}

TEST_F(QVOioObjAttachTest, ReplaceFromSetFailures) {
  ASSERT_EQ(Add("a.txt"), kNUOk);
  // The set must not exist before Add creates it in the same area.
  ASSERT_EQ(store_.Load("other"), kNUErrMissing);
  ASSERT_EQ(Add("b.txt", "other"), kNUOk);

  EXPECT_EQ(store_.ReplaceFromSet("k1", nullptr), kQVOErrArgument);
  EXPECT_EQ(store_.ReplaceFromSet("k1", "none"), kNUErrMissing);
  // This refusal leaves the other set's file where it was.
  EXPECT_EQ(store_.ReplaceFromSet("k1", "other"), kQVOErrAttachEntry);
  EXPECT_TRUE(fs::exists(Area("other/att0001.txt")));
  QVOioObjAttach no_area;
  // A store with no area set refuses before looking at any set.
  EXPECT_EQ(no_area.ReplaceFromSet("k1", "other"), kQVOErrAttachNoArea);
}

TEST_F(QVOioObjAttachTest, ImportEntriesPointsAtTheOtherAreasFiles) {
  QVOioObjAttach popup;
  ASSERT_EQ(popup.SetArea("popup"), kNUOk);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    ASSERT_EQ(popup.Add(Upload(name).c_str(), name, "text/plain", "k1", 0, nullptr, false), kNUOk);
  }
  // Removing entry 2 leaves entries 1 and 3 in "popup".
  ASSERT_EQ(popup.Remove("k1", {"2"}), kNUOk);

  // Import renumbers the remaining entries 1 and 2. Entry 2's stored_name is the full path to
  // popup's att0003.txt, and nothing is copied into the store's own area.
  ASSERT_EQ(store_.ImportEntries("popup", "k1"), kNUOk);
  EXPECT_EQ(store_.LastNumber(), 2);
  QVOAttachEntry entry;
  ASSERT_EQ(store_.GetEntry(2, &entry), kNUOk);
  EXPECT_EQ(entry.stored_name.Str(), Area("k1/att0003.txt", "popup"));
  EXPECT_STREQ(entry.shown_name.CStr(), "c.txt");
  EXPECT_FALSE(fs::exists(Area("")));

  EXPECT_EQ(store_.ImportEntries("", "k1"), kQVOErrArgument);
  EXPECT_EQ(store_.ImportEntries("popup", "none"), kNUErrMissing);
  EXPECT_EQ(store_.ImportEntries("../popup", "k1"), kQVOErrAttachArea);
}

}  // namespace
