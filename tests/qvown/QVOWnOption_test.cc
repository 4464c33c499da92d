/*
 * Checks the option and select writers against an in-memory result. Each case captures stdout
 * while QVOWnWriteOptions, QVOWnWriteSelectOpen or QVOWnWriteSelectClose runs and compares the
 * exact HTML written. Failing cases instead compare the returned status and look in the
 * application's log for the row and column that failed, releasing the application object after
 * each. FakeRows stands in for a query result, so no database is needed.
 */
#include "qvown/QVOWnOption.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "CgiTestSupport.h"
#include "ScreenTestSupport.h"
#include "qvobase/QVOioObjApp.h"
#include "qvown/QVOWnStatus.h"

namespace {

using qvotest::StdoutCapture;

// Rows of a query result held in memory; row 0 holds the column names. A null cell reads
// as a value that is not there.
class FakeRows : public NUQueryResult {
 public:
  // RowCount leaves out the header row, so data rows are 1 to RowCount, the same numbering the
  // selected row in QVOWnOptionList uses.
  explicit FakeRows(std::vector<std::vector<const char*>> rows) : rows_(std::move(rows)) {}

  int RowCount() const override { return static_cast<int>(rows_.size()) - 1; }
  // Matches case-insensitively, which the "id"/"name" case relies on; an unknown name gives -1.
  int FindColumn(const char* name) const override {
    for (size_t i = 0; i < rows_[0].size(); ++i) {
      if (strcasecmp(rows_[0][i], name) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  // A row or column out of range gives -1 with *value null; a null cell gives 0 with *value null,
  // which the null-value case expects the writer to refuse.
  int GetValue(int row, int column, const char** value) const override {
    *value = nullptr;
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= static_cast<int>(rows_[static_cast<size_t>(row)].size())) {
      return -1;
    }
    *value = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    return 0;
  }

 private:
  std::vector<std::vector<const char*>> rows_;
};

// A function-local static, so the pointer each case stores stays valid; its third row carries &,
// quotes and markup to test escaping.
const FakeRows& Groups() {
  static const FakeRows rows({{"ID", "NAME", "NOTE"},
                              {"g1", "Sales", "east"},
                              {"g2", "Accounts", "west"},
                              {"g3", "R&D \"lab\"", "<b>"}});
  return rows;
}

// List fields in order: rows, value column, text column, optional second text column, selected row
// (1-based; 0 or past the end marks nothing) and whether that row is also written first, which row
// 1 needs no repeat for.
TEST(QVOWnOptionTest, OptionLines) {
  struct Case {
    const char* label;
    QVOWnOptionList list;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing selected",
       {&Groups(), "ID", "NAME", nullptr, 0, false},
       "<OPTION value=\"g1\">Sales\n<OPTION value=\"g2\">Accounts\n"
       "<OPTION value=\"g3\">R&#38;D &#34;lab&#34;\n"},
      {"second row selected",
       {&Groups(), "ID", "NAME", nullptr, 2, false},
       "<OPTION value=\"g1\">Sales\n<OPTION value=\"g2\" selected>Accounts\n"
       "<OPTION value=\"g3\">R&#38;D &#34;lab&#34;\n"},
      {"selected row first",
       {&Groups(), "ID", "NAME", nullptr, 3, true},
       "<OPTION value=\"g3\" selected>R&#38;D &#34;lab&#34;\n<OPTION value=\"g1\">Sales\n"
       "<OPTION value=\"g2\">Accounts\n<OPTION value=\"g3\">R&#38;D &#34;lab&#34;\n"},
      // The first row is already first: it is only marked.
      {"first row, selected first",
       {&Groups(), "ID", "NAME", nullptr, 1, true},
       "<OPTION value=\"g1\" selected>Sales\n<OPTION value=\"g2\">Accounts\n"
       "<OPTION value=\"g3\">R&#38;D &#34;lab&#34;\n"},
      {"selected row past the end",
       {&Groups(), "ID", "NAME", nullptr, 4, true},
       "<OPTION value=\"g1\">Sales\n<OPTION value=\"g2\">Accounts\n"
       "<OPTION value=\"g3\">R&#38;D &#34;lab&#34;\n"},
      // The second column follows in angle brackets, which stay text.
      {"second column",
       {&Groups(), "id", "name", "note", 1, false},
       "<OPTION value=\"g1\" selected>Sales&#60;east&#62;\n"
       "<OPTION value=\"g2\">Accounts&#60;west&#62;\n"
       "<OPTION value=\"g3\">R&#38;D &#34;lab&#34;&#60;&#60;b&#62;&#62;\n"},
      {"key escaped",
       {&Groups(), "NAME", "ID", nullptr, 0, false},
       "<OPTION value=\"Sales\">g1\n<OPTION value=\"Accounts\">g2\n"
       "<OPTION value=\"R&#38;D &#34;lab&#34;\">g3\n"},
  };
  for (const Case& c : cases) {
    StdoutCapture capture;
    EXPECT_EQ(QVOWnWriteOptions(c.list), 0) << c.label;
    EXPECT_EQ(capture.Finish(), c.expected) << c.label;
  }
}

// A header-only result writes nothing and succeeds even when a selected row is asked to be first.
TEST(QVOWnOptionTest, NoRowsWriteNothing) {
  const FakeRows empty(std::vector<std::vector<const char*>>{{"ID", "NAME"}});
  StdoutCapture capture;
  EXPECT_EQ(QVOWnWriteOptions({&empty, "ID", "NAME", nullptr, 1, true}), 0);
  EXPECT_EQ(capture.Finish(), "");
}

// A missing column is reported at row 1 and a null cell at its own row, both as kWnErrColumn with
// a log line; missing arguments give kWnErrArgument and write nothing.
TEST(QVOWnOptionTest, MissingValuesAreReportedWithRowAndColumn) {
  const FakeRows holes({{"ID", "NAME"}, {"a", "A"}, {"b", nullptr}});
  struct Case {
    const char* label;
    QVOWnOptionList list;
    int status;
    const char* log;  // null: nothing logged
  };
  const Case cases[] = {
      {"no such key column",
       {&Groups(), "CODE", "NAME", nullptr, 0, false},
       kWnErrColumn,
       "row=[1] col=[CODE]"},
      {"no such second column",
       {&Groups(), "ID", "NAME", "MEMO", 0, false},
       kWnErrColumn,
       "row=[1] col=[MEMO]"},
      {"null value in row 2",
       {&holes, "ID", "NAME", nullptr, 0, false},
       kWnErrColumn,
       "row=[2] col=[NAME]"},
      {"no rows", {nullptr, "ID", "NAME", nullptr, 0, false}, kWnErrArgument, nullptr},
      {"no key column name",
       {&Groups(), nullptr, "NAME", nullptr, 0, false},
       kWnErrArgument,
       nullptr},
      {"no display column name",
       {&Groups(), "ID", nullptr, nullptr, 0, false},
       kWnErrArgument,
       nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_NE(QVOioObjApp::Instance(), nullptr);
    StdoutCapture capture;
    EXPECT_EQ(QVOWnWriteOptions(c.list), c.status) << c.label;
    const std::string written = capture.Finish();
    const std::string log = qvotest::LogText();
    // Releasing after reading the log makes each case ask Instance for the application object
    // afresh.
    QVOioObjApp::Release();
    if (c.log == nullptr) {
      EXPECT_EQ(written, "") << c.label;
      continue;
    }
    EXPECT_NE(log.find(std::string("ret=[-20022] ") + c.log), std::string::npos)
        << c.label << ": " << log;
  }
}

// An on_change script adds a hidden field, change_field or "h_chg" when none is given, that the
// handler sets to 'change' before the script runs; without on_change the field name is unused.
// attributes follow SIZE as written.
TEST(QVOWnOptionTest, SelectOpeners) {
  struct Case {
    const char* name;
    int size;
    const char* attributes;
    const char* on_change;
    const char* change_field;
    const char* expected;
  };
  const Case cases[] = {
      {"sv_grp", 1, nullptr, nullptr, nullptr, "<SELECT NAME=\"sv_grp\" SIZE=\"1\">"},
      {"sv_grp", 5, " multiple", nullptr, "h_chgcmb",
       "<SELECT NAME=\"sv_grp\" SIZE=\"5\" multiple>"},
      {"sv_grp", 1, nullptr, "submit();", nullptr,
       "<INPUT type=\"hidden\" name=\"h_chg\">"
       "<SELECT NAME=\"sv_grp\" onChange=\"this.form.h_chg.value='change';submit();\" "
       "SIZE=\"1\">"},
      {"sv_grp", 3, " disabled", "go();", "h_chgcmb",
       "<INPUT type=\"hidden\" name=\"h_chgcmb\">"
       "<SELECT NAME=\"sv_grp\" onChange=\"this.form.h_chgcmb.value='change';go();\" "
       "SIZE=\"3\" disabled>"},
  };
  for (const Case& c : cases) {
    StdoutCapture capture;
    EXPECT_EQ(QVOWnWriteSelectOpen(c.name, c.size, c.attributes, c.on_change, c.change_field), 0);
    EXPECT_EQ(capture.Finish(), c.expected) << c.expected;
  }
  StdoutCapture capture;
  EXPECT_EQ(QVOWnWriteSelectClose(), 0);
  EXPECT_EQ(capture.Finish(), "</SELECT>\n");
}

}  // namespace
