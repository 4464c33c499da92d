// The import (cdbimp): an uploaded file of new and changed rows into a user table, the check of
// a whole file, the rights of each line and the file's limits, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CodeColumns.h"
#include "DataListFixture.h"
#include "cddb/CdSysDBSaveTableDef.h"
#include "cddb/CdSysDBSortIndex.h"
#include "cddb/CdSysDBTableDef.h"

namespace qvotest {
namespace {

constexpr const char* kImportTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nname=[$tblname$]\ncheck=[$ifcheck_s$count=[$impcount$]\n"
    "[list]\n$implist$[/list]$ifcheck_e$]\n"
    "<!--id_s-->\nopt=[$opt_nm$]\n<!--id_e-->\n<!--selid_s-->\nsel=[$opt_nm$]\n<!--selid_e-->\n"
    "[tail]\n</body></html>\n";
constexpr char kBoundary[] = "----qvoImportBoundary";
constexpr int kUploadLimit = 32768;
constexpr int kAll = 31;
// The catalogue's "行目" and "列目" in Shift_JIS: where an import stopped.
constexpr const char* kLine = "\x8d\x73\x96\xda";
constexpr const char* kColumn = "\x97\xf1\x96\xda";
constexpr int kReadAndAdd = 3;     // see, add
constexpr int kReadAndModify = 5;  // see, modify

class ImportTest : public DataListFixture {
 protected:
  void SetUp() override {
    DataListFixture::SetUp();
    if (IsSkipped()) return;
    WriteFile(install_->home() + "/qvopage/qvocdbimp.html", kImportTemplate);
    std::ofstream(install_->home() + "/qvodata/app", std::ios::app)
        << "uploadmaxsize=" << kUploadLimit << "\n";
    user_ = AddUser("taro");
    owner_ = AddUser("hanako");
    table_ = AddTable("items",
                      {{kCdColumnText, "40", "name", "1", "1"},
                       {kCdColumnNumber, "9", "price", "1", "0", "1"},
                       {kCdColumnUser, "12", "owner", "0"}},
                      &names_);
    Grant(table_, user_, kAll);
    rows_ = AddRows(table_, {{{names_[0], "apple"}, {names_[1], "100"}}});
    Choose(user_, {"-1", Id(0), Id(1), Id(2)});
  }

  std::string Id(int column) const { return std::to_string(std::stol(names_[column].substr(3))); }

  // Starts the selection afresh with the columns (COLUMN_IDs), in order.
  void Choose(const std::string& user, const std::vector<std::string>& columns) {
    Get("pg=cdbimp&init=1&sv_bpg=cdbdatalist&ds_tid=" + table_, user);
    std::string add = "pg=cdbimp&ds_tid=" + table_ + "&s_seladd=1";
    for (const std::string& column : columns) add += "&colid=" + column;
    Get(add, user);
  }

  // The import page's form posted as multipart/form-data with the file and the button.
  CgiResult Post(const std::string& bytes, const char* button = "s_ok",
                 const std::string& user = "", const std::string& file_name = "items.csv") {
    const std::string& who = user.empty() ? user_ : user;
    Get("pg=cdbimp&ds_tid=" + table_, who);
    std::string body;
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"pg", "cdbimp"}, {"ds_tid", table_}, {button, "1"}}) {
      body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    body += std::string("--") + kBoundary +
            "\r\nContent-Disposition: form-data; name=\"attach\"; filename=\"" + file_name +
            "\"\r\nContent-Type: text/csv\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
    return install_->Run(
        "qvocdb.exe",
        {{"REQUEST_METHOD", "POST"},
         {"CONTENT_TYPE", std::string("multipart/form-data; boundary=") + kBoundary},
         {"CONTENT_LENGTH", std::to_string(body.size())},
         {"HTTP_COOKIE", "qvosessin=" + sessions_[who]}},
        body);
  }

  // The rows of the table as "name:price:owner", sorted.
  std::vector<std::string> Rows() {
    const auto names = Column(table_, names_[0]);
    const auto prices = Column(table_, names_[1]);
    const auto owners = Column(table_, names_[2]);
    std::vector<std::string> rows;
    for (const auto& [id, name] : names) {
      std::string price = prices.at(id);
      // A decimal column reads back as its number.
      if (price.find('.') != std::string::npos) price.erase(price.find('.'));
      rows.push_back(name + ":" + price + ":" + owners.at(id));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The place of a fault in the catalogue's words: "3行目 4列目", or "3行目" without a column.
  static std::string At(int line, int column) {
    std::string place = std::to_string(line) + kLine;
    if (column > 0) place += " " + std::to_string(column) + kColumn;
    return place;
  }

  // The faults a check listed, one line each (the page writes its tags in capitals).
  static std::vector<std::string> Listed(const CgiResult& result) {
    std::vector<std::string> lines;
    const std::string list = Between(result.Body(), "[list]\n", "[/list]");
    for (size_t at = list.find("<LI>"); at != std::string::npos; at = list.find("<LI>", at + 1)) {
      lines.push_back(Between(list.substr(at), "<LI>", "</LI>"));
    }
    return lines;
  }

  std::string user_;
  std::string owner_;
  std::string table_;
  std::vector<std::string> names_;
  std::vector<std::string> rows_;
};

TEST_P(ImportTest, AddsNewRowsAndChangesNamedOnes) {
  const std::string file = "id,name,price,owner\r\n" +  // the export's header line
                           rows_[0] + ",apple pie,150,hanako\r\n" +
                           "0,banana,80,\r\n"
                           ",'=cherry,90,taro\r\n";
  const CgiResult result = Post(file);
  EXPECT_TRUE(Has(result.Header(), "Location: qvocdb.exe?pg=cdbdatalist&sv_c_tid=" + table_))
      << Code(result) << " " << Between(result.Body(), "add=[", "]");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"=cherry:90:" + user_, "apple pie:150:" + owner_,
                                              "banana:80:"}));
  // The changed row keeps its id; the user round trip stores the id of the user's name.
  EXPECT_EQ(Column(table_, names_[0]).at(rows_[0]), "apple pie");
}

TEST_P(ImportTest, AFaultOnLineThreeKeepsTheLinesBefore) {
  struct Case {
    const char* label;
    std::string line3;
    std::string code;
    std::string place;
  };
  const std::string other_table = AddTable("others", {{kCdColumnText, "10", "x", "0"}}, nullptr);
  // Row ids are allocated per table: the other table's row gets one this table never has.
  const std::string other_row = "zzzzzzzzzzzz";
  Write([&](CdDBConnection* connection) {
    CdSysDBDynamic data(kPrefix, connection->Dialect(), nullptr, other_table.c_str());
    return data.AddRecord(connection, other_table.c_str(), true, nullptr, other_row.c_str());
  });
  const Case cases[] = {
      {"an unknown user", "0,c,3,nobody", "-20118", At(3, 4)},
      // The message names the rule the value breaks (not a number) rather than the import's.
      {"a price that is no number", "0,c,abc,", "-1705", At(3, 3)},
      {"an ID of a row of another table", other_row + ",c,3,", "-20156", At(3, 0)},
      {"a bad id", "x'y,c,3,", "-20156", At(3, 1)},
      {"a unique price taken", "0,c,100,", "-20157", At(3, 3)},
      {"a line too long", "0," + std::string(9000, 'c') + ",3,", "-20155", At(3, 0)},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = Rows();
    const CgiResult result = Post("0,a,1,\n0,b,2,\n" + c.line3 + "\n0,d,4,\n");
    EXPECT_EQ(Code(result), c.code) << c.label;
    const std::string message = Between(result.Body(), "add=[", "]");
    EXPECT_TRUE(Has(message, c.place)) << c.label << ": " << message;
    std::vector<std::string> expected = before;
    expected.push_back("a:1:");
    expected.push_back("b:2:");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows(), expected) << c.label;
    // The next case starts from the fixture's row again.
    std::vector<std::string> added;
    for (const auto& [id, name] : Column(table_, names_[0])) {
      if (id != rows_[0]) added.push_back(id);
    }
    RemoveRows(table_, added);
  }
}

// A file long enough to be written in one large batch, for which the table's sort indexes are
// built again after the rows, fails on its last line inside the database (a name repeated
// under a unique index that the import does not know of, so that no line is checked for it
// before): the lines before it stay saved and the sort indexes are still there.
TEST_P(ImportTest, AFaultAtTheEndOfALargeBatchKeepsTheLinesAndTheIndexes) {
  constexpr int kLines = 10001;
  // The file is larger than the fixture's upload limit.
  std::ofstream(install_->home() + "/qvodata/app", std::ios::app) << "uploadmaxsize=1048576\n";
  const std::string data_table = CdColumnDataTable(kPrefix, table_.c_str());
  Write([&](CdDBConnection* connection) {
    const std::string sql =
        "CREATE UNIQUE INDEX QVOTEST_UQ ON " + data_table + " (" + names_[0] + ")";
    return connection->Execute(sql.c_str(), nullptr, nullptr, nullptr, 0);
  });
  Choose(user_, {"-1", Id(0)});
  std::string file;
  for (int line = 1; line < kLines; ++line) file += "0,n" + std::to_string(line) + "\n";
  file += "0,n1\n";
  const CgiResult result = Post(file);
  EXPECT_NE(Code(result), "(none)") << result.output.substr(0, 600);
  EXPECT_TRUE(Has(Between(result.Body(), "add=[", "]"), At(kLines, 0))) << result.output;
  EXPECT_EQ(Column(table_, names_[0]).size(), static_cast<size_t>(kLines)) << "fixture row + lines";
  // Making an index that exists fails: each sort index is still there.
  for (const std::string& column : {names_[0], names_[1], std::string("REGIST_DATE")}) {
    std::string error;
    const int rc = install_->Write(
        [&](CdDBConnection* connection) {
          return CdSysDBCreateSortIndex(connection, data_table, column);
        },
        &error);
    EXPECT_NE(rc, 0) << column;
  }
}

// A column dropped after the selection was made would put each later field of a line into
// the wrong column: the import refuses to start, and the next one runs with the columns left.
TEST_P(ImportTest, AColumnDroppedSinceTheSelectionRefusesTheImport) {
  Write([&](CdDBConnection* connection) {
    std::unique_ptr<CdSysDBTableDef> def;
    int rc = CdSysDBTableDef::Load(connection, kPrefix, table_.c_str(), &def);
    for (size_t i = 0; rc == 0 && i < def->columns.size(); ++i) {
      if (def->columns[i]->Get(CdColumnField::kNameA) == names_[1]) {
        def->columns[i]->set_change_mark(kCdColumnToDrop);
      }
    }
    if (rc == 0) rc = CdSysDBSaveTableDef(connection, def.get(), {}, nullptr);
    return rc;
  });
  const CgiResult refused = Post("0,a,1,\n");
  EXPECT_EQ(Code(refused), "-20119") << refused.output.substr(0, 600);
  EXPECT_EQ(Column(table_, names_[0]).size(), 1u);
  const CgiResult imported = Post("0,a,\n");
  EXPECT_EQ(Code(imported), "(none)") << imported.output.substr(0, 600);
  const auto names = Column(table_, names_[0]);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(Column(table_, names_[2]).size(), 2u);
}

TEST_P(ImportTest, CheckOnlyListsEveryFaultAndSavesNothing) {
  const CgiResult result =
      Post("0,a,1,\n0,b,x,\n0,c,3,nobody\n0,d,4,\nnosuchrow,e,5,\n", "s_check");
  EXPECT_TRUE(Has(result.Body(), "[tail]")) << Code(result);
  const std::vector<std::string> faults = Listed(result);
  ASSERT_EQ(faults.size(), 3u) << result.Body();
  // A refused value is listed with the rule it broke: not a number.
  EXPECT_TRUE(Has(faults[0], "err[-1705]")) << faults[0];
  EXPECT_TRUE(Has(faults[1], "err[-20118]")) << faults[1];
  EXPECT_TRUE(Has(faults[2], "err[-20156]")) << faults[2];
  EXPECT_EQ(Between(result.Body(), "count=[", "]"), "3");
  EXPECT_EQ(Rows(), std::vector<std::string>{"apple:100:"});
  // The page without a check shows no result.
  EXPECT_TRUE(Has(Page("pg=cdbimp&ds_tid=" + table_, user_), "check=[<!--count=[0]"));
}

TEST_P(ImportTest, EachLineNeedsItsRight) {
  Grant(table_, "", 0);
  struct Case {
    int kind;
    std::string file;
    std::string code;
  };
  const Case cases[] = {
      {1, "0,a,1,\n", "-20025"},
      {kReadAndModify, "0,a,1,\n", "-20025"},
      {kReadAndAdd, rows_[0] + ",a,1,\n", "-20025"},
      {kReadAndModify, rows_[0] + ",changed,100,\n", "(none)"},
      {kReadAndAdd, "0,new,7,\n", "(none)"},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Rights add up: a user of her own for each kind.
    const std::string reader = AddUser("reader" + std::to_string(++number));
    Grant(table_, reader, c.kind);
    Choose(reader, {"-1", Id(0), Id(1), Id(2)});
    EXPECT_EQ(Code(Post(c.file, "s_ok", reader)), c.code) << c.kind << " " << c.file;
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"changed:100:", "new:7:"}));
  // Without the read right the page itself is refused.
  const std::string stranger = AddUser("stranger");
  EXPECT_EQ(Code(Get("pg=cdbimp&init=1&ds_tid=" + table_, stranger)), "-20025");
}

TEST_P(ImportTest, RefusesBadFilesAndTables) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string file_name;
    std::string code;
  };
  const Case cases[] = {
      {"an empty file", "", "items.csv", "-20112"},
      {"no file name", "0,a,1,\n", "", "-20111"},
      {"a long file name", "0,a,1,\n", std::string(600, 'f') + ".csv", "-20110"},
      {"UTF-16",
       std::string("\xFF\xFE"
                   "0\0,\0a\0",
                   8),
       "items.csv", "-20150"},
      {"NUL bytes", std::string("0,a\0,1\n", 7), "items.csv", "-20151"},
      {"broken Shift_JIS", "0,\x82,1,\n", "items.csv", "-20152"},
      {"larger than the upload limit", std::string(kUploadLimit + 100, 'x'), "items.csv", "-10142"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Code(Post(c.bytes, "s_ok", "", c.file_name)), c.code) << c.label;
  }
  EXPECT_EQ(Rows(), std::vector<std::string>{"apple:100:"});
  const std::map<std::string, std::string> bad_ids = {
      {"x%271", "-1109"}, {"1234567890123", "-1108"}, {"", "-20017"}};
  for (const auto& [bad, code] : bad_ids) {
    EXPECT_EQ(Code(Get("pg=cdbimp&init=1&ds_tid=" + bad, user_)), code) << bad;
  }
  const std::string stopped = AddTable("stopped", {{kCdColumnText, "10", "x", "0"}}, nullptr, "0");
  Grant(stopped, user_, kAll);
  EXPECT_EQ(Code(Get("pg=cdbimp&init=1&ds_tid=" + stopped, user_)), "-24004");
}

TEST_P(ImportTest, ReadsUtf8Files) {
  // "りんご" in UTF-8 with a byte order mark, and its Shift_JIS bytes as stored.
  const CgiResult result = Post(
      "\xEF\xBB\xBF"
      "0,\xE3\x82\x8A\xE3\x82\x93\xE3\x81\x94,5,\r\n");
  EXPECT_TRUE(ReloadsTheList(result)) << Code(result);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"apple:100:", "\x82\xe8\x82\xf1\x82\xb2:5:"}));
  // An emoji has no Shift_JIS form: a fault at its line and column.
  const CgiResult emoji = Post("0,x,6,\n0,\xF0\x9F\x98\x80,7,\n");
  EXPECT_EQ(Code(emoji), "-20154");
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_P(ImportTest, NewRowsNeedTheMustColumns) {
  // The must column "name" is not chosen: a new row is refused naming it, a change is not.
  Choose(user_, {"-1", Id(1)});
  const CgiResult refused = Post("0,5\n");
  EXPECT_EQ(Code(refused), "-20117");
  const std::string message = Between(refused.Body(), "add=[", "]");
  EXPECT_TRUE(Has(message, At(1, 0)) && Has(message, " name")) << message;
  EXPECT_TRUE(ReloadsTheList(Post(rows_[0] + ",7\n")));
  EXPECT_EQ(Rows(), std::vector<std::string>{"apple:7:"});
}

TEST_P(ImportTest, APasswordMaskKeepsTheStoredPassword) {
  std::vector<std::string> names;
  table_ = AddTable("secrets",
                    {{kCdColumnText, "10", "who", "1"}, {kCdColumnPassword, "20", "secret", "1"}},
                    &names);
  Grant(table_, user_, kAll);
  const std::string row = AddRows(table_, {{{names[0], "a"}, {names[1], "stored-hash"}}})[0];
  Get("pg=cdbimp&init=1&sv_bpg=cdbdatalist&ds_tid=" + table_, user_);
  Get("pg=cdbimp&ds_tid=" + table_ + "&s_seladd=1&colid=-1&colid=1&colid=2", user_);
  EXPECT_TRUE(ReloadsTheList(Post(row + ",b,***************\n0,c,***************\n")));
  const auto secrets = Column(table_, names[1]);
  EXPECT_EQ(secrets.at(row), "stored-hash");
  EXPECT_TRUE(ReloadsTheList(Post(row + ",b,plain-text\n")));
  // A new password is stored as its hash, never as typed.
  const std::string hash = Column(table_, names[1]).at(row);
  EXPECT_NE(hash, "plain-text");
  EXPECT_NE(hash, "stored-hash");
  EXPECT_FALSE(hash.empty());
}

TEST_P(ImportTest, ACodeStoresItsNameInTheCodeNameColumnAfterIt) {
  AddRows(kCodeTableId, CodeRows({{"X1", "Acme"}}));
  std::vector<std::string> names;
  table_ = AddTable("companies", CodeTableColumns(), &names);
  Grant(table_, user_, kAll);
  Get("pg=cdbimp&init=1&sv_bpg=cdbdatalist&ds_tid=" + table_, user_);
  Get("pg=cdbimp&ds_tid=" + table_ + "&s_seladd=1&colid=1&colid=2&colid=3", user_);
  // The rows as "who:code:company", sorted; an empty value may read back as null.
  const auto rows = [&] {
    const auto codes = Column(table_, names[1]);
    const auto companies = Column(table_, names[2]);
    std::vector<std::string> found;
    for (const auto& [id, who] : Column(table_, names[0])) {
      std::string row = who + ":" + codes.at(id) + ":" + companies.at(id);
      for (size_t at; (at = row.find("(null)")) != std::string::npos;) row.erase(at, 6);
      found.push_back(row);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // The file's own name for a code is not taken: the code table's is.
  EXPECT_TRUE(ReloadsTheList(Post("a,X1,typed name\nb,,typed\n")));
  EXPECT_EQ(rows(), (std::vector<std::string>{"a:X1:Acme", "b::"}));

  const CgiResult result = Post("c,X1,\nd,X9,Acme\ne,X1,\n");
  EXPECT_EQ(Code(result), "-25103");
  const std::string message = Between(result.Body(), "add=[", "]");
  EXPECT_TRUE(Has(message, At(2, 2))) << message;
  EXPECT_EQ(rows(), (std::vector<std::string>{"a:X1:Acme", "b::", "c:X1:Acme"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ImportTest, testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace qvotest
