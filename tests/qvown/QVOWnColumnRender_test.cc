/*
 * Tests QVOWnRenderColumn, which writes the HTML, or in export mode one CSV field, for a single
 * column value. Each test fills a QVOWnColumnField with a column from MakeColumn, a value, a field
 * name, a presentation and a mode such as entry, list, search, design or export. It then compares
 * the returned status and the produced text. The tests pin whole outputs per column type, escaping
 * with Shift_JIS characters kept whole, that a stored password never appears, and that an unknown
 * type writes nothing.
 */
#include "qvown/QVOWnColumnRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColumnFixture.h"
#include "cddb/CdDBStatus.h"

namespace {

using qvotest::MakeColumn;

// Status and text from one QVOWnRenderColumn call.
struct Rendered {
  int rc;
  std::string html;
};

// Sets every input except note and the lookup and customer settings, always under the name
// sv_COL000000001; suffix defaults to null.
Rendered Render(const CdColumn& column, const char* value, const char* presentation,
                const char* mode, const char* suffix = nullptr) {
  QVOWnColumnField field;
  field.column = &column;
  field.value = value;
  field.name = "sv_COL000000001";
  field.suffix = suffix;
  field.presentation = presentation;
  field.mode = mode;
  // The text starts empty, so each expected string below is the whole output of one call.
  Rendered rendered{0, ""};
  rendered.rc = QVOWnRenderColumn(field, &rendered.html);
  return rendered;
}

// Counts hits that may overlap, since each search restarts one byte after the last hit:
// Count("aaa", "aa") is 2.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Each piece occurs in the HTML.
void ExpectContains(const std::string& html, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece << "\nin: " << html;
  }
}

// The presentation strings the tests pass: "2" gives input fields and "1" a display.
constexpr const char* kInput = "2";
constexpr const char* kDisplay = "1";
// Each choice is a tab followed by code:label, so the stored code C is shown as Cherry.
constexpr const char* kFourChoices = "\tA:Apple\tB:Banana\tC:Cherry\tD:Date";

// Each case pins the complete output for one type, presentation and mode, so any change of markup,
// attribute order or spacing fails here.
TEST(QVOWnColumnRenderTest, WholeOutputOfEachType) {
  // 100 bytes of a list end before a two-byte character that would not fit whole.
  const std::string long_text = std::string(99, 'x') + "\x83\x41z";
  // The 99 x bytes plus the lead byte 0x83 make 100, but its second byte would be byte 101, so
  // only the 99 x are kept and two dots mark the cut.
  const std::string long_text_shown = std::string(99, 'x') + "..";
  struct Case {
    const char* what;
    CdColumn column;
    const char* value;
    const char* presentation;
    const char* mode;
    const char* html;
  };
  // A list shrinks a text input to size 32 and an edited text area to 2 rows, where entry uses 64
  // and the ROW=7 option. A search turns a text area into a one-line input. In entry the text area
  // starts with a newline after its opening tag. An empty display writes <BR>. The blank first
  // option of a list choice has a value of one space, while a radio button's has two.
  const Case cases[] = {
      {"text input", MakeColumn(3, "100"), "abc", kInput, "entry",
       "<input type=\"text\" name=\"sv_COL000000001\" size=\"64\" maxlength=\"100\" "
       "value=\"abc\">"},
      {"text input in a list", MakeColumn(3, "100"), "abc", kInput, "list",
       "<input type=\"text\" name=\"sv_COL000000001\" size=\"32\" maxlength=\"100\" "
       "value=\"abc\">"},
      {"text display", MakeColumn(3), "abc", kDisplay, "list", "abc"},
      {"empty display", MakeColumn(3), "", kDisplay, "list", "<BR>"},
      {"link display", MakeColumn(19), "see http://a.example/x", kDisplay, "list",
       "see <a href=\"http://a.example/x\">http://a.example/x</a>"},
      {"number with units", MakeColumn(5, "8", "", "UNIT_L=$\tUNIT_R=yen\t"), "42", kInput, "entry",
       "$<input type=\"text\" name=\"sv_COL000000001\" size=\"8\" maxlength=\"8\" "
       "value=\"42\">yen"},
      {"number display", MakeColumn(5, "8", "", "UNIT_L=$\tUNIT_R=yen\t"), "42", kDisplay, "list",
       "$42yen"},
      {"empty number display", MakeColumn(5, "8", "", "UNIT_L=$\t"), "", kDisplay, "list", "<BR>"},
      {"text area", MakeColumn(4, "2000", "", "ROW=7\tCOL=100\t"), "a<b", kInput, "entry",
       "<textarea name=\"sv_COL000000001\" cols=\"64\" rows=\"7\">\na&#60;b</textarea>"},
      {"text area in a search", MakeColumn(4, "2000", "", "ROW=7\tCOL=100\t"), "a", kInput,
       "search",
       "<input type=\"text\" name=\"sv_COL000000001\" size=\"64\" maxlength=\"2000\" "
       "value=\"a\">"},
      {"text area edited in a list", MakeColumn(4, "2000", "", "ROW=7\tCOL=100\t"), "a", kInput,
       "list", "<textarea name=\"sv_COL000000001\" cols=\"32\" rows=\"2\">a</textarea>"},
      // A display is no field: a list posts its fields with every button.
      {"text area shown in a list", MakeColumn(4, "2000"), "a<b\nc", kDisplay, "list",
       "a&#60;b<br>\nc"},
      {"long text area shown in a list", MakeColumn(4, "2000"), long_text.c_str(), kDisplay, "list",
       long_text_shown.c_str()},
      {"date display", MakeColumn(6), "20240315", kDisplay, "list", "2024/03/15"},
      {"date and time display", MakeColumn(12), "20240315102030", kDisplay, "list",
       "2024/03/15 10:20:30"},
      {"multiple choice display", MakeColumn(7, "200", kFourChoices), "\tC\tB\t", kDisplay, "list",
       "Banana/Cherry"},
      {"single choice display", MakeColumn(8, "20", kFourChoices), "B", kDisplay, "list", "Banana"},
      {"choice no longer offered", MakeColumn(9, "20", kFourChoices), "Z", kDisplay, "list", "Z"},
      {"list choice", MakeColumn(9, "20", "\tA:Apple\tB:Banana", "ROW=3\t"), "B", kInput, "entry",
       "<select name=\"sv_COL000000001\" size=\"3\">  <option value=\" \">\n"
       "  <option value=\"A\">Apple\n  <option value=\"B\" selected>Banana\n</select>"},
      {"list choice in a search", MakeColumn(9, "20", "\tA:Apple", "ROW=3\t"), "", kInput, "search",
       "<select name=\"sv_COL000000001\" size=\"1\">  <option value=\" \" selected>"
       "\x82\xb7\x82\xd7\x82\xc4\n  <option value=\"A\">Apple\n</select>"},
      {"single choice in a search", MakeColumn(8, "20", "\tA:Apple\tB:Banana"), "B", kInput,
       "search",
       "<input type=\"radio\" name=\"sv_COL000000001\" value=\"  \">\x82\xb7\x82\xd7\x82\xc4"
       "<input type=\"radio\" name=\"sv_COL000000001\" value=\"A\">Apple"
       "<input type=\"radio\" name=\"sv_COL000000001\" value=\"B\" checked>Banana"},
      {"single choice in an entry", MakeColumn(8, "20", "\tA:Apple"), "", kInput, "entry",
       "<input type=\"radio\" name=\"sv_COL000000001\" value=\"A\">Apple"},
      {"attachment button", MakeColumn(17), "2", kInput, "entry",
       "<INPUT name=\"s_sv_COL000000001\" type=\"submit\" value=\" \x93\x59\x95\x74 \">"
       "<INPUT name=\"sv_COL000000001\" type=\"hidden\" value=\"2\">\n"},
      {"attachment button in a preview", MakeColumn(16), "", kInput, "design",
       "<INPUT name=\"s_sv_COL000000001\" type=\"button\" value=\" \x93\x59\x95\x74 \">"
       "<INPUT name=\"sv_COL000000001\" type=\"hidden\" value=\"\">\n"},
      {"attachment search", MakeColumn(17), "1", kInput, "search",
       "<select name=\"sv_COL000000001\">\n<option value=\"  \">--\n<option value=\"0\">"
       "\x96\xb3<option value=\"1\" selected>\x97\x4c</select>\n"},
      {"user selection", MakeColumn(18), "000000000007", kInput, "entry",
       "<INPUT name=\"s_sv_COL000000001\" type=\"submit\" value=\" \x91\x49\x91\xf0 \">"
       "<INPUT name=\"sv_COL000000001\" type=\"hidden\" value=\"000000000007\">\n"},
      {"user display", MakeColumn(18), "000000000007", kDisplay, "list", "000000000007"},
      {"side text display", MakeColumn(24), "x&y", kDisplay, "list", "x&#38;y"},
  };
  // Other worked pairs: stored "\tC\tB\t" displays as Banana/Cherry, in choice order rather than
  // stored order. "20240315" displays as 2024/03/15. UNIT_L and UNIT_R wrap a number as $42yen. A
  // code Z that is not offered shows as Z.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rendered rendered = Render(c.column, c.value, c.presentation, c.mode);
    // Every listed type renders with status 0; only the text differs.
    EXPECT_EQ(rendered.rc, 0);
    EXPECT_EQ(rendered.html, c.html);
  }
}

// Each of the four choices gets a checkbox numbered .1 to .4 by its place in the list, plus a
// hidden exist_ field with its code. Stored "\tB\tC\t" checks exactly Banana and Cherry.
TEST(QVOWnColumnRenderTest, MultipleChoiceChecksTheStoredChoices) {
  Rendered rendered = Render(MakeColumn(7, "200", kFourChoices), "\tB\tC\t", kInput, "entry");
  ASSERT_EQ(rendered.rc, 0);
  const std::string expected =
      "<input type=\"checkbox\" name=\"sv_COL000000001.1\" value=\"A\">Apple"
      "<input type=\"hidden\" name=\"exist_sv_COL000000001.1\" value=\"A\">"
      "<input type=\"checkbox\" name=\"sv_COL000000001.2\" value=\"B\" checked>Banana"
      "<input type=\"hidden\" name=\"exist_sv_COL000000001.2\" value=\"B\">"
      "<input type=\"checkbox\" name=\"sv_COL000000001.3\" value=\"C\" checked>Cherry"
      "<input type=\"hidden\" name=\"exist_sv_COL000000001.3\" value=\"C\">"
      "<input type=\"checkbox\" name=\"sv_COL000000001.4\" value=\"D\">Date"
      "<input type=\"hidden\" name=\"exist_sv_COL000000001.4\" value=\"D\">";
  EXPECT_EQ(rendered.html, expected);
}

// A date entry is a 4-character year box followed by month and day selects. Stored 20240315 marks
// option 03 and option 15, so two selects and two selected options appear. Option values are
// zero-padded while labels are not, as 03 shows 3.
TEST(QVOWnColumnRenderTest, DateSelectsTheStoredParts) {
  Rendered rendered = Render(MakeColumn(6), "20240315", kInput, "entry");
  ASSERT_EQ(rendered.rc, 0);
  const std::string& html = rendered.html;
  ExpectContains(html,
                 {"<input type=\"text\" name=\"sv_COL000000001.1\" value=\"2024\" "
                  "size=\"4\" maxlength=\"4\">\x94\x4e\n",
                  "<select name=\"sv_COL000000001.2\" size=\"1\">  <option value=\" \">--\n"
                  "  <option value=\"01\">1\n",
                  "  <option value=\"03\" selected>3\n", "  <option value=\"15\" selected>15\n",
                  "  <option value=\"12\">12\n</select>\x8c\x8e\n",
                  "  <option value=\"31\">31\n</select>\x93\xfa\n"});
  EXPECT_EQ(Count(html, " selected"), 2u);
  EXPECT_EQ(Count(html, "<select"), 2u);
}

// With suffix "2" every part's name ends in _2, and for this column the year box holds 24 with
// size 2. The other five parts are selects, each with one option selected: 03, 15, and 00 for
// hour, minute and second.
TEST(QVOWnColumnRenderTest, DateTimeHasSixPartsAndTwoDigitYears) {
  Rendered rendered =
      Render(MakeColumn(12, "14", "", "TYPE=2\t"), "20240315000000", kInput, "entry", "2");
  ASSERT_EQ(rendered.rc, 0);
  const std::string& html = rendered.html;
  ExpectContains(html,
                 {"name=\"sv_COL000000001.1_2\" value=\"24\" size=\"2\" maxlength=\"2\">",
                  "<select name=\"sv_COL000000001.6_2\"", "  <option value=\"00\" selected>0\n",
                  "  <option value=\"59\">59\n</select>\x95\x62\n"});
  EXPECT_EQ(Count(html, "<select"), 5u);
  EXPECT_EQ(Count(html, " selected"), 5u);
}

// For every presentation and mode, including export and search, the output must not contain the
// stored hash. A display writes 15 asterisks, an input carries the same mask as its value, and an
// empty stored value gives an empty input value.
TEST(QVOWnColumnRenderTest, PasswordNeverWritesItsStoredValue) {
  const char* hash = "$y$j9T$secret";
  const CdColumn column = MakeColumn(20, "100");
  struct Case {
    const char* presentation;
    const char* mode;
  };
  const Case cases[] = {{kInput, "entry"},   {kInput, "list"},    {kInput, "design"},
                        {kDisplay, "entry"}, {kDisplay, "list"},  {kDisplay, "export"},
                        {kInput, "search"},  {kDisplay, "search"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.presentation) + " " + c.mode);
    Rendered rendered = Render(column, hash, c.presentation, c.mode);
    EXPECT_EQ(rendered.rc, 0);
    EXPECT_EQ(rendered.html.find("secret"), std::string::npos);
  }
  EXPECT_EQ(Render(column, hash, kDisplay, "list").html, "***************");
  EXPECT_EQ(Render(column, hash, kInput, "entry").html,
            "<input type=\"password\" name=\"sv_COL000000001\" value=\"***************\" "
            "size=\"64\" maxlength=\"100\">");
  EXPECT_EQ(Render(column, "", kInput, "entry").html,
            "<input type=\"password\" name=\"sv_COL000000001\" value=\"\" size=\"64\" "
            "maxlength=\"100\">");
}

TEST(QVOWnColumnRenderTest, ValuesAreEscapedWholeShiftJisCharactersKept) {
  // 0x82 is a lead byte: the quote after it is no second byte and must still be escaped;
  // 0x83 0x5C is one character whose second byte is left alone.
  const std::string value = "<b>\x82\"&\x83\x5c";
  const std::string escaped = "&#60;b&#62;\x82&#34;&#38;\x83\x5c";
  // These types are checked as plain values in both presentations; the escaped form uses decimal
  // entities such as &#60; for <.
  for (int type : {3, 4, 5, 18, 19, 22, 23, 24}) {
    for (const char* presentation : {kInput, kDisplay}) {
      SCOPED_TRACE(std::to_string(type) + " " + presentation);
      Rendered rendered = Render(MakeColumn(type, "100"), value.c_str(), presentation, "entry");
      EXPECT_EQ(rendered.rc, 0);
      EXPECT_NE(rendered.html.find(escaped), std::string::npos) << rendered.html;
      EXPECT_EQ(rendered.html.find("<b>"), std::string::npos) << rendered.html;
    }
  }
  // The same text becomes the label of choice A, selected by "\tA\t" for type 7 and by "A" for the
  // others, so the label's escaping is checked too.
  const std::string choices = "\tA:" + value;
  for (int type : {7, 8, 9}) {
    for (const char* presentation : {kInput, kDisplay}) {
      SCOPED_TRACE(std::to_string(type) + " choice " + presentation);
      Rendered rendered = Render(MakeColumn(type, "100", choices.c_str()),
                                 type == 7 ? "\tA\t" : "A", presentation, "entry");
      EXPECT_NE(rendered.html.find(escaped), std::string::npos) << rendered.html;
      EXPECT_EQ(rendered.html.find("<b>"), std::string::npos) << rendered.html;
    }
  }
}

// In entry and design the escaped note follows the field after a <BR>, inside a colored FONT
// element; list and search show the value alone.
TEST(QVOWnColumnRenderTest, NoteFollowsTheFieldInEntryAndDesign) {
  const CdColumn column = MakeColumn(3);
  struct Case {
    const char* mode;
    const char* html;
  };
  const Case cases[] = {
      {"entry", "x<BR><FONT color=\"#0080ff\">a&#60;b</FONT>"},
      {"design", "x<BR><FONT color=\"#0080ff\">a&#60;b</FONT>"},
      {"list", "x"},
      {"search", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    QVOWnColumnField field;
    field.column = &column;
    field.value = "x";
    field.note = "a<b";
    field.presentation = kDisplay;
    field.mode = c.mode;
    std::string html;
    EXPECT_EQ(QVOWnRenderColumn(field, &html), 0);
    EXPECT_EQ(html, c.html);
  }
}

// Export writes one CSV field without HTML escaping. A comma or quote wraps the field in quotes
// and doubles the inner quote. Multiple-choice labels join with a colon instead of the slash used
// in display, and a password is masked as in display.
TEST(QVOWnColumnRenderTest, ExportDisplayIsOneCsvField) {
  struct Case {
    const char* what;
    CdColumn column;
    const char* value;
    const char* csv;
  };
  const Case cases[] = {
      {"plain text", MakeColumn(3), "a<b", "a<b"},
      {"text with a comma and a quote", MakeColumn(3), "a,\"b", "\"a,\"\"b\""},
      {"multiple choice labels", MakeColumn(7, "200", kFourChoices), "\tB\tD\t", "Banana:Date"},
      {"single choice label", MakeColumn(8, "20", kFourChoices), "C", "Cherry"},
      {"password", MakeColumn(20), "$y$hash", "***************"},
      {"empty", MakeColumn(3), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rendered rendered = Render(c.column, c.value, kDisplay, "export");
    EXPECT_EQ(rendered.rc, 0);
    EXPECT_EQ(rendered.html, c.csv);
  }
}

// A display of type 16 shows the attachment icon when attachment_count is above zero and <BR> when
// it is zero.
TEST(QVOWnColumnRenderTest, AttachmentMarkShowsWhenThereIsOne) {
  const CdColumn column = MakeColumn(16);
  for (int count : {0, 1, 3}) {
    SCOPED_TRACE(count);
    QVOWnColumnField field;
    field.column = &column;
    field.name = "sv_COL000000001";
    field.presentation = kDisplay;
    field.mode = "list";
    field.attachment_count = count;
    std::string html;
    EXPECT_EQ(QVOWnRenderColumn(field, &html), 0);
    EXPECT_EQ(html, count == 0 ? "<BR>" : "<IMG src=\"/qvoimg/common/ic_attach.gif\">");
  }
}

// Covers all four combinations of customer_select and customer_create: each one that is false adds
// disabled=true to its button. The code's text input is written with size 40 and maxlength 127 in
// every case.
TEST(QVOWnColumnRenderTest, CustomerButtonsDisabledWhenNotAllowed) {
  const CdColumn column = MakeColumn(22);
  for (bool select : {false, true}) {
    for (bool create : {false, true}) {
      SCOPED_TRACE(std::to_string(select) + std::to_string(create));
      QVOWnColumnField field;
      field.column = &column;
      field.name = "sv_COL000000002";
      field.value = "ACME";
      field.presentation = kInput;
      field.mode = "entry";
      field.customer_select = select;
      field.customer_create = create;
      std::string html;
      ASSERT_EQ(QVOWnRenderColumn(field, &html), 0);
      const std::string select_button =
          "<INPUT name=\"s_sv_COL000000002\" type=\"submit\" "
          "value=\" \x8c\xda\x8b\x71\x91\x49\x91\xf0 \"";
      const std::string create_button =
          "<INPUT name=\"s_sv_addcsm\" type=\"button\" value=\" \x8c\xda\x8b\x71\x93\x6f\x98\x5e "
          "\" onClick=\"doCreateCsm(form, form.sv_COL000000002)\"";
      // The expected button text runs up to its closing >, so disabled=true must be the last
      // attribute.
      EXPECT_NE(html.find(select_button + (select ? ">" : " disabled=true>")), std::string::npos)
          << html;
      EXPECT_NE(html.find(create_button + (create ? ">" : " disabled=true>")), std::string::npos)
          << html;
      EXPECT_NE(html.find("type=\"text\" size=\"40\" maxlength=\"127\" value=\"ACME\">"),
                std::string::npos);
    }
  }
}

// The same looked-up name renders for two types. Type 23 shows the escaped name followed by a
// labelled code in parentheses, and type 22 shows a label before the name alone.
TEST(QVOWnColumnRenderTest, LookedUpNamesBesideCodes) {
  QVOWnColumnField field;
  const CdColumn company = MakeColumn(23);
  field.column = &company;
  field.name = "sv_COL000000003";
  field.value = "C01";
  field.lookup_name = "Acme & Co";
  field.presentation = kDisplay;
  field.mode = "list";
  std::string html;
  ASSERT_EQ(QVOWnRenderColumn(field, &html), 0);
  EXPECT_EQ(html,
            "Acme &#38; Co(\x83\x52\x81\x5b\x83\x68\x81\x46"
            "C01)");
  const CdColumn customer = MakeColumn(22);
  field.column = &customer;
  // Cleared so that the second expectation sees only the second call's output.
  html.clear();
  ASSERT_EQ(QVOWnRenderColumn(field, &html), 0);
  EXPECT_EQ(html, "\x8c\xda\x8b\x71\x96\xbc: Acme &#38; Co");
}

// Sweeps sixteen types across five modes and both presentations with an empty value. Each must
// return 0 and write something, except that export may write nothing and type 20 may write nothing
// in search.
TEST(QVOWnColumnRenderTest, EveryTypeRendersInEveryModeAndPresentation) {
  for (int type : {3, 4, 5, 6, 7, 8, 9, 12, 16, 17, 18, 19, 20, 22, 23, 24}) {
    const CdColumn column = MakeColumn(type, "20", kFourChoices);
    for (const char* mode : {"entry", "search", "design", "list", "export"}) {
      for (const char* presentation : {kInput, kDisplay}) {
        SCOPED_TRACE(std::to_string(type) + " " + mode + " " + presentation);
        Rendered rendered = Render(column, "", presentation, mode);
        EXPECT_EQ(rendered.rc, 0);
        const bool empty_allowed =
            std::string(mode) == "export" || (type == 20 && std::string(mode) == "search");
        if (!empty_allowed) {
          EXPECT_FALSE(rendered.html.empty());
        }
      }
    }
  }
}

// Types outside the known set return kCdDBErrColumnType and leave the string as it was, note
// included; a field left at its defaults also fails and writes nothing.
TEST(QVOWnColumnRenderTest, UnknownTypeWritesNothing) {
  for (int type : {0, 1, 2, 10, 11, 13, 21, 25, -1}) {
    SCOPED_TRACE(type);
    QVOWnColumnField field;
    const CdColumn column = MakeColumn(type);
    field.column = &column;
    field.value = "x";
    field.note = "note";
    field.presentation = kInput;
    field.mode = "entry";
    std::string html = "kept";
    EXPECT_EQ(QVOWnRenderColumn(field, &html), kCdDBErrColumnType);
    EXPECT_EQ(html, "kept");
  }
  QVOWnColumnField field;
  std::string html;
  EXPECT_NE(QVOWnRenderColumn(field, &html), 0);
  EXPECT_TRUE(html.empty());
}

}  // namespace
