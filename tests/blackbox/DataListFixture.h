#ifndef QVO_TESTS_BLACKBOX_DATALISTFIXTURE_H_
#define QVO_TESTS_BLACKBOX_DATALISTFIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgiHarness.h"
#include "TempDir.h"
#include "cddb/CdColumn.h"
#include "cddb/CdDBAcc.h"
#include "cddb/CdSysDBDynamic.h"
#include "cddb/CdSysDBTable.h"
#include "cddb/CdSysDBUserTable.h"

namespace qvotest {

// The data list's template for the tests: every value on a line of its own and every block
// mark, so that a test sees exactly what the screen filled in and which stretches it wrote.
inline constexpr const char* kDataListTemplate =
    "<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n</head><body>\n"
    "table=[$ds_tid$]\nview=[$viewname$]\nhitnum=[$hitnum$]\ncurpage=[$curpage$]\n"
    "lrow=[$lrow$]\nprev=[$ppage_s$prev$ppage_e$]\nnext=[$npage_s$next$npage_e$]\n"
    "rights=[$disabled_a$|$disabled_m$|$disabled_d$|$disabled_e$]\n"
    "inp_list=[$inp_list_s$shown$inp_list_e$]\n"
    "<!--listmv_s-->\n[pages]\n<!--pagesel_s-->\n<!--pagesel_e-->\n[/pages]\n<!--listmv_e-->\n"
    "<!--list_s-->\n[titles]\n<!--title_s-->\n[rows]\n<!--title_e-->\n[/rows]\n<!--list_e-->\n"
    "<!--nodata_s-->\n[nodata]\n<!--nodata_e-->\n[tail]\n</body></html>\n";

// The message screens: which one answered, with which status and text.
inline std::string MessageTemplate(const char* name) {
  return std::string("<html><head>\n<!--meta_s-->\n<!--meta_e-->\n<!--css_s-->\n<!--css_e-->\n") +
         "</head><body>\ntemplate=[" + name + "]\nmsg=[$msg$]\nadd=[$msgadd$]\ncode=[$msgcode$]\n" +
         "<!--input_s-->\n<!--input_e-->\n<!--dmsg_s-->\n<!--dmsg_e-->\n</body></html>\n";
}

// The text between two markers, or "(none)".
inline std::string Between(const std::string& page, const std::string& open,
                           const std::string& close) {
  const size_t start = page.find(open);
  if (start == std::string::npos) return "(none)";
  const size_t end = page.find(close, start + open.size());
  if (end == std::string::npos) return "(none)";
  return page.substr(start + open.size(), end - start - open.size());
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One row of a listed page: its ID (the hidden key of its check cell) and its cells after the
// edit link, as written.
struct ListedRow {
  std::string id;
  std::vector<std::string> cells;
};

// The rows between the caption row and the end of the list.
inline std::vector<ListedRow> ListedRows(const std::string& page) {
  std::vector<ListedRow> rows;
  const std::string list = Between(page, "[rows]\n", "[/rows]");
  const std::string key = "name=\"ds_hID\" value=\"";
  const std::string cell = "<TD class=\"list_d";
  for (size_t at = list.find("<TR"); at != std::string::npos; at = list.find("<TR", at + 1)) {
    const std::string row = list.substr(at, list.find("</TR>", at) - at);
    ListedRow listed;
    listed.id = Between(row, key, "\"");
    // The first two cells are the check box and the edit link.
    size_t next = row.find("&nbsp;&nbsp;</TD>");
    while ((next = row.find(cell, next)) != std::string::npos) {
      const size_t open = row.find('>', next) + 1;
      const size_t close = row.find("</TD>", open);
      listed.cells.push_back(row.substr(open, close - open));
      next = close;
    }
    rows.push_back(listed);
  }
  return rows;
}

// The first cells of the listed rows.
inline std::vector<std::string> FirstCells(const std::string& page) {
  std::vector<std::string> cells;
  for (const ListedRow& row : ListedRows(page)) {
    cells.push_back(row.cells.empty() ? "(no cell)" : row.cells[0]);
  }
  return cells;
}

// A column of a fixture table.
struct FixtureColumn {
  int type;
  const char* length;
  const char* name;
  const char* colview;  // "1" listed, "2" listed and editable in the list, "0" not listed
  const char* mustchk = "0";
  const char* uniq = "0";
  const char* attr = "";  // COLUMN_ATTR
};

// One installation per test on the backend of the test parameter, with the fixture templates,
// users, and ways to make started user tables with rows and rights through the library
// classes, to read their rows back and to run qvocdb.exe in a session of a user.
class DataListFixture : public testing::TestWithParam<std::string> {
 protected:
  static constexpr const char* kPrefix = "QUVO";

  void SetUp() override {
    install_ = std::make_unique<Installation>(GetParam());
    if (!install_->skip_reason().empty()) GTEST_SKIP() << install_->skip_reason();
    ASSERT_TRUE(install_->ok()) << install_->error();
    const std::map<std::string, std::string> templates = {
        {"qvocdbdatalist.html", kDataListTemplate},
        {"qvomsgwarn.html", MessageTemplate("qvomsgwarn.html")},
        {"qvomsgerr.html", MessageTemplate("qvomsgerr.html")},
        {"qvomsgconfirm.html", MessageTemplate("qvomsgconfirm.html")},
    };
    for (const auto& [name, text] : templates) {
      WriteFile(install_->home() + "/qvopage/" + name, text);
    }
  }

  bool IsPostgres() const { return GetParam() == "postgresql"; }

  // Runs fixture work on a write connection of the installation and commits it.
  void Write(const std::function<int(CdDBConnection*)>& work) {
    std::string error;
    ASSERT_EQ(install_->Write(work, &error), 0) << error;
  }

  std::string AddUser(const std::string& login, const char* level = "0") {
    const std::string id = install_->AddUser(login, level);
    EXPECT_TRUE(install_->ok()) << install_->error();
    return id;
  }

  // A started user table with the columns; returns its id and puts the columns' NAME_A in
  // *names (may be null).
  std::string AddTable(const std::string& name, const std::vector<FixtureColumn>& columns,
                       std::vector<std::string>* names, const char* status = "1") {
    std::string table_id;
    std::vector<std::string> ids;
    Write([&](CdDBConnection* connection) {
      CdSysDBFixedColumnNames fixed{"id", "registered", "updated", "user id", "user", "order"};
      int rc = CdSysDBCreateUserTable(connection, kPrefix, name.c_str(), fixed, &table_id);
      std::vector<CdSysDBNewColumn> new_columns(columns.size());
      std::vector<std::string> types(columns.size());
      for (size_t i = 0; i < columns.size(); ++i) {
        types[i] = std::to_string(columns[i].type);
        CdSysDBColumnValues& values = new_columns[i].values;
        values.column_type = types[i].c_str();
        values.column_len = columns[i].length;
        values.nochg = "0";
        values.mustchk = columns[i].mustchk;
        values.uniq = columns[i].uniq;
        values.column_attr = columns[i].attr;
        values.name = columns[i].name;
        new_columns[i].colview = columns[i].colview;
      }
      if (rc == 0)
        rc = CdSysDBAddUserColumns(connection, kPrefix, table_id.c_str(), new_columns, &ids);
      CdSysDBTable tables(kPrefix, connection->Dialect());
      if (rc == 0)
        rc =
            tables.Modify(connection, table_id.c_str(), status, nullptr, nullptr, nullptr, nullptr);
      return rc;
    });
    if (names != nullptr) {
      names->clear();
      for (const std::string& id : ids) {
        std::string name_a;
        EXPECT_EQ(CdColumnPhysicalName(std::stol(id), &name_a), 0) << id;
        names->push_back(name_a);
      }
    }
    return table_id;
  }

  // Adds rows in one transaction, each a map of NAME_A to value; returns their ids in order.
  std::vector<std::string> AddRows(const std::string& table_id,
                                   const std::vector<std::map<std::string, std::string>>& rows) {
    std::vector<std::string> ids;
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamic data(kPrefix, connection->Dialect(), nullptr, table_id.c_str());
      for (const auto& row : rows) {
        data.ClearValues();
        int rc = 0;
        for (const auto& [column, value] : row) {
          if (rc == 0) rc = data.SetStrValue(column.c_str(), value.c_str());
        }
        std::string id;
        if (rc == 0) rc = data.AddRecord(connection, table_id.c_str(), true, &id, nullptr);
        if (rc != 0) return rc;
        ids.push_back(id);
      }
      return 0;
    });
    return ids;
  }

  // Sets one column of a row.
  void SetValue(const std::string& table_id, const std::string& row_id, const std::string& column,
                const char* value) {
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamic data(kPrefix, connection->Dialect(), nullptr, table_id.c_str());
      const int rc = data.SetStrValue(column.c_str(), value);
      return rc != 0 ? rc : data.ModifyRecord(connection, "ID", row_id.c_str());
    });
  }

  void RemoveRows(const std::string& table_id, const std::vector<std::string>& row_ids) {
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamic data(kPrefix, connection->Dialect(), nullptr, table_id.c_str());
      for (const std::string& row_id : row_ids) {
        const int rc = data.RemoveRecord(connection, "ID", row_id.c_str());
        if (rc != 0) return rc;
      }
      return 0;
    });
  }

  // The values of a column by row ID, every row of the table.
  std::map<std::string, std::string> Column(const std::string& table_id,
                                            const std::string& column) {
    std::map<std::string, std::string> values;
    Write([&](CdDBConnection* connection) {
      CdSysDBDynamic data(kPrefix, connection->Dialect(), nullptr, table_id.c_str());
      int rc = data.SelectAll(connection, "ID");
      for (int row = 1; rc == 0 && row <= data.GetRowCount(); ++row) {
        const char* id = nullptr;
        const char* value = nullptr;
        if (data.GetValueByName(row, "ID", &id) != 1 || id == nullptr) return -1;
        if (data.GetValueByName(row, column.c_str(), &value) != 1) return -1;
        values[id] = value != nullptr ? value : "(null)";
      }
      return rc;
    });
    return values;
  }

  // Gives the user (or all users with "") an access kind on the table.
  void Grant(const std::string& table_id, const std::string& user_id, int kind) {
    Write([&](CdDBConnection* connection) {
      CdDBAcc access(kPrefix, connection->Dialect());
      if (user_id.empty()) {
        return access.SetAccessKind(connection, "QUVOTM_ACCA_DB", kind, "0", table_id.c_str());
      }
      return access.AddAccess(connection, "QUVOTM_ACCU_DB", kind, user_id.c_str(),
                              table_id.c_str());
    });
  }

  // A group with the user as a member; returns its id.
  std::string AddGroup(const std::string& name, const std::string& member_id) {
    const std::string id = install_->AddGroup(name, member_id);
    EXPECT_TRUE(install_->ok()) << install_->error();
    return id;
  }

  // Gives the members of a group an access kind on the table.
  void GrantGroup(const std::string& table_id, const std::string& group_id, int kind) {
    Write([&](CdDBConnection* connection) {
      CdDBAcc access(kPrefix, connection->Dialect());
      return access.AddAccess(connection, "QUVOTM_ACCG_DB", kind, group_id.c_str(),
                              table_id.c_str());
    });
  }

  // A request of qvocdb.exe in the user's session (one per user, so that the page's stores
  // carry over as they do in a browser).
  CgiResult Get(const std::string& query, const std::string& user_id) {
    std::string& session = sessions_[user_id];
    if (session.empty()) {
      session = install_->CreateSession(user_id);
      EXPECT_FALSE(session.empty()) << install_->error();
    }
    return install_->Run("qvocdb.exe",
                         {{"REQUEST_METHOD", "GET"},
                          {"QUERY_STRING", query},
                          {"HTTP_COOKIE", "qvosessin=" + session}},
                         "");
  }

  // The list page of a request that must answer with it; fails the test otherwise.
  std::string Page(const std::string& query, const std::string& user_id) {
    const CgiResult result = Get(query, user_id);
    EXPECT_EQ(result.exit_code, 0) << query;
    EXPECT_TRUE(Has(result.Body(), "[tail]\n"))
        << query << ": " << Code(result) << " " << Between(result.Body(), "msg=[", "]\n");
    return result.Body();
  }

  // The status a message screen showed ("(none)" for another answer).
  static std::string Code(const CgiResult& result) {
    return Between(result.Body(), "code=[", "]\n");
  }

  // True when the answer sends the browser back to the list.
  static bool ReloadsTheList(const CgiResult& result, const char* page = "cdbdatalist") {
    return Has(result.Header(), std::string("Location: qvocdb.exe?pg=") + page);
  }

  std::unique_ptr<Installation> install_;
  std::map<std::string, std::string> sessions_;
};

}  // namespace qvotest

#endif  // QVO_TESTS_BLACKBOX_DATALISTFIXTURE_H_
