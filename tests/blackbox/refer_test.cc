// qvorefer.exe as a browser reaches it from a link of a list or form: which files it sends to
// whom, how the browser is told to show them, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../qvobase/TestSettings.h"
#include "DataListFixture.h"
#include "cddb/CdColumn.h"
#include "cddb/CdSysDBDynamicAtt.h"
#include "cddb/CdSysDBTable.h"
#include "qvobase/QVOReferPath.h"
#include "qvobase/QVOStatus.h"
#include "qvobase/QVOioObjAttach.h"
#include "qvorefer/QVOReferStatus.h"

namespace {

using qvotest::CgiResult;
using qvotest::Has;
using qvotest::UrlEncode;

// The user agent decides how the file name is encoded: Firefox gets an encoded word, Safari the
// raw UTF-8 name, as the tests below expect.
constexpr char kFirefox[] =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";
constexpr char kSafari[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15";

// Bytes no text conversion would leave alone.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\0\x7f", 19);

// One installation with the users alice and bob and an administrator; runs qvorefer.exe in
// their sessions.
class ReferFixture : public qvotest::DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // A skipped or failed base set-up leaves nothing to build on, so the rest is not run.
    if (IsSkipped() || HasFatalFailure()) return;
    // qvoctl copies the programs built beside it; a build elsewhere is copied here.
    const std::string program = install_->home() + "/qvorefer.exe";
    // QVOREFER_PATH names the program from the build; it is copied only when the installation has
    // none of its own.
    if (!std::filesystem::exists(program)) {
      std::filesystem::copy_file(QVOREFER_PATH, program);
    }
    alice_ = AddUser("alice");
    bob_ = AddUser("bob");
    // admin_ gets level "2", the full administrator level; alice and bob are added at AddUser's
    // default level.
    admin_ = AddUser("boss", "2");
  }

  // A request of qvorefer.exe in the user's session ("" for none).
  CgiResult Refer(const std::string& query, const std::string& user_id,
                  const char* agent = kFirefox) {
    std::map<std::string, std::string> env = {
        {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}, {"HTTP_USER_AGENT", agent}};
    if (!user_id.empty()) {
      // Sessions are kept per user in sessions_, so every request of one user shares a single
      // session instead of creating a new one.
      std::string& session = sessions_[user_id];
      if (session.empty()) session = install_->CreateSession(user_id);
      env["HTTP_COOKIE"] = "qvosessin=" + session;
    }
    return install_->Run("qvorefer.exe", env, "");
  }

  CgiResult ReferPath(const std::string& path, const std::string& user_id) {
    return Refer("fp=" + UrlEncode(path), user_id);
  }

  // The user's temporary directory, where the work areas lie.
  std::string TempDir(const std::string& user_id) const {
    return install_->home() + "/qvodata/user/" + user_id + "/tmp";
  }

  // Adds a file to set "key" of the user's work area "form" through the attachment store;
  // returns the path of its link.
  std::string AddWorkFile(const std::string& user_id, const char* shown_name, const char* type,
                          const std::string& content) {
    // The content passes through one file under the home directory, overwritten on each call,
    // because the store adds attachments from a path.
    const std::string upload = install_->home() + "/upload";
    qvotest::WriteFile(upload, content);
    // TestSettings points the library at the installation's data directory and sets the current
    // user, so the store works in that user's area.
    qvotest::TestSettings settings(install_->home() + "/qvodata/");
    settings.SetUser(user_id);
    QVOioObjAttach store;
    EXPECT_EQ(store.SetArea("form"), 0);
    // The result of Load is discarded: on a user's first call there is no set "key" yet, and Add
    // below is still expected to succeed.
    static_cast<void>(store.Load("key"));
    EXPECT_EQ(store.Add(upload.c_str(), shown_name, type, "key", 0, nullptr, false), 0);
    QVOAttachEntry entry;
    // LastNumber is the entry Add just made; its stored name, not the shown name, goes into the
    // link path.
    EXPECT_EQ(store.GetEntry(store.LastNumber(), &entry), 0);
    std::string path;
    EXPECT_EQ(QVOMakeWorkAreaReferPath("form", "key", entry.stored_name.CStr(), &path), 0);
    return path;
  }

  // True when the answer is the message screen of `status` and holds no byte of `content`.
  static testing::AssertionResult Refused(const CgiResult& result, int status,
                                          const std::string& content) {
    // Code reads the status from the answer; on a mismatch the header is printed to show what came
    // instead.
    if (Code(result) != std::to_string(status)) {
      return testing::AssertionFailure() << "code " << Code(result) << ", header:\n"
                                         << result.Header();
    }
    // An empty content skips the leak check, for cases where no file exists that could be sent.
    if (!content.empty() && Has(result.output, content)) {
      return testing::AssertionFailure() << "file sent";
    }
    return testing::AssertionSuccess();
  }

  std::string alice_;
  std::string bob_;
  std::string admin_;
};

using ReferWorkAreaTest = ReferFixture;

TEST_P(ReferWorkAreaTest, SendsTheUsersOwnFileWithTheStoredTypeAndName) {
  const std::string path = AddWorkFile(alice_, "photo.png", "image/png", kPngBytes);
  // The type and name of the link are not trusted.
  const CgiResult result =
      Refer("fp=" + UrlEncode(path) + "&mt=text%2Fhtml&lnm=" + UrlEncode("page.html"), alice_);
  EXPECT_EQ(result.exit_code, 0);
  // An empty status line means the default success answer was sent.
  EXPECT_EQ(result.StatusLine(), "");
  const std::string header = result.Header();
  EXPECT_TRUE(Has(header, "Content-Type: image/png\n")) << header;
  // 19 bytes here, the exact size of kPngBytes.
  EXPECT_TRUE(Has(header, "Content-Length: " + std::to_string(kPngBytes.size()) + "\n")) << header;
  EXPECT_TRUE(Has(header, "X-Content-Type-Options: nosniff\n")) << header;
  // Firefox gets the name as an encoded word; "photo.png" in Base64.
  EXPECT_TRUE(Has(header, "Content-Disposition: filename=\"=?UTF-8?B?cGhvdG8ucG5n?=\"\n"))
      << header;
  EXPECT_EQ(result.Body(), kPngBytes);
}

TEST_P(ReferWorkAreaTest, OffersEveryFileABrowserCouldRunAsAPageAsADownload) {
  struct Case {
    const char* type;
    const char* disposition;
  };
  // Types a browser could render as a page get the "attachment; " prefix and are downloaded;
  // image/jpeg gets no prefix and is shown in place.
  const Case cases[] = {
      {"text/html", "attachment; "},
      {"image/svg+xml", "attachment; "},
      {"application/xhtml+xml", "attachment; "},
      {"text/xml", "attachment; "},
      {"application/pdf", "attachment; "},
      {"image/jpeg", ""},
  };
  for (const Case& c : cases) {
    // The content differs for each type, so the body check also proves which of the files was
    // sent.
    const std::string content = std::string("<html><script>alert(1)</script>") + c.type;
    // Every file is named x.html; only the stored type decides the disposition, never the name.
    const CgiResult result = ReferPath(AddWorkFile(alice_, "x.html", c.type, content), alice_);
    const std::string header = result.Header();
    EXPECT_TRUE(Has(header, std::string("Content-Type: ") + c.type + "\n")) << header;
    EXPECT_TRUE(Has(header, std::string("Content-Disposition: ") + c.disposition + "filename="))
        << header;
    EXPECT_TRUE(Has(header, "X-Content-Type-Options: nosniff\n")) << header;
    EXPECT_EQ(result.Body(), content) << c.type;
  }
}

TEST_P(ReferWorkAreaTest, GivesAShiftJisNameToTheBrowserInUtf8) {
  // "資料.pdf" in Shift_JIS, as a form posts it.
  const std::string path =
      AddWorkFile(alice_, "\x8E\x91\x97\xBF.pdf", "application/pdf", "%PDF-1.4");
  // Safari gets the Shift_JIS name converted to UTF-8, sent as raw bytes inside the quotes rather
  // than as an encoded word.
  const CgiResult result = Refer("fp=" + UrlEncode(path), alice_, kSafari);
  EXPECT_TRUE(Has(result.Header(), "filename=\"\xE8\xB3\x87\xE6\x96\x99.pdf\"\n"))
      << result.Header();
}

TEST_P(ReferWorkAreaTest, WithoutALoginSendsTheBrowserToTheLoginProgram) {
  const std::string path = AddWorkFile(alice_, "photo.png", "image/png", kPngBytes);
  const CgiResult result = ReferPath(path, "");
  EXPECT_TRUE(Has(result.Header(), "Location: qvo.exe?")) << result.output;
  // The redirect must carry none of the file's bytes.
  EXPECT_FALSE(Has(result.output, kPngBytes));
}

TEST_P(ReferWorkAreaTest, AnotherUsersFileIsNotFoundInOnesOwnArea) {
  const std::string path = AddWorkFile(alice_, "photo.png", "image/png", kPngBytes);
  // Bob's request resolves the same relative path inside his own area, where no entry exists, so
  // the answer is not found rather than no right.
  EXPECT_TRUE(Refused(ReferPath(path, bob_), kReferErrNotFound, kPngBytes));
  // Bob's own set of the same key does not make Alice's file his either.
  AddWorkFile(bob_, "other.txt", "text/plain", "bob's");
  EXPECT_TRUE(Refused(ReferPath(path, bob_), kReferErrNotFound, kPngBytes));
}

TEST_P(ReferWorkAreaTest, RefusesPathsThatLeaveTheArea) {
  const std::string path = AddWorkFile(alice_, "photo.png", "image/png", kPngBytes);
  const std::string secret = install_->home() + "/qvodata/app";
  const std::string bob_file = AddWorkFile(bob_, "bob.png", "image/png", "bob's secret");
  struct Case {
    std::string query;
    int status;
  };
  const Case cases[] = {
      {"fp=" + UrlEncode("attform/key/../../../../app"), kQVOErrReferPath},
      {"fp=" + UrlEncode("../../" + bob_ + "/tmp/" + bob_file), kQVOErrReferPath},
      {"fp=" + UrlEncode(secret), kQVOErrReferPath},
      {"fp=" + UrlEncode(TempDir(alice_) + "/" + path), kQVOErrReferPath},
      {"fp=" + UrlEncode(path) + "%00.txt", kQVOErrReferPath},
      {"fp=" + UrlEncode(path + "/"), kQVOErrReferPath},
      {"fp=attform%5Ckey%5C" + path.substr(path.rfind('/') + 1), kQVOErrReferPath},
      {"mt=image%2Fpng", kQVOErrReferPath},
  };
  for (const Case& c : cases) {
    const CgiResult result = Refer(c.query, alice_);
    EXPECT_TRUE(Refused(result, c.status, kPngBytes)) << c.query;
    // dbdriver= marks the configuration file qvodata/app; it must not appear in any answer.
    EXPECT_FALSE(Has(result.output, "dbdriver=")) << c.query;
    EXPECT_FALSE(Has(result.output, "bob's secret")) << c.query;
  }
}

TEST_P(ReferWorkAreaTest, RefusesALinkInTheAreaThatPointsOutside) {
  const std::string secret = install_->home() + "/qvodata/app";
  // An entry of the set whose stored file became a link to the configuration.
  const std::string path = AddWorkFile(alice_, "notes.txt", "text/plain", "notes");
  const std::string file = TempDir(alice_) + "/" + path;
  // The entry still exists while its stored file becomes a link to the configuration, so only the
  // link check can refuse it.
  ASSERT_EQ(unlink(file.c_str()), 0) << file;
  ASSERT_EQ(symlink(secret.c_str(), file.c_str()), 0);
  EXPECT_TRUE(Refused(ReferPath(path, alice_), kReferErrLink, "dbdriver="));
  // The set's directory itself a link to another user's set.
  const std::string bob_path = AddWorkFile(bob_, "bob.png", "image/png", "bob's secret");
  const std::string area = TempDir(alice_) + "/attform";
  std::filesystem::remove_all(area + "/key");
  // Alice's set directory is replaced by a link into Bob's set, so Bob's stored file is reachable
  // under Alice's path; only the link check refuses it.
  ASSERT_EQ(symlink((TempDir(bob_) + "/attform/key").c_str(), (area + "/key").c_str()), 0);
  EXPECT_TRUE(Refused(ReferPath(bob_path, alice_), kReferErrLink, "bob's secret"));
}

TEST_P(ReferWorkAreaTest, AFileWithoutItsEntryIsNotSent) {
  const std::string path = AddWorkFile(alice_, "photo.png", "image/png", kPngBytes);
  // A file lies in the set's directory but no entry of the store names it; being on disk is not
  // enough to be sent.
  const std::string stray = TempDir(alice_) + "/attform/key/att0099.html";
  qvotest::WriteFile(stray, "<html>stray</html>");
  EXPECT_TRUE(Refused(ReferPath("attform/key/att0099.html", alice_), kReferErrNotFound, "stray"));
  // A set that was never made also answers not found.
  EXPECT_TRUE(Refused(ReferPath("attform/nokey/att0001.png", alice_), kReferErrNotFound, ""));
}

// Files saved with rows of a user table with an attachment column "files" and a text column.
class ReferSavedRowTest : public ReferFixture {
 protected:
  void SetUp() override {
    ReferFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::string> names;
    // names receives the generated column names in the order given, title first and the attachment
    // column second.
    table_ = AddTable(
        "docs",
        {{kCdColumnText, "20", "title", "1"}, {kCdColumnAttachmentText, "100", "files", "1"}},
        &names);
    ASSERT_EQ(names.size(), 2u);
    text_column_ = names[0];
    files_ = names[1];
    rows_ = AddRows(table_, {{{text_column_, "first"}}});
    ASSERT_EQ(rows_.size(), 1u);
    // Only Alice may read the table.
    Grant(table_, "", 0);
    // The empty assignee gives everyone kind 0 and Alice gets kind 1; Bob therefore falls under
    // kind 0 and cannot read.
    Grant(table_, alice_, 1);
    // More than one piece of the attachment table's reader.
    content_ = std::string(1536 * 1024, 'x');
    for (size_t i = 0; i < content_.size(); i += 4099) content_[i] = static_cast<char>(i % 256);
    // Attachments get ids 1 and 2; id 3 is never added and serves as the missing one.
    AddAttachment(1, "\x8E\x91\x97\xBF.bin", "application/octet-stream", content_);
    AddAttachment(2, "page.html", "text/html", "<html><script>alert(1)</script></html>");
  }

  void AddAttachment(int attach_id, const char* name, const char* type,
                     const std::string& content) {
    const std::string file = install_->home() + "/attachment";
    qvotest::WriteFile(file, content);
    // Write runs the insert on a write connection and commits it before the program is run.
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamicAtt attachments(kPrefix, connection->Dialect(), table_.c_str(), files_.c_str());
      return attachments.AddAttachment(connection, rows_[0].c_str(), file.c_str(), name, type,
                                       attach_id, nullptr);
    });
  }

  // Builds the link path of attachment attach_id of the single row; passing column instead points
  // the link at another column.
  std::string Saved(int attach_id, const std::string& column = "") const {
    std::string path;
    EXPECT_EQ(QVOMakeSavedReferPath(table_.c_str(), rows_[0].c_str(),
                                    (column.empty() ? files_ : column).c_str(), attach_id, &path),
              0);
    return path;
  }

  std::string table_;
  std::string text_column_;
  std::string files_;
  std::vector<std::string> rows_;
  std::string content_;
};

TEST_P(ReferSavedRowTest, SendsTheSavedBytesToAUserWhoMayReadTheTable) {
  // Alice reads through her grant; admin_ reads as a full administrator without any grant.
  for (const std::string& user : {alice_, admin_}) {
    const CgiResult result = Refer("fp=" + UrlEncode(Saved(1)), user, kSafari);
    const std::string header = result.Header();
    EXPECT_TRUE(Has(header, "Content-Type: application/octet-stream\n")) << header;
    EXPECT_TRUE(Has(header, "Content-Length: " + std::to_string(content_.size()) + "\n")) << header;
    EXPECT_TRUE(Has(header,
                    "Content-Disposition: attachment; filename=\"\xE8\xB3\x87\xE6\x96\x99"
                    ".bin\"\n"))
        << header;
    EXPECT_TRUE(Has(header, "X-Content-Type-Options: nosniff\n")) << header;
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints only the size and not 1.5 MiB of
    // body.
    EXPECT_TRUE(result.Body() == content_) << "body of " << result.Body().size() << " bytes";
  }
}

TEST_P(ReferSavedRowTest, AStoredHtmlTypeIsADownload) {
  const CgiResult result = ReferPath(Saved(2), alice_);
  EXPECT_TRUE(Has(result.Header(), "Content-Type: text/html\n")) << result.Header();
  EXPECT_TRUE(Has(result.Header(), "Content-Disposition: attachment; filename="))
      << result.Header();
  EXPECT_EQ(result.Body(), "<html><script>alert(1)</script></html>");
}

TEST_P(ReferSavedRowTest, RefusesWithoutTheReadRightOrTheAttachment) {
  // Bob has only kind 0, so the answer is no right, and not even the first 64 bytes of the file
  // may appear.
  EXPECT_TRUE(Refused(ReferPath(Saved(1), bob_), kReferErrNoRight, content_.substr(0, 64)));
  EXPECT_TRUE(Refused(ReferPath(Saved(3), alice_), kReferErrNotFound, ""));
  // Both the text column and a column id the table lacks are refused as wrong columns, before any
  // file is looked up.
  EXPECT_TRUE(Refused(ReferPath(Saved(1, text_column_), alice_), kReferErrColumn, ""));
  EXPECT_TRUE(Refused(ReferPath(Saved(1, "COL000000999"), alice_), kReferErrColumn, ""));
  // A stopped table gives its files to nobody, administrators included.
  Write([&](CdDBConnection* connection) {
    CdSysDBTable tables(kPrefix, connection->Dialect());
    // Status "0" stops the table; the other arguments are null.
    return tables.Modify(connection, table_.c_str(), "0", nullptr, nullptr, nullptr, nullptr);
  });
  // Once the table is stopped, even the full administrator is refused, with kReferErrColumn.
  EXPECT_TRUE(Refused(ReferPath(Saved(1), admin_), kReferErrColumn, content_.substr(0, 64)));
}

// Work-area files live in the user's directory, so one backend is enough; saved attachments are
// stored through the database and run on both backends.
INSTANTIATE_TEST_SUITE_P(Backends, ReferWorkAreaTest, testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Backends, ReferSavedRowTest, testing::Values("sqlite", "postgresql"));

}  // namespace
