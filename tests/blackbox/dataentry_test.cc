// The entry of a row (cdbdataentry) and its copy (cdbdatacpyentry) as a browser drives them,
// on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DataListFixture.h"
#include "cddb/CdSysDBDynamicAtt.h"

namespace qvotest {
namespace {

// Every value of the entry on a line of its own, and the form's rows between marks.
constexpr const char* kEntryTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nname=[$tblname$]\nrow=[$sv_cdbid$]\nback=[$sv_bpg$]\n"
    "existing=[$ifmod_s$yes$ifmod_e$]\nrights=[$disabled_a$|$disabled_d$|$disabled_c$]\n"
    "user=[$updateusername$]\nmust=[$guidance_must_s$yes$guidance_must_e$]\n"
    "updated=[$UPDATE_DATE$]\n"
    "[form]\n<!--input_s-->\n<!--input_e-->\n[/form]\n[tail]\n</body></html>\n";

constexpr int kAll = 31;  // see, add, modify, delete, export
constexpr int kRead = 1;  // see only
// Index in names_ of the column that Post splits into three date fields. It must stay the position
// of "due" in the column list of SetUp, or dates would be posted as one plain field.
constexpr int kDueColumn = 2;

// A text of a fixed-width column without the blanks that fill it.
std::string Trimmed(const std::string& text) {
  // find_last_not_of gives npos for an empty or all-blank text, and npos + 1 wraps to 0, so such a
  // text trims to empty. For "taro  " the last non-blank is at 3, and substr(0, 4) gives "taro".
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each test gets the table "orders" with six columns, a user with full rights on it, and the entry
// page template. Every test runs once per backend name given at the end of the file.
class DataEntryTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    // A skip from the base SetUp ends setup here, before the template is written or any user or
    // table is added.
    if (IsSkipped()) return;
    // Entry pages are rendered from kEntryTemplate, so tests can read each value between its
    // bracket marks.
    WriteFile(install_->home() + "/qvopage/qvocdbdataentry.html", kEntryTemplate);
    user_ = AddUser("taro");
    // names_ receives the column names in list order, so index 0 is name, 1 amount, 2 due, 3 code,
    // 4 files and 5 pin for Post, Values and every test.
    table_ = AddTable("orders",
                      {{3, "10", "name", "1", "1"},
                       {5, "6", "amount", "1"},
                       {6, "8", "due", "1"},
                       {3, "8", "code", "1", "0", "1"},
                       {17, "4", "files", "1", "0", "0", "THUMBNAIL=1\t"},
                       {20, "8", "pin", "1"}},
                      &names_);
    // With full rights every action of user_ passes the rights check, so refusals by rights come
    // from the second user that RightsAreCheckedForEveryAction grants kRead.
    Grant(table_, user_, kAll);
  }

  // The entry page of a request that must answer with it.
  std::string Entry(const std::string& query, const std::string& user_id) {
    // Entry adds ds_tid itself, so the given query must not repeat it.
    const CgiResult result = Get("pg=cdbdataentry&ds_tid=" + table_ + "&" + query, user_id);
    // Only a rendered entry page carries the [tail] mark. On anything else the failure message
    // shows the result code and the msg field of the body, which tells which error came back.
    EXPECT_TRUE(Has(result.Body(), "[tail]\n"))
        << query << ": " << Code(result) << " " << Between(result.Body(), "msg=[", "]\n");
    return result.Body();
  }

  // A posted form of the entry: the row key, the fields by column index, the button.
  CgiResult Post(const std::string& row_id, const std::map<int, std::string>& fields,
                 const std::string& button, const std::string& user_id,
                 const std::string& page = "cdbdataentry") {
    // sv_bpg is fixed to cdbdatalist, so a successful save redirects to the list. The button
    // (s_ok, s_del, s_copy or a files button) is sent with the value 1.
    std::string query = "pg=" + page + "&ds_tid=" + table_ +
                        "&sv_bpg=cdbdatalist&sv_cdbid=" + row_id + "&" + button + "=1";
    // A form sends every field; those not given are left empty.
    std::map<int, std::string> form;
    // Every column index first gets an empty value. A form posted with {{0, "x"}} therefore still
    // sends the other five columns empty.
    for (size_t index = 0; index < names_.size(); ++index) form[static_cast<int>(index)] = "";
    // Given values override the empty defaults. Keys of fields must be valid indices into names_.
    for (const auto& [index, value] : fields) form[index] = value;
    for (const auto& [index, value] : form) {
      const std::string field = "sv_" + names_[index];
      if (index != kDueColumn) {
        query += "&" + field + "=" + UrlEncode(value);
        continue;
      }
      // A date is posted as its year, month and day fields.
      const size_t starts[] = {0, 4, 6, 8};
      // For "20240229" the parts are "2024" (from 0, length 4), "02" (from 4, length 2) and "29"
      // (from 6, length 2). std::min keeps the start within a short or empty value, so an empty
      // date posts three empty parts instead of substr throwing.
      for (int part = 1; part <= 3; ++part) {
        query += "&" + field + "." + std::to_string(part) + "=" +
                 UrlEncode(value.substr(std::min(value.size(), starts[part - 1]),
                                        starts[part] - starts[part - 1]));
      }
    }
    // The fields travel in the query string of a Get, not in a request body.
    return Get(query, user_id);
  }

  // The value of a column of every row, by row id.
  std::map<std::string, std::string> Values(int index) { return Column(table_, names_[index]); }

  // Exposes gtest's skip flag under the fixture so SetUp can check it after the base SetUp.
  bool IsSkipped() const { return testing::Test::IsSkipped(); }

  // Id of the user "taro", who holds full rights on table_.
  std::string user_;
  // Id of the "orders" table, sent as ds_tid on every entry request.
  std::string table_;
  std::vector<std::string> names_;
};

TEST_P(DataEntryTest, NewRowIsInsertedStampedAndTheListComesBack) {
  // init=1 without sv_cdbid opens a blank form. The ifmod block is rendered commented out for a
  // new row, and the must guidance is shown.
  const std::string form = Entry("init=1&sv_bpg=cdbdatalist", user_);
  EXPECT_TRUE(Has(form, "existing=[<!--yes-->]")) << form;
  EXPECT_TRUE(Has(form, "must=[yes]"));
  EXPECT_TRUE(Has(form, "name=\"sv_" + names_[0] + "\"")) << form;
  // Neither the row's id nor the dates are fields of the form.
  EXPECT_FALSE(Has(form, "name=\"sv_ID\""));

  // An empty row key makes s_ok insert. The due value is a valid leap day, and the pin gets
  // exactly 8 characters.
  const CgiResult saved =
      Post("", {{0, "Acme"}, {1, "1200"}, {2, "20240229"}, {5, "12345678"}}, "s_ok", user_);
  // After a save the response redirects to the page named by sv_bpg, with the table passed as
  // sv_c_tid.
  EXPECT_TRUE(Has(saved.Header(), "Location: qvocdb.exe?pg=cdbdatalist&sv_c_tid=" + table_))
      << saved.output;
  const auto names = Values(0);
  ASSERT_EQ(names.size(), 1u);
  // With one row in the table, its id is the only key of the column map.
  const std::string id = names.begin()->first;
  EXPECT_EQ(names.begin()->second, "Acme");
  EXPECT_EQ(Values(2)[id], "20240229");
  // The stamp columns take the saving user's id and name. The name column is fixed-width, so
  // Trimmed removes its padding before the comparison.
  EXPECT_EQ(Column(table_, "UPDATE_USER_ID")[id], user_);
  EXPECT_EQ(Trimmed(Column(table_, "UPDATE_USER_NM")[id]), "taro");
  // In the values from Column, "(null)" stands for no value, so this checks that the insert set a
  // registration date.
  EXPECT_NE(Column(table_, "REGIST_DATE")[id], "(null)");
  // A password is kept as its hash, which is longer than the column's 8 typed bytes.
  const std::string hash = Values(5)[id];
  EXPECT_GT(hash.size(), 8u);
  EXPECT_EQ(hash.find("12345678"), std::string::npos);
  // The form of the row shows the mask, never the hash.
  const std::string form_of_row = Entry("init=1&sv_cdbid=" + id, user_);
  EXPECT_TRUE(Has(form_of_row, "value=\"***************\"")) << form_of_row;
  EXPECT_FALSE(Has(form_of_row, hash));
}

TEST_P(DataEntryTest, ExistingRowIsShownChangedAndDeleted) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}}});
  const std::string form = Entry("init=1&sv_bpg=cdbdatalist&sv_cdbid=" + ids[0], user_);
  EXPECT_TRUE(Has(form, "existing=[yes]")) << form;
  EXPECT_TRUE(Has(form, "row=[" + ids[0] + "]"));
  EXPECT_TRUE(Has(form, "value=\"Acme\""));
  // A row never changed has no update time to show.
  EXPECT_TRUE(Has(form, "updated=[]\n")) << form;

  // Only name and amount are given; the other columns go as empty fields. The amount is compared
  // by its first character only, so however the backend formats the number after it does not
  // matter.
  const CgiResult saved = Post(ids[0], {{0, "Acme Ltd"}, {1, "7"}}, "s_ok", user_);
  EXPECT_TRUE(ReloadsTheList(saved)) << saved.output;
  EXPECT_EQ(Values(0)[ids[0]], "Acme Ltd");
  EXPECT_EQ(Values(1)[ids[0]].substr(0, 1), "7");
  EXPECT_NE(Column(table_, "UPDATE_DATE")[ids[0]], "(null)");

  // All fields go empty; the row key alone selects the row that is deleted.
  const CgiResult deleted = Post(ids[0], {}, "s_del", user_);
  EXPECT_TRUE(ReloadsTheList(deleted)) << deleted.output;
  EXPECT_TRUE(Values(0).empty());
}

TEST_P(DataEntryTest, RefusedValuesNameTheColumnAndSaveNothing) {
  // The existing row holds "A-1" in the unique code column, which the duplicate case collides
  // with.
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}, {names_[3], "A-1"}}});
  struct Case {
    const char* label;
    std::map<int, std::string> fields;
    const char* code;
    const char* column;
  };
  // Every case but the first sets name to "B", so only the column under test is at fault. The
  // refused page names that column in brackets in its add field.
  const Case cases[] = {
      {"a must column left empty", {{0, ""}}, "-1702", "name"},
      // Five two-byte characters are ten bytes: one more is too long for a length of 10.
      {"too long in Shift_JIS bytes",
       {{0, "\x88\xa4\x88\xa4\x88\xa4\x88\xa4\x88\xa4x"}},
       "-1704",
       "name"},
      {"text in a number column", {{0, "B"}, {1, "12a"}}, "-1705", "amount"},
      {"no such date", {{0, "B"}, {2, "20240230"}}, "-1703", "due"},
      {"a duplicate of a unique column", {{0, "B"}, {3, "A-1"}}, "-20019", "code"},
  };
  // Each case posts a new row. The count staying at one shows that a refusal saved nothing.
  for (const Case& c : cases) {
    const CgiResult refused = Post("", c.fields, "s_ok", user_);
    EXPECT_EQ(Code(refused), c.code) << c.label << ": " << refused.output;
    EXPECT_EQ(Between(refused.Body(), "add=[", "]\n"), std::string("[") + c.column + "]")
        << c.label;
    EXPECT_EQ(Values(0).size(), 1u) << c.label;
  }
  // A change of the row itself may keep its own unique value.
  const CgiResult kept = Post(ids[0], {{0, "Acme"}, {3, "A-1"}}, "s_ok", user_);
  EXPECT_TRUE(ReloadsTheList(kept)) << kept.output;
}

TEST_P(DataEntryTest, AMustFilesColumnCountsTheFilesOfItsSetNotThePostedCount) {
  std::vector<std::string> names;
  const std::string table =
      AddTable("receipts", {{3, "10", "title", "1"}, {17, "4", "scan", "1", "1"}}, &names);
  Grant(table, user_, kAll);
  // The form claims 3 files for scan while its set holds none. It is still refused as a missing
  // must value, so the posted count is not trusted.
  const CgiResult refused =
      Get("pg=cdbdataentry&ds_tid=" + table + "&sv_bpg=cdbdatalist&sv_cdbid=&sv_" + names[0] +
              "=a&sv_" + names[1] + "=3&s_ok=1",
          user_);
  EXPECT_EQ(Code(refused), "-1702") << refused.output;
  EXPECT_EQ(Between(refused.Body(), "add=[", "]\n"), "[scan]");
  EXPECT_TRUE(Column(table, names[0]).empty());
}

TEST_P(DataEntryTest, RowKeysThatAreNoRowsOfTheTable) {
  const std::string other = AddTable("other", {{3, "10", "x", "1"}}, nullptr);
  Grant(other, user_, kAll);
  // The other table's row gives a key that exists, but not in table_.
  const std::vector<std::string> foreign = AddRows(other, {{}});
  struct Case {
    std::string key;
    const char* code;
  };
  // A key of another table's row, a 13-digit key and a key with a quote each get their own refusal
  // code when the form is opened.
  const Case cases[] = {{foreign[0], "-20031"}, {"1234567890123", "-1108"}, {"12'4", "-1109"}};
  for (const Case& c : cases) {
    const CgiResult result =
        Get("pg=cdbdataentry&init=1&ds_tid=" + table_ + "&sv_cdbid=" + UrlEncode(c.key), user_);
    EXPECT_EQ(Code(result), c.code) << c.key;
    // The key is encoded because Post inserts it raw into the query.
    const CgiResult saved = Post(UrlEncode(c.key), {{0, "x"}}, "s_ok", user_);
    // A row of another table is, for this one, a row someone else deleted.
    EXPECT_EQ(Code(saved), c.key == foreign[0] ? "-1110" : c.code) << c.key;
  }
  // Nothing was inserted into table_, and the other table's row was neither changed nor deleted.
  EXPECT_TRUE(Values(0).empty());
  EXPECT_EQ(Column(other, "ID").size(), 1u);
}

TEST_P(DataEntryTest, RightsAreCheckedForEveryAction) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}}});
  const std::string reader = AddUser("hanako");
  Grant(table_, reader, kRead);
  // The reader may open an existing row, but all three disabled markers are set on its buttons.
  const std::string form = Entry("init=1&sv_cdbid=" + ids[0], reader);
  EXPECT_TRUE(Has(form, "rights=[disabled=true|disabled=true|disabled=true]")) << form;
  // Even a blank form is refused to the reader.
  EXPECT_EQ(Code(Get("pg=cdbdataentry&init=1&ds_tid=" + table_, reader)), "-20025");
  // Rights are checked again on each button. A reader posting directly still cannot save, delete
  // or copy.
  for (const char* button : {"s_ok", "s_del", "s_copy"}) {
    EXPECT_EQ(Code(Post(ids[0], {{0, "changed"}}, button, reader)), "-20025") << button;
  }
  EXPECT_EQ(Code(Post("", {{0, "new"}}, "s_ok", reader)), "-20025");
  // The table still holds only the original row, unchanged.
  EXPECT_EQ(Values(0), (std::map<std::string, std::string>{{ids[0], "Acme"}}));
}

TEST_P(DataEntryTest, DeleteOfANewRowTouchesNothing) {
  AddRows(table_, {{{names_[0], "Acme"}}});
  // An empty row key with s_del gets its own code, and the existing row stays.
  EXPECT_EQ(Code(Post("", {}, "s_del", user_)), "-20013");
  EXPECT_EQ(Values(0).size(), 1u);
}

TEST_P(DataEntryTest, PreviousAndNextFollowTheListsSortAndCondition) {
  const std::vector<std::string> ids = AddRows(
      table_, {{{names_[0], "b"}}, {{names_[0], "d"}}, {{names_[0], "a"}}, {{names_[0], "c"}}});
  // The list sorted by name, descending: d c b a.
  Page("pg=cdbdatalist&init=1&sv_c_tid=" + table_ + "&sv_fldsort=" + names_[0] + "&sv_order=-1",
       user_);
  // The entry takes its previous and next rows from the list opened just before, so that Page call
  // must come first.
  struct Case {
    std::string from;
    const char* direction;
    std::string to;
  };
  // ids follow the insert order b, d, a, c, so ids[1] is d and ids[2] is a. At either end the move
  // stays on the same row.
  const Case cases[] = {
      {ids[1], "prev", ids[1]},  // d is first
      {ids[1], "next", ids[3]},  // d -> c
      {ids[3], "next", ids[0]},  // c -> b
      {ids[0], "prev", ids[3]},  // b -> c
      {ids[2], "next", ids[2]},  // a is last
  };
  for (const Case& c : cases) {
    const std::string page = Entry(
        "sv_bpg=cdbdatalist&dispmd=" + std::string(c.direction) + "&sv_cdbid=" + c.from, user_);
    EXPECT_TRUE(Has(page, "row=[" + c.to + "]")) << c.from << " " << c.direction;
  }
}

TEST_P(DataEntryTest, CopyMakesANewRowWithCopiesOfTheFiles) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}, {names_[4], "1"}}});
  const std::string file = install_->home() + "/source.txt";
  WriteFile(file, "hello");
  // The attachment is stored directly as number 1 of the row's files column through
  // CdSysDBDynamicAtt, without going through the page.
  Write([&](CdDBConnection* connection) {
    CdSysDBDynamicAtt files(kPrefix, connection->Dialect(), table_.c_str(), names_[4].c_str());
    return files.AddAttachment(connection, ids[0].c_str(), file.c_str(), "note.txt", "text/plain",
                               1, nullptr);
  });
  // s_copy copies nothing yet: it redirects to the copy page, which the test then opens as a
  // browser would.
  const CgiResult copied = Post(ids[0], {}, "s_copy", user_);
  ASSERT_TRUE(Has(copied.Header(), "Location: qvocdb.exe?pg=cdbdatacpyentry&init=1"))
      << copied.output;
  const CgiResult shown = Get(
      "pg=cdbdatacpyentry&init=1&ds_tid=" + table_ + "&sv_cdbid=" + ids[0] + "&sv_bpg=cdbdatalist",
      user_);
  const std::string form = shown.Body();
  // The copy is a new row with the source's values and files.
  EXPECT_TRUE(Has(form, "row=[]")) << form;
  EXPECT_TRUE(Has(form, "existing=[<!--yes-->]"));
  EXPECT_TRUE(Has(form, "value=\"Acme\""));
  EXPECT_TRUE(Has(form, "note.txt")) << form;
  // The copy page stages the source's files in a work area under the user's tmp directory, named
  // after the page.
  const std::string area = install_->home() + "/qvodata/user/" + user_ + "/tmp/attcdbdatacpyentry";
  EXPECT_TRUE(std::filesystem::exists(area));

  // The copy is saved through the copy page with an empty row key, so it becomes a new row.
  const CgiResult saved = Post("", {{0, "Acme copy"}, {4, "1"}}, "s_ok", user_, "cdbdatacpyentry");
  EXPECT_TRUE(ReloadsTheList(saved)) << saved.output;
  const auto names = Values(0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.at(ids[0]), "Acme");
  std::string copy_id;
  // With two rows, the id that is not the source's belongs to the copy.
  for (const auto& [id, name] : names) {
    if (id != ids[0]) copy_id = id;
  }
  EXPECT_EQ(names.at(copy_id), "Acme copy");
  // The form has ended: its work area with the copied file is gone.
  EXPECT_FALSE(std::filesystem::exists(area));
  Write([&](CdDBConnection* connection) {
    CdSysDBDynamicAtt files(kPrefix, connection->Dialect(), table_.c_str(), names_[4].c_str());
    std::string name;
    std::string type;
    int64_t size = 0;
    // The copy's attachment 1 must carry the source's name and its 5 bytes, "hello".
    int rc = files.GetAttachmentInfo(connection, copy_id.c_str(), 1, &name, &type, &size);
    EXPECT_EQ(name, "note.txt");
    EXPECT_EQ(size, 5);
    // The source's attachment is read only if the copy's read succeeded. The lambda returns the
    // first nonzero rc.
    if (rc == 0) rc = files.GetAttachmentInfo(connection, ids[0].c_str(), 1, &name, &type, &size);
    return rc;
  });
}

TEST_P(DataEntryTest, DownloadSendsTheFileOfTheForm) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}, {names_[4], "1"}}});
  const std::string file = install_->home() + "/page.html";
  // The file is HTML with a script, so the download must not be served for display.
  WriteFile(file, "<script>x</script>");
  Write([&](CdDBConnection* connection) {
    CdSysDBDynamicAtt files(kPrefix, connection->Dialect(), table_.c_str(), names_[4].c_str());
    return files.AddAttachment(connection, ids[0].c_str(), file.c_str(), "page.html", "text/html",
                               1, nullptr);
  });
  // Opening the form loads the row into the page first. The download then names the column and the
  // attachment number.
  Entry("init=1&sv_cdbid=" + ids[0], user_);
  const CgiResult sent = Get("pg=cdbdataentry&ds_tid=" + table_ + "&sv_cdbid=" + ids[0] +
                                 "&colnm=" + names_[4] + "&attno=1&s_download=1",
                             user_);
  EXPECT_EQ(sent.Body(), "<script>x</script>") << sent.output;
  // A page a browser would run is only offered as a file.
  EXPECT_TRUE(Has(sent.Header(), "Content-Disposition: attachment")) << sent.Header();
  EXPECT_FALSE(Has(sent.Header(), "Location:"));
  // The row has no attachment 2.
  const CgiResult missing = Get("pg=cdbdataentry&ds_tid=" + table_ + "&sv_cdbid=" + ids[0] +
                                    "&colnm=" + names_[4] + "&attno=2&s_download=1",
                                user_);
  EXPECT_EQ(Code(missing), "-20031");
}

TEST_P(DataEntryTest, PicturesShowAsThumbnailsInTheListAndTheForm) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}, {names_[4], "2"}}});
  const std::string picture = install_->home() + "/logo.png";
  // Both attachments reuse this short content under different names and types.
  WriteFile(picture, std::string("\x89PNG\r\n\x1a\n", 8));
  Write([&](CdDBConnection* connection) {
    CdSysDBDynamicAtt files(kPrefix, connection->Dialect(), table_.c_str(), names_[4].c_str());
    int rc = files.AddAttachment(connection, ids[0].c_str(), picture.c_str(), "logo.png",
                                 "image/png", 1, nullptr);
    if (rc == 0) {
      rc = files.AddAttachment(connection, ids[0].c_str(), picture.c_str(), "plan.svg",
                               "image/svg+xml", 2, nullptr);
    }
    return rc;
  });
  // Stored files are referred to by table, row and column joined with encoded slashes, followed by
  // the attachment number.
  const std::string saved = "qvorefer.exe?fp=" + table_ + "%2F" + ids[0] + "%2F" + names_[4];
  const std::string list = Page("pg=cdbdatalist&init=1&sv_c_tid=" + table_, user_);
  // In the list the PNG is an IMG of the stored file with its type; &#38; is the escaped ampersand
  // between parameters.
  EXPECT_TRUE(Has(list, "<IMG src=\"" + saved + "%2F1&#38;mt=image%2Fpng")) << list;
  // A picture that may carry scripts is only a link with the "no preview" icon.
  EXPECT_TRUE(Has(list, saved + "%2F2&#38;mt=image%2Fsvg%2Bxml&#38;lnm=plan.svg\" "
                                "target=\"image\"><IMG src=\"/qvoimg/common/ic_nodef.gif\""))
      << list;

  // The form shows pictures from its work area under sv_ plus the column name, as a numbered file
  // that keeps its extension.
  const std::string form = Entry("init=1&sv_cdbid=" + ids[0], user_);
  EXPECT_TRUE(
      Has(form, "<IMG src=\"qvorefer.exe?fp=attcdbdataentry%2Fsv_" + names_[4] + "%2Fatt0001.png"))
      << form;
  EXPECT_TRUE(Has(form, ">plan.svg</A>"));
}

TEST_P(DataEntryTest, TheFilesButtonOpensTheAttachmentSelectionOfThePage) {
  Entry("init=1", user_);
  // A button named s_sv_ plus the files column redirects to the attachment selection of that
  // column.
  const CgiResult opened = Post("", {{0, "typed"}}, "s_sv_" + names_[4], user_);
  const std::string target =
      "qvocdb.exe?pg=cdbdataentryattsel&sv_attcolnm=sv_" + names_[4] + "&init=1";
  ASSERT_TRUE(Has(opened.Header(), "Location: " + target)) << opened.output;
  // The selection sends the browser back with the page name alone: the form comes again with
  // its table and what was typed before.
  const std::string back = Get("pg=cdbdataentry", user_).Body();
  EXPECT_TRUE(Has(back, "table=[" + table_ + "]")) << back;
  EXPECT_TRUE(Has(back, "value=\"typed\""));
}

TEST_P(DataEntryTest, TwoSavesOfOneRowAtOnceBothEndCleanly) {
  const std::vector<std::string> ids = AddRows(table_, {{{names_[0], "Acme"}}});
  // Both users open the row before the saves, so each holds a form of it.
  Entry("init=1&sv_cdbid=" + ids[0], user_);
  const std::string other = AddUser("jiro");
  Grant(table_, other, kAll);
  Get("pg=cdbdataentry&init=1&ds_tid=" + table_ + "&sv_cdbid=" + ids[0], other);
  CgiResult first;
  CgiResult second;
  // The two saves run on parallel threads, and each writes a name and an amount that belong
  // together.
  std::thread one([&] { first = Post(ids[0], {{0, "first"}, {1, "1"}}, "s_ok", user_); });
  std::thread two([&] { second = Post(ids[0], {{0, "second"}, {1, "2"}}, "s_ok", other); });
  one.join();
  two.join();
  // Neither save fails; both come back to the list.
  EXPECT_TRUE(ReloadsTheList(first)) << first.output;
  EXPECT_TRUE(ReloadsTheList(second)) << second.output;
  // One of the two wins whole: its name with its own amount.
  const std::string name = Values(0)[ids[0]];
  const std::string amount = Values(1)[ids[0]].substr(0, 1);
  EXPECT_TRUE((name == "first" && amount == "1") || (name == "second" && amount == "2"))
      << name << " " << amount;
}

// Every TEST_P runs once for "sqlite" and once for "postgresql".
INSTANTIATE_TEST_SUITE_P(Backends, DataEntryTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
