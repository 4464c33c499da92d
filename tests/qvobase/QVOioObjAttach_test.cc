/*
 * Exercises the attachment store QVOioObjAttach and its page-scoped variant QVOioObjAttachPid
 * against real files in a temporary user directory set up by the QVOioObjAttachTest fixture. Each
 * set key names two things: a directory holding the stored files, and a list file beside it. The
 * list entries are read back through a fresh store, so the tests check what reaches disk rather
 * than the writer's memory. Adds, removals, AddOrReplace and name lookups are traced through their
 * numbering, and table-driven cases fix how browser-supplied names are shown, stored or refused.
 * The page tests show that a page id moves the whole area below a page directory and that an init
 * request clears it.
 */
#include "qvobase/QVOioObjAttach.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QVOioObjAttachTest.h"
#include "TempDir.h"
#include "nu/NUNVList.h"
#include "nu/NUStatus.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttachPid.h"
#include "qvobase/QVOioParamMgrPid.h"

namespace {

namespace fs = std::filesystem;

using qvotest::QVOioObjAttachTest;

TEST_F(QVOioObjAttachTest, AddsNumberedFilesNamedByTheStoreAndPrivate) {
  // A set that was never written loads as kNUErrMissing and counts no attachments, so the first
  // add starts numbering at 1.
  ASSERT_EQ(store_.Load("k1"), kNUErrMissing);
  EXPECT_EQ(store_.LastNumber(), 0);
  std::string source = Upload("first");
  // The last argument chooses copy or move: false leaves the upload in place and true removes it,
  // as the two exists checks show.
  ASSERT_EQ(store_.Add(source.c_str(), "notes.txt", "text/plain", "k1", 0, "T1", false), kNUOk);
  EXPECT_TRUE(fs::exists(source));  // copied, not moved
  std::string moved = Upload("second");
  ASSERT_EQ(store_.Add(moved.c_str(), "Photo.JPG", "image/jpeg", "k1", 0, nullptr, true), kNUOk);
  EXPECT_FALSE(fs::exists(moved));
  ASSERT_EQ(Add("README"), kNUOk);

  // Stored names are "att", then a four-digit number, then the browser name's extension with its
  // case kept. A name without a dot, like README, gets no extension.
  EXPECT_EQ(Files(Area("k1")), (std::set<std::string>{"att0001.txt", "att0002.JPG", "att0003"}));
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0001.txt")), "first");
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0002.JPG")), "second");
  // The list file "k1att" sits beside the set directory "k1". It and every stored file are
  // readable by the owner only, while the area and set directories are 0700.
  for (const char* path : {"k1att", "k1/att0001.txt", "k1/att0002.JPG", "k1/att0003"}) {
    EXPECT_EQ(Mode(Area(path)), 0600U) << path;
  }
  EXPECT_EQ(Mode(Area("")), 0700U);
  EXPECT_EQ(Mode(Area("k1")), 0700U);

  // Reread uses a separate store, so these fields come from the list file and not from store_'s
  // memory.
  QVOAttachEntry first = Reread("k1", 1);
  EXPECT_STREQ(first.stored_name.CStr(), "att0001.txt");
  EXPECT_STREQ(first.shown_name.CStr(), "notes.txt");
  EXPECT_STREQ(first.content_type.CStr(), "text/plain");
  EXPECT_STREQ(first.attribute_type.CStr(), "T1");
  EXPECT_STREQ(Reread("k1", 2).shown_name.CStr(), "Photo.JPG");
  EXPECT_STREQ(Reread("k1", 3).stored_name.CStr(), "att0003");
}

TEST_F(QVOioObjAttachTest, RemoveLeavesTheOthersAndKeepsNumbersFree) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_EQ(Add(name), kNUOk);
  // The empty string in the removal list is passed over without failing the call; only number 2 is
  // removed.
  ASSERT_EQ(store_.Remove("k1", {"", "2"}), kNUOk);
  EXPECT_EQ(Files(Area("k1")), (std::set<std::string>{"att0001.txt", "att0003.txt"}));

  QVOioObjAttach reader;
  ASSERT_EQ(reader.SetArea("form"), kNUOk);
  ASSERT_EQ(reader.Load("k1"), kNUOk);
  QVOAttachEntry entry;
  EXPECT_EQ(reader.GetEntry(2, &entry), kQVOErrAttachEntry);
  EXPECT_TRUE(entry.shown_name.IsEmpty());
  int found = 0;
  // NextNumber skips the gap left by the removal: asked for the number after 1, it reports 3 and
  // fills the entry.
  ASSERT_EQ(reader.NextNumber(1, &found, &entry), kNUOk);
  EXPECT_EQ(found, 3);
  EXPECT_STREQ(entry.shown_name.CStr(), "c.txt");
  // Past the last entry it returns kQVOErrNoMoreAttach and resets found to 0.
  EXPECT_EQ(reader.NextNumber(3, &found, &entry), kQVOErrNoMoreAttach);
  EXPECT_EQ(found, 0);

  // A plain add after a removal must not take the number of the last attachment.
  ASSERT_EQ(reader.Add(Upload("d").c_str(), "d.txt", "text/plain", "k1", 0, nullptr, false), kNUOk);
  // A new number is one above the highest ever used, 3 + 1 = 4, so entry 3 is kept rather than
  // overwritten.
  EXPECT_EQ(reader.LastNumber(), 4);
  EXPECT_STREQ(Reread("k1", 3).shown_name.CStr(), "c.txt");

  // Removing a number already gone, or text that is no number, reports kQVOErrAttachRemoved. A key
  // with no list file fails earlier, with kQVOErrAttachLoad.
  EXPECT_EQ(store_.Remove("k1", {"2"}), kQVOErrAttachRemoved);
  EXPECT_EQ(store_.Remove("k1", {"x"}), kQVOErrAttachRemoved);
  EXPECT_EQ(store_.Remove("nokey", {"1"}), kQVOErrAttachLoad);
}

TEST_F(QVOioObjAttachTest, RemoveDropsTheCallersTypeOfTheNumber) {
  // Re-adding at the removed number with a null type must not inherit the removed entry's "T1".
  ASSERT_EQ(store_.Add(Upload("a").c_str(), "a.txt", "text/plain", "k1", 0, "T1", false), kNUOk);
  ASSERT_EQ(store_.Remove("k1", {"1"}), kNUOk);
  ASSERT_EQ(Add("b.txt", "k1", 1), kNUOk);
  EXPECT_TRUE(Reread("k1", 1).attribute_type.IsEmpty());
}

TEST_F(QVOioObjAttachTest, AddOrReplaceSetsASameNamedFileAside) {
  std::string first = Upload("old");
  // With no same-named attachment in k1, the upload joins k1 itself, the result is kNUOk, and
  // k1new is left untouched.
  ASSERT_EQ(store_.AddOrReplace(first.c_str(), "Report.pdf", "application/pdf", "k1", "k1new"),
            kNUOk);
  // Leftovers of an earlier replacement that was never confirmed.
  fs::create_directories(Area("k1new"));
  // These files in k1new must not survive the next replacement.
  qvotest::WriteFile(Area("k1new/att0002.txt"), "stale");
  qvotest::WriteFile(Area("k1newatt"), "attachdisp2=stale.txt\n");

  std::string second = Upload("new");
  // "C:\docs\REPORT.PDF" loses its directory part and matches "Report.pdf" when case is ignored.
  // The new file therefore goes aside into k1new, the call returns 1, and afterwards k1new holds
  // only entry 1.
  ASSERT_EQ(
      store_.AddOrReplace(second.c_str(), "C:\\docs\\REPORT.PDF", "application/pdf", "k1", "k1new"),
      1);
  EXPECT_EQ(Files(Area("k1new")), (std::set<std::string>{"att0001.PDF"}));
  EXPECT_EQ(qvotest::ReadFile(Area("k1new/att0001.PDF")), "new");
  EXPECT_STREQ(Reread("k1new", 1).shown_name.CStr(), "REPORT.PDF");
  QVOioObjAttach aside;
  ASSERT_EQ(aside.SetArea("form"), kNUOk);
  ASSERT_EQ(aside.Load("k1new"), kNUOk);
  EXPECT_EQ(aside.LastNumber(), 1);
  // The earlier attachment stays unchanged in k1.
  EXPECT_EQ(qvotest::ReadFile(Area("k1/att0001.pdf")), "old");
}

TEST_F(QVOioObjAttachTest, AddOrReplaceFillsTheFirstFreeNumber) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_EQ(Add(name), kNUOk);
  ASSERT_EQ(store_.Remove("k1", {"2"}), kNUOk);
  // Without a name match, AddOrReplace takes the lowest free number, here the gap at 2 rather than
  // 4, and creates no aside set.
  ASSERT_EQ(store_.AddOrReplace(Upload("d").c_str(), "d.txt", "text/plain", "k1", "k1new"), kNUOk);
  EXPECT_STREQ(Reread("k1", 2).shown_name.CStr(), "d.txt");
  EXPECT_STREQ(Reread("k1", 3).shown_name.CStr(), "c.txt");
  EXPECT_FALSE(fs::exists(Area("k1new")));
}

TEST_F(QVOioObjAttachTest, FindByNameIgnoresCase) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_EQ(Add(name), kNUOk);
  ASSERT_EQ(store_.Remove("k1", {"1"}), kNUOk);
  int number = -1;
  int first_free = -1;
  // number reports the match found regardless of case. first_free reports the lowest unused
  // number, here 1 after its removal.
  ASSERT_EQ(store_.FindByName("C.TXT", &number, &first_free), kNUOk);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(first_free, 1);
  ASSERT_EQ(store_.FindByName("a.txt", &number, &first_free), kNUOk);
  // A name with no live entry yields number 0.
  EXPECT_EQ(number, 0);
}

// A browser's name is only shown: the stored file keeps the store's own name and the set
// directory, with at most the letters and digits of the extension.
TEST_F(QVOioObjAttachTest, BrowserNamesNeverBecomePaths) {
  // Each case gives a browser name, the shown name read back from the list, and the only file
  // expected in the set directory. Control characters become '_', and everything up to the last
  // '/' or '\' is dropped. The stored extension keeps only letters and digits, cut to 16
  // characters as the 40-'e' case shows. When nothing is left, the stored file has no extension.
  struct Case {
    std::string browser_name;
    std::string shown;
    std::string stored;
  };
  const Case cases[] = {
      {"C:\\Users\\me\\evil.exe", "evil.exe", "att0001.exe"},
      {"../../../etc/passwd", "passwd", "att0001"},
      {"..", "..", "att0001"},
      {"notes...", "notes...", "att0001"},
      {"a\x01"
       "b\nc\td.txt",
       "a_b_c_d.txt", "att0001.txt"},
      {"x.t/x", "x", "att0001"},
      {"x.<b>", "x.<b>", "att0001.b"},
      {"name.tar gz", "name.tar gz", "att0001.targz"},
      {"long." + std::string(40, 'e'), "long." + std::string(40, 'e'), "att0001.eeeeeeeeeeeeeeee"},
      {std::string(296, 'n') + ".txt", std::string(296, 'n') + ".txt", "att0001.txt"},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browser_name);
    // Each case uses its own set s1, s2 and so on, so every add is number 1 and its directory
    // holds just one file.
    std::string set = "s" + std::to_string(++key);
    ASSERT_EQ(store_.Load(set.c_str()), kNUErrMissing);
    ASSERT_EQ(store_.Add(Upload("x").c_str(), c.browser_name.c_str(), "text/plain", set.c_str(), 0,
                         nullptr, false),
              kNUOk);
    EXPECT_EQ(Files(Area(set)), std::set<std::string>{c.stored});
    EXPECT_EQ(Reread(set.c_str(), 1).shown_name.Str(), c.shown);
  }
  // After all cases the area may hold only each set's directory, list file and ".lk" file. A file
  // made anywhere else in the area by a browser name would fail the check below.
  std::set<std::string> expected;
  for (int i = 1; i <= key; ++i) {
    expected.insert("s" + std::to_string(i));
    expected.insert("s" + std::to_string(i) + "att");
    expected.insert("s" + std::to_string(i) + "att.lk");
  }
  std::set<std::string> area = Files(Area(""));
  for (const std::string& name : area) EXPECT_TRUE(expected.count(name) == 1) << name;
}

TEST_F(QVOioObjAttachTest, AddOrReplaceRefusesLongNamesAndEmptyFiles) {
  struct Case {
    std::string what;
    std::string content;
    std::string browser_name;
    int result;
  };
  const std::string missing = dir_.File("nothing");
  // For AddOrReplace the shown name may be at most 255 bytes. 251 + 4 = 255 passes and 256 fails,
  // while the 300-byte name fails even after "dir/" is dropped, unlike Add in the previous test. A
  // name that is only directories leaves nothing and is an argument error.
  const Case cases[] = {
      {"255 bytes", "x", std::string(251, 'n') + ".txt", kNUOk},
      {"256 bytes", "x", std::string(252, 'n') + ".txt", kQVOErrAttachNameLong},
      {"300 bytes after the directories", "x", "dir/" + std::string(300, 'n'),
       kQVOErrAttachNameLong},
      {"empty file", "", "empty.txt", kQVOErrAttachEmpty},
      {"no name", "x", "C:\\dir\\", kQVOErrArgument},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string set = "r" + std::to_string(++key);
    EXPECT_EQ(store_.AddOrReplace(Upload(c.content).c_str(), c.browser_name.c_str(), "text/plain",
                                  set.c_str(), "other"),
              c.result);
    // The list file appears only when the call succeeds, so a refused upload leaves no list behind
    // in its set.
    EXPECT_EQ(fs::exists(Area(set + "att")), c.result == kNUOk);
  }
  // A missing source and a directory as source both report the same kQVOErrAttachEmpty as an empty
  // file.
  EXPECT_EQ(store_.AddOrReplace(missing.c_str(), "a.txt", "text/plain", "r9", "other"),
            kQVOErrAttachEmpty);
  EXPECT_EQ(store_.AddOrReplace(dir_.path().c_str(), "a.txt", "text/plain", "r9", "other"),
            kQVOErrAttachEmpty);
}

TEST_F(QVOioObjAttachTest, MissingArgumentsAndBadKeys) {
  const std::string source = Upload("x");
  const char* s = source.c_str();
  const std::string missing = dir_.File("nothing");
  struct Case {
    const char* source;
    const char* name;
    const char* type;
    const char* key;
    int result;
  };
  // A null source, name, type or key, an empty type, and a key holding a slash are argument
  // errors. A source that does not exist gives kQVOErrAttachFile here, where AddOrReplace calls it
  // empty.
  const Case cases[] = {
      {nullptr, "a.txt", "text/plain", "k1", kQVOErrArgument},
      {s, nullptr, "text/plain", "k1", kQVOErrArgument},
      {s, "a.txt", "", "k1", kQVOErrArgument},
      {s, "a.txt", "text/plain", nullptr, kQVOErrArgument},
      {s, "a.txt", "text/plain", "../k1", kQVOErrArgument},
      {s, "a.txt", "text/plain", "k/1", kQVOErrArgument},
      {missing.c_str(), "a.txt", "text/plain", "k1", kQVOErrAttachFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key == nullptr ? "(null)" : c.key) + " " +
                 (c.name == nullptr ? "(null)" : c.name));
    EXPECT_EQ(store_.Add(c.source, c.name, c.type, c.key, 0, nullptr, false), c.result);
  }
  // No case may leave a list file or a stored file behind.
  EXPECT_FALSE(fs::exists(Area("k1att")));
  EXPECT_EQ(Files(Area("k1")), std::set<std::string>{});

  // Set keys may be up to 1024 characters long.
  EXPECT_EQ(store_.SetSetKey(std::string(1024, 'k').c_str()), kNUOk);
  EXPECT_EQ(store_.SetSetKey(std::string(1025, 'k').c_str()), kQVOErrArgument);
  // Load rejects an empty or over-long key as kQVOErrAttachKey. A 1000-character key passes that
  // check, but the list path built from it fails with kQVOErrAttachListPath.
  EXPECT_EQ(store_.Load(""), kQVOErrAttachKey);
  EXPECT_EQ(store_.Load(std::string(1025, 'k').c_str()), kQVOErrAttachKey);
  EXPECT_EQ(store_.Load(std::string(1000, 'k').c_str()), kQVOErrAttachListPath);
}

TEST_F(QVOioObjAttachTest, AStoreWithoutAreaFormsNoPath) {
  QVOioObjAttach no_area;
  // Without SetArea no path can be formed, so loads, adds and path lookups fail before touching
  // disk, and the user's tmp directory is never created.
  EXPECT_EQ(no_area.Load("k1"), kQVOErrAttachListPath);
  EXPECT_EQ(no_area.Add(Upload("x").c_str(), "a.txt", "text/plain", "k1", 0, nullptr, false),
            kQVOErrAttachPath);
  NUString set_directory;
  NUString stored_path;
  EXPECT_EQ(no_area.GetFilePathOf("k1", "a.txt", 1, &set_directory, &stored_path),
            kQVOErrAttachPath);
  EXPECT_TRUE(stored_path.IsEmpty());
  EXPECT_FALSE(fs::exists(tmp_));

  // An empty or null area is an argument error, and one that climbs out of the tmp directory is
  // kQVOErrAttachArea. The failure is logged with the source file name.
  EXPECT_EQ(no_area.SetArea(""), kQVOErrArgument);
  EXPECT_EQ(no_area.SetArea(nullptr), kQVOErrArgument);
  EXPECT_EQ(no_area.SetArea("../form"), kQVOErrAttachArea);
  EXPECT_NE(settings_.LogText().find("QVOioObjAttach.cc:"), std::string::npos);
}

TEST_F(QVOioObjAttachTest, EntriesWithoutFiles) {
  QVOAttachEntry entry;
  ASSERT_EQ(entry.stored_name.Assign("/elsewhere/att0001.txt"), kNUOk);
  ASSERT_EQ(entry.shown_name.Assign("a.txt"), kNUOk);
  ASSERT_EQ(entry.content_type.Assign("text/plain"), kNUOk);
  ASSERT_EQ(entry.size.Assign("12"), kNUOk);
  ASSERT_EQ(entry.encoding.Assign("base64"), kNUOk);
  // AddEntry records a list entry without copying any file, and keeps the given stored name as it
  // is. Number 0 takes the next number, 1 here, and an explicit 5 raises LastNumber to 5.
  ASSERT_EQ(store_.AddEntry(entry, 0), kNUOk);
  ASSERT_EQ(store_.AddEntry(entry, 5), kNUOk);
  EXPECT_EQ(store_.LastNumber(), 5);

  QVOAttachEntry read;
  ASSERT_EQ(store_.GetEntry(1, &read), kNUOk);
  EXPECT_STREQ(read.stored_name.CStr(), "/elsewhere/att0001.txt");
  EXPECT_STREQ(read.size.CStr(), "12");
  EXPECT_STREQ(read.encoding.CStr(), "base64");
  // Fields never set on the entry read back empty.
  EXPECT_TRUE(read.attribute_type.IsEmpty());
  int found = 0;
  ASSERT_EQ(store_.NextNumber(1, &found, &read), kNUOk);
  EXPECT_EQ(found, 5);

  entry.content_type.Clear();
  // An entry without a content type is refused, and LastNumber stays 5.
  EXPECT_EQ(store_.AddEntry(entry, 0), kQVOErrArgument);
  EXPECT_EQ(store_.LastNumber(), 5);
}

TEST_F(QVOioObjAttachTest, AnEntryWithoutItsStoredNameIsMissing) {
  fs::create_directories(Area(""));
  // This list is written by hand, with a shown name and type for number 1 but no stored-name line.
  qvotest::WriteFile(Area("k1att"), "attachdisp1=a.txt\nmimetype1=text/plain\n");
  ASSERT_EQ(store_.Load("k1"), kNUOk);
  QVOAttachEntry entry;
  // Such an entry counts as missing. GetEntry fails and leaves the entry empty, NextNumber fails
  // the same way and resets found from 7 to 0, and the log records the code.
  EXPECT_EQ(store_.GetEntry(1, &entry), kQVOErrAttachEntry);
  EXPECT_TRUE(entry.shown_name.IsEmpty());
  int found = 7;
  EXPECT_EQ(store_.NextNumber(0, &found, &entry), kQVOErrAttachEntry);
  EXPECT_EQ(found, 0);
  EXPECT_NE(settings_.LogText().find("iret=[-20]"), std::string::npos);
}

class QVOioObjAttachPidTest : public QVOioObjAttachTest {
 protected:
  // The page id splits after its eighth character into two nested directories below the user's tmp
  // directory.
  std::string Page(const std::string& name) const { return tmp_ + "20241231/12345/" + name; }
};

TEST_F(QVOioObjAttachPidTest, EachPageHasItsOwnArea) {
  QVOioObjAttachPid page;
  ASSERT_EQ(page.SetPageId("2024123112345"), kNUOk);
  ASSERT_EQ(page.SetArea("form"), kNUOk);
  ASSERT_EQ(page.Add(Upload("x").c_str(), "a.txt", "text/plain", "k1", 0, nullptr, false), kNUOk);
  // With a page id, the whole area, list and files alike, lives under the page directory, and
  // nothing is made in the plain area.
  EXPECT_TRUE(fs::exists(Page("attform/k1/att0001.txt")));
  EXPECT_TRUE(fs::exists(Page("attform/k1att")));
  EXPECT_FALSE(fs::exists(Area("")));

  std::unique_ptr<QVOioObjAttach> like;
  // CreateLike carries the page id over, so the new store finds k1 in the same page directory.
  ASSERT_EQ(page.CreateLike(&like), kNUOk);
  ASSERT_EQ(like->SetArea("form"), kNUOk);
  ASSERT_EQ(like->Load("k1"), kNUOk);
  EXPECT_EQ(like->LastNumber(), 1);

  QVOioObjAttachPid without_page;
  ASSERT_EQ(without_page.SetArea("form"), kNUOk);
  // A store with no page id looks outside the page directory and finds no list.
  EXPECT_EQ(without_page.Load("k1"), kNUErrMissing);
  // A page id of the wrong length is refused, and the previous id is kept.
  EXPECT_EQ(page.SetPageId("12"), kQVOErrArgument);
  EXPECT_STREQ(page.GetPageId(), "2024123112345");
}

// A page opened afresh drops the attachments its previous use left behind.
TEST_F(QVOioObjAttachPidTest, AnInitRequestClearsThePagesArea) {
  QVOioObjAttachPid page;
  ASSERT_EQ(page.SetPageId("2024123112345"), kNUOk);
  ASSERT_EQ(page.SetArea("cdbdataentry"), kNUOk);
  ASSERT_EQ(page.Add(Upload("x").c_str(), "a.txt", "text/plain", "k1", 0, nullptr, false), kNUOk);

  QVOioParamMgrPid parameters;
  ASSERT_EQ(parameters.SetPageId("2024123112345"), kNUOk);
  NUNVList request;
  ASSERT_EQ(request.AddString("init", "1"), kNUOk);
  // Init with "init" set for the area "cdbdataentry" deletes that page's attachment directory, so
  // a reopened store starts empty.
  ASSERT_EQ(parameters.Init(request, "cdbdataentry"), kNUOk);

  EXPECT_FALSE(fs::exists(Page("attcdbdataentry")));
  QVOioObjAttachPid reopened;
  ASSERT_EQ(reopened.SetPageId("2024123112345"), kNUOk);
  ASSERT_EQ(reopened.SetArea("cdbdataentry"), kNUOk);
  EXPECT_EQ(reopened.Load("k1"), kNUErrMissing);
  EXPECT_EQ(reopened.LastNumber(), 0);
}

TEST(QVOioObjAttachBaseTest, CreateLikeMakesAnEmptyStore) {
  QVOioObjAttach store;
  std::unique_ptr<QVOioObjAttach> like;
  // On the base class, CreateLike yields an empty store of the base type, not the page-scoped one.
  ASSERT_EQ(store.CreateLike(&like), kNUOk);
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->LastNumber(), 0);
  EXPECT_EQ(dynamic_cast<QVOioObjAttachPid*>(like.get()), nullptr);
}

}  // namespace
