/*
 * Exercises DovNUTemplateToOutput, which loads a template file once and cuts a piece out of it by
 * marks or line numbers. It then fills $name$ placeholders, upper-cases tag markup, fills form
 * controls from stored values, and writes the piece to a string or to standard output.
 * TemplateTest gives each test a fresh temporary directory and renderer: UseTemplate writes the
 * file and calls SetFile, and Render calls Output into a string seeded with stale text. Many cases
 * put CP932 lead bytes next to markup to pin down how scanning steps over two-byte characters. A
 * plain byte walk driven by a seeded random generator cross-checks UpperTags and FindChar.
 */
#include "template/DovNUTemplateToOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "TempDir.h"
#include "template/DovNUTemplateStatus.h"

namespace {

using namespace std::string_literals;

// A lead byte before markup. No markup byte can end a two-byte character, so the lead byte
// stands alone and the markup after it counts as markup.
const std::string kLeadDollar = "\x81$";
const std::string kLeadLess = "\x81<";
const std::string kLeadGreater = "\x81>";
const std::string kLeadQuote = "\x81\"";
// Real CP932 characters whose second byte is a backslash: "表" and "ソ".
const std::string kHyou = "\x95\x5c";
const std::string kSo = "\x83\x5c";

class TemplateTest : public ::testing::Test {
 protected:
  // Writes `text` as the template file and points the renderer at it.
  void UseTemplate(DovNUTemplateToOutput* renderer, const std::string& text) {
    path_ = dir_.File("page.html");
    qvotest::WriteFile(path_, text);
    // ASSERT_EQ returns only from this void helper, so a failed SetFile is reported but the
    // calling test carries on.
    ASSERT_EQ(renderer->SetFile(path_.c_str()), kTplOk);
  }
  void UseTemplate(const std::string& text) { UseTemplate(&renderer_, text); }

  // The current piece, filled; fails the test when Output fails.
  std::string Render(DovNUTemplateToOutput* renderer) {
    // Seeded with text so that a call which appends instead of replacing, or leaves the string
    // untouched, is caught.
    std::string out = "stale";
    EXPECT_EQ(renderer->Output(&out), kTplOk);
    return out;
  }
  std::string Render() { return Render(&renderer_); }

  void Set(const char* name, const char* value, int mode = 0) {
    // The mode goes straight to SetValue; mode 1 stores the value HTML-escaped, as
    // SetValueAndRemoveValue shows.
    ASSERT_EQ(renderer_.SetValue(name, value, mode), kTplOk) << name;
  }

  // Declared first, so it is destroyed last: the directory and template file are removed only
  // after renderer_ is gone.
  qvotest::TempDir dir_;
  std::string path_;
  DovNUTemplateToOutput renderer_;
};

// Points standard output at a file for the life of the object.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) {
    // Output buffered before the redirect is flushed to the real standard output, not into the
    // file.
    fflush(stdout);
    // The original descriptor is kept so the destructor can put it back with dup2.
    saved_ = dup(STDOUT_FILENO);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Descriptor 1 now refers to the file, so the separate descriptor can be closed at once.
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutToFile() {
    // Drop whatever a failed write left in the buffer, so it never reaches the real output.
    __fpurge(stdout);
    clearerr(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

 private:
  int saved_ = -1;
};

// --- Cutting pieces ---------------------------------------------------------------------

TEST_F(TemplateTest, CutPieceByMarksAndLines) {
  const std::string content =
      "L1 head\n"
      "<!--a-->\n"
      "L3\n"
      "<!--b-->\n"
      "L5\n"
      "<!--a-->\n"
      "L7\n"
      "  <!--d-->\n"
      "<!--c--> trailing text\n"
      "L10";
  struct Case {
    const char* start_mark;
    const char* end_mark;
    int start_line;
    int end_line;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, 1, 0, nullptr},  // nullptr expected: the whole content
      {nullptr, "<!--b-->", 1, 0, "L1 head\n<!--a-->\nL3\n"},
      {"<!--a-->", "<!--b-->", 1, 0, "L3\n"},
      // The last start mark above the end counts; the end line may carry more text.
      {"<!--a-->", "<!--c-->", 1, 0, "L7\n  <!--d-->\n"},
      // The end mark is searched from the top: above the start it gives nothing.
      {"<!--c-->", "<!--b-->", 1, 0, ""},
      {"<!--none-->", "<!--b-->", 1, 0, "L1 head\n<!--a-->\nL3\n"},
      {"<!--a-->", "<!--none-->", 1, 0, "L7\n  <!--d-->\n<!--c--> trailing text\nL10"},
      // A mark preceded by blanks is not a mark.
      {nullptr, "<!--d-->", 1, 0, nullptr},
      {"<!--d-->", nullptr, 1, 0, nullptr},
      {nullptr, nullptr, 3, 5, "L3\n<!--b-->\nL5\n"},
      {nullptr, nullptr, 10, 0, "L10"},
      {nullptr, nullptr, 5, 3, ""},
      {nullptr, nullptr, 0, 2, "L1 head\n<!--a-->\n"},
      {nullptr, nullptr, 11, 2, "L1 head\n<!--a-->\n"},  // no such start line: from the top
      {nullptr, nullptr, 9, 99, "<!--c--> trailing text\nL10"},
      {nullptr, "<!--b-->", 2, 0, "<!--a-->\nL3\n"},
      {nullptr, "<!--b-->", 4, 0, ""},  // the start line is the end mark line
      {"<!--a-->", nullptr, 1, 4, "L3\n<!--b-->\n"},
  };
  for (const Case& c : cases) {
    // A fresh renderer per case, so marks and line settings from the case before cannot carry
    // over.
    DovNUTemplateToOutput renderer;
    UseTemplate(&renderer, content);
    ASSERT_EQ(renderer.SetStartMark(c.start_mark), kTplOk);
    ASSERT_EQ(renderer.SetEndMark(c.end_mark), kTplOk);
    ASSERT_EQ(renderer.SetStartLine(c.start_line), kTplOk);
    ASSERT_EQ(renderer.SetEndLine(c.end_line), kTplOk);
    std::string expected = c.expected == nullptr ? content : c.expected;
    EXPECT_EQ(Render(&renderer), expected)
        << "start " << (c.start_mark ? c.start_mark : "-") << " end "
        << (c.end_mark ? c.end_mark : "-") << " lines " << c.start_line << ".." << c.end_line;
  }
}

TEST_F(TemplateTest, StartMarkOnLastLineGivesEmptyPiece) {
  // A start mark on the last line leaves nothing after it, whether or not the file ends with a
  // line feed.
  for (const char* content : {"x\n<!--e-->", "x\n<!--e-->\n"}) {
    DovNUTemplateToOutput renderer;
    UseTemplate(&renderer, content);
    ASSERT_EQ(renderer.SetStartMark("<!--e-->"), kTplOk);
    EXPECT_EQ(Render(&renderer), "") << content;
  }
}

TEST_F(TemplateTest, PageWrittenInPiecesReusesLoadedContent) {
  // Each Output call below writes one piece of the same page, with the marks moved between calls.
  UseTemplate(
      "<html>\n<!--meta_s-->\n<!--meta_e-->\n<body>$who$\n<!--menu_s-->\nmenu\n"
      "<!--menu_e-->\n</body>\n");
  Set("who", "me");
  ASSERT_EQ(renderer_.SetEndMark("<!--meta_s-->"), kTplOk);
  EXPECT_EQ(Render(), "<HTML>\n");
  // The file is read once: the later pieces come from memory.
  ASSERT_EQ(unlink(path_.c_str()), 0);
  ASSERT_EQ(renderer_.SetStartMark("<!--meta_e-->"), kTplOk);
  ASSERT_EQ(renderer_.SetEndMark("<!--menu_s-->"), kTplOk);
  EXPECT_EQ(Render(), "<BODY>me\n");
  ASSERT_EQ(renderer_.SetStartMark("<!--menu_e-->"), kTplOk);
  ASSERT_EQ(renderer_.SetEndMark(nullptr), kTplOk);
  EXPECT_EQ(Render(), "</BODY>\n");
  // SetFile drops the content, so the deleted file is missed now.
  ASSERT_EQ(renderer_.SetFile(path_.c_str()), kTplOk);
  std::string out = "stale";
  // A failed load still empties the output string.
  EXPECT_EQ(renderer_.Output(&out), kTplErrOpen);
  EXPECT_EQ(out, "");
  // A new file with the same marks on other lines: the pieces follow the new file.
  UseTemplate("<p>\nrow\n<!--menu_s-->\nx\n<!--menu_e-->\nend\n");
  ASSERT_EQ(renderer_.SetStartMark("<!--menu_s-->"), kTplOk);
  ASSERT_EQ(renderer_.SetEndMark("<!--menu_e-->"), kTplOk);
  EXPECT_EQ(Render(), "x\n");
  ASSERT_EQ(renderer_.SetStartMark("<!--menu_e-->"), kTplOk);
  ASSERT_EQ(renderer_.SetEndMark(nullptr), kTplOk);
  EXPECT_EQ(Render(), "end\n");
}

TEST_F(TemplateTest, MarkAndPathLimits) {
  std::string mark(DovNUTemplateToOutput::kMaxMarkLength, 'm');
  UseTemplate("a\n" + mark + "\nb\n");
  EXPECT_EQ(renderer_.SetStartMark(mark.c_str()), kTplOk);
  // One byte over kMaxMarkLength is refused by both setters.
  EXPECT_EQ(renderer_.SetStartMark((mark + "m").c_str()), kTplErrArgument);
  EXPECT_EQ(renderer_.SetEndMark((mark + "m").c_str()), kTplErrArgument);
  EXPECT_EQ(Render(), "b\n");  // the refused mark left the kept one in force

  // A path one byte over kMaxPathLength, a null path and an empty path are refused without
  // touching the path in force.
  std::string path(DovNUTemplateToOutput::kMaxPathLength + 1, 'p');
  EXPECT_EQ(renderer_.SetFile(path.c_str()), kTplErrArgument);
  EXPECT_EQ(renderer_.SetFile(nullptr), kTplErrArgument);
  EXPECT_EQ(renderer_.SetFile(""), kTplErrArgument);
  EXPECT_EQ(Render(), "b\n");  // still the template set before
}

// --- Loading ------------------------------------------------------------------------------

TEST_F(TemplateTest, LoadFailures) {
  DovNUTemplateToOutput unset;
  std::string out = "stale";
  // Output with no path set is an argument error, and the output string is emptied all the same.
  EXPECT_EQ(unset.Output(&out), kTplErrArgument);  // no template path
  EXPECT_EQ(out, "");

  DovNUTemplateToOutput missing;
  ASSERT_EQ(missing.SetFile(dir_.File("missing.html").c_str()), kTplOk);
  // A missing file fails at open.
  EXPECT_EQ(missing.Output(&out), kTplErrOpen);

  DovNUTemplateToOutput directory;
  ASSERT_EQ(directory.SetFile(dir_.path().c_str()), kTplOk);
  // A directory opens but cannot be read as a file, so the failure is reported at read.
  EXPECT_EQ(directory.Output(&out), kTplErrRead);

  std::string content = "stale";
  // LoadFile checks its own arguments: a null or empty path and a null output are refused.
  EXPECT_EQ(renderer_.LoadFile(nullptr, &content), kTplErrArgument);
  EXPECT_EQ(renderer_.LoadFile("", &content), kTplErrArgument);
  EXPECT_EQ(renderer_.LoadFile(dir_.path().c_str(), nullptr), kTplErrArgument);
}

TEST_F(TemplateTest, LoadRefusesFileOfTwoGigabytes) {
  std::string path = dir_.File("huge.html");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  int truncated = ftruncate(fd, 2147483647);  // sparse: no disk space is used
  close(fd);
  if (truncated != 0) GTEST_SKIP() << "the file system refuses a sparse file";
  std::string content = "stale";
  // 2147483647 bytes, one byte under two gibibytes, is already refused as too large, and the
  // content string is emptied.
  EXPECT_EQ(renderer_.LoadFile(path.c_str(), &content), kTplErrTooLarge);
  EXPECT_EQ(content, "");
}

TEST_F(TemplateTest, EmptyFileAndEmptyPieceWriteNothing) {
  UseTemplate("");
  EXPECT_EQ(Render(), "");
  std::string captured = dir_.File("stdout");
  {
    StdoutToFile redirect(captured);
    // With a null output string, Output writes the piece to standard output; an empty piece writes
    // nothing at all.
    EXPECT_EQ(renderer_.Output(nullptr), kTplOk);
    // The flush must come before the redirect ends, since its destructor purges the stdout buffer
    // and would drop these bytes.
    fflush(stdout);
  }
  EXPECT_EQ(qvotest::ReadFile(captured), "");
}

// --- Standard output ------------------------------------------------------------------------

TEST_F(TemplateTest, OutputWritesFilledPieceToStandardOutput) {
  // The page carries a NUL byte after a lone lead byte, so Output must write by length and pass
  // both bytes through; kHyou checks that a backslash second byte is kept.
  std::string page = "<p>$v$</p>\n" + kHyou + "\x81\0tail"s;
  UseTemplate(page);
  Set("v", "x");
  std::string captured = dir_.File("stdout");
  {
    StdoutToFile redirect(captured);
    EXPECT_EQ(renderer_.Output(nullptr), kTplOk);
    fflush(stdout);
  }
  EXPECT_EQ(qvotest::ReadFile(captured), "<P>x</P>\n" + kHyou + "\x81\0tail"s);
}

TEST_F(TemplateTest, FailedWriteToStandardOutputIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Writes to /dev/full fail for lack of space. A megabyte cannot sit in the stdio buffer, so the
  // failing write happens inside Output rather than at a later flush.
  UseTemplate(std::string(1 << 20, 'x'));  // larger than any stdio buffer
  StdoutToFile redirect("/dev/full");
  EXPECT_EQ(renderer_.Output(nullptr), kTplErrWrite);
}

// --- Values and placeholders --------------------------------------------------------------

TEST_F(TemplateTest, SetValueAndRemoveValue) {
  EXPECT_EQ(renderer_.SetValue(nullptr, "v", 0), kTplErrArgument);
  // A null or empty name is refused.
  EXPECT_EQ(renderer_.SetValue("", "v", 0), kTplErrArgument);
  Set("a", "first");
  Set("a", "second");  // the first pair stays in force
  Set("n", nullptr);   // stored as the empty text
  Set("e", "<&>", 1);
  UseTemplate("[$a$][$n$][$e$]");
  EXPECT_EQ(Render(), "[first][][&lt;&amp;&gt;]");
  // RemoveValue returns how many pairs it removed: both pairs named "a" go at once.
  EXPECT_EQ(renderer_.RemoveValue("a"), 2);
  EXPECT_EQ(renderer_.RemoveValue("a"), 0);
  // With no value left, the placeholder stays as written.
  EXPECT_EQ(Render(), "[$a$][][&lt;&amp;&gt;]");
  Set("a", "third");
  EXPECT_EQ(Render(), "[third][][&lt;&amp;&gt;]");
  // A null name removes every pair. "third", "n" and "e" make 3, after which every placeholder is
  // left as written.
  EXPECT_EQ(renderer_.RemoveValue(nullptr), 3);
  EXPECT_EQ(Render(), "[$a$][$n$][$e$]");
}

TEST_F(TemplateTest, ReplaceVars) {
  Set("name", "Tom");
  Set("empty", "");
  Set("self", "$name$");
  Set("sjis", kHyou.c_str());
  struct Case {
    std::string text;
    std::string expected;
  };
  // Trace of "$" + kLeadDollar + "$": the first two signs enclose the one-byte name 0x81, which is
  // not stored, so that part stays. The final sign has no partner and is dropped.
  const Case cases[] = {
      {"Hi $name$!", "Hi Tom!"},
      {"$price$ each", "$price$ each"},  // unknown placeholders stay
      {"cost 5$ each", "cost 5 each"},   // a lone dollar sign is dropped
      {"[$empty$]", "[]"},
      {"$name$$name$", "TomTom"},
      {"a$$b", "a$$b"},      // the empty name is never stored
      {"$self$", "$name$"},  // inserted values are not searched again
      {"$sjis$" + kSo, kHyou + kSo},
      // A "$" after a lead byte is a placeholder sign all the same.
      {kLeadDollar + "name$ x", "\x81Tom x"},
      {"$" + kLeadDollar + "$", "$\x81$"},
      {"\x82\xa0$name$", "\x82\xa0Tom"},
      {"tail \x82", "tail \x82"},  // a character cut at the end
      {"$name", "name"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    ASSERT_EQ(renderer_.ReplaceVars(c.text, &out), kTplOk);
    EXPECT_EQ(out, c.expected) << c.text;
  }
  EXPECT_EQ(renderer_.ReplaceVars("x", nullptr), kTplErrArgument);
}

TEST_F(TemplateTest, PlaceholderNameLengthLimit) {
  // A name exactly kMaxNameLength long is used. One byte longer is still accepted by SetValue and
  // found by RemoveValue, but it is never matched in the text.
  std::string longest(DovNUTemplateToOutput::kMaxNameLength, 'n');
  std::string too_long = longest + "n";
  Set(longest.c_str(), "kept");
  Set(too_long.c_str(), "never used");
  std::string out;
  ASSERT_EQ(renderer_.ReplaceVars("$" + longest + "$", &out), kTplOk);
  EXPECT_EQ(out, "kept");
  ASSERT_EQ(renderer_.ReplaceVars("$" + too_long + "$", &out), kTplOk);
  EXPECT_EQ(out, "$" + too_long + "$");
  EXPECT_EQ(renderer_.RemoveValue(too_long.c_str()), 1);
}

TEST_F(TemplateTest, InsertedMarkupIsUpperCasedAndFilled) {
  Set("row", "<input type=checkbox name=c> bold");
  Set("c", "1");
  UseTemplate("<td>$row$</td>");
  // Filling runs on the text after values are inserted. The inserted INPUT is upper-cased and,
  // since c is "1", gets CHECKED right after its tag name.
  EXPECT_EQ(Render(), "<TD><INPUT CHECKED TYPE=checkbox NAME=c> bold</TD>");
}

// --- Upper-casing -------------------------------------------------------------------------

TEST_F(TemplateTest, UpperTags) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"<input type=checkbox name=a>", "<INPUT TYPE=checkbox NAME=a>"},
      {"<a href=\"x.html\">link</a>", "<A HREF=\"x.html\">link</A>"},
      {"<input value=abc def>", "<INPUT VALUE=abc DEF>"},
      {"say \"hi\" <b>", "say \"hi\" <B>"},
      {"x <!-- <b>c</b> --> y <i>", "x <!-- <b>c</b> --> y <I>"},
      {"<p <!-- c --> q>", "<P <!-- c --> Q>"},
      {"<!-- open", "<!-- open"},
      // A ">" inside quotes still ends the tag.
      {"<img alt=\"a>b\" src=x>", "<IMG ALT=\"a>b\" src=x>"},
      // A "<" in script text starts a tag.
      {"if (a < b) c", "if (a < B) C"},
      // Second bytes are never letters of a tag name, nor markup.
      {"<\x82"
       "ab>",
       "<\x82"
       "aB>"},
      {"<\x82"
       "\x82"
       "ab>",
       "<\x82"
       "\x82"
       "AB>"},
      // Markup after a lead byte is markup.
      {"<p title=x" + kLeadGreater + "y>z", "<P TITLE=x" + kLeadGreater + "y>z"},
      {"<a" + kLeadQuote + "b>", "<A" + kLeadQuote + "b>"},
      {"<a\x81 b=c>", "<A\x81 B=c>"},
      {"<a\x82", "<A\x82"},  // a character cut at the end
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ASSERT_EQ(renderer_.UpperTags(&text), kTplOk);
    EXPECT_EQ(text, c.expected) << c.text;
  }
  EXPECT_EQ(renderer_.UpperTags(nullptr), kTplErrArgument);
}

// --- Attributes ---------------------------------------------------------------------------

TEST_F(TemplateTest, FindAttr) {
  struct Case {
    std::string tag;
    const char* attribute;
    int found;
    std::string value;
  };
  const Case cases[] = {
      {"<INPUT NAME=\"a b\" TYPE=x>", "NAME", 1, "a b"},
      {"<INPUT NAME=a>", "NAME", 1, "a"},
      {"<INPUT NAME=a TYPE=x>", "TYPE", 1, "x"},
      {"<INPUT NAME=>", "NAME", 1, ""},
      {"<INPUT TYPE=x>", "NAME", 0, ""},
      {"<INPUT TYPE=x>NAME=a", "NAME", 0, ""},  // beyond the tag's ">"
      {"<INPUT NAME=\"abc>", "NAME", 1, "abc"},
      {"<INPUT NAME=abc", "NAME", 1, "abc"},
      // A quote or ">" after a lead byte ends the value.
      {"<INPUT NAME=\"x" + kLeadQuote + "y\">", "NAME", 1, "x\x81"},
      {"<INPUT NAME=x" + kLeadGreater + "y>", "NAME", 1, "x\x81"},
      // 0x82 0x4E is one character: no "NAME=" starts inside it, but after a pair of lead
      // bytes the "N" starts a character.
      {"<INPUT \x82NAME=a>", "NAME", 0, ""},
      {"<INPUT \x82\x82NAME=a>", "NAME", 1, "a"},
      {"<INPUT \x82\x82\x82NAME=a>", "NAME", 0, ""},
      {"<INPUT NAME", "NAME", 0, ""},
      {"", "NAME", 0, ""},
  };
  for (const Case& c : cases) {
    std::string_view value = "stale";
    EXPECT_EQ(renderer_.FindAttr(c.tag, c.attribute, &value), c.found) << c.tag;
    EXPECT_EQ(value, c.value) << c.tag;
  }
  std::string_view value;
  EXPECT_EQ(renderer_.FindAttr("<INPUT NAME=a>", nullptr, &value), kTplErrArgument);
  EXPECT_EQ(renderer_.FindAttr("<INPUT NAME=a>", "", &value), kTplErrArgument);
  EXPECT_EQ(renderer_.FindAttr("<INPUT NAME=a>", "NAME", nullptr), kTplErrArgument);

  Set("a", "stored");
  EXPECT_EQ(renderer_.LookupAttr("<INPUT NAME=a>", "NAME", &value), 1);
  EXPECT_EQ(value, "stored");
  EXPECT_EQ(renderer_.LookupAttr("<INPUT NAME=b>", "NAME", &value), 0);
  EXPECT_EQ(renderer_.LookupAttr("<INPUT>", "NAME", &value), 0);
}

// --- Form controls ------------------------------------------------------------------------

TEST_F(TemplateTest, FillForm) {
  struct Case {
    std::string text;
    std::string expected;
  };
  Set("a", "1");
  Set("off", "0");
  Set("r", "2");
  Set("q", "1");
  Set("s", "3");
  Set("m", "new");
  Set("n", "v");
  Set(std::string(64, 'L').c_str(), "v");
  Set("big", std::string(64, '1').c_str());
  // A checkbox whose value is "1" gets CHECKED after the tag name, any other value removes
  // CHECKED, and an unset name leaves the tag alone. A radio or OPTION is chosen by position, so
  // "2" marks the second radio named r and "3" the third OPTION, with the mark dropped elsewhere.
  // A TEXTAREA's old text up to its close tag becomes a line feed and the value. A named INPUT
  // gets VALUE="v" after its tag name, or in place of an existing VALUE.
  const Case cases[] = {
      {"<input type=checkbox name=a>", "<INPUT CHECKED TYPE=checkbox NAME=a>"},
      {"<Input Type=\"CheckBox\" Name=\"a\">", "<INPUT CHECKED TYPE=\"CheckBox\" NAME=\"a\">"},
      {"<input checked type=checkbox name=a>", "<INPUT CHECKED TYPE=checkbox NAME=a>"},
      {"<input type=checkbox name=off checked>", "<INPUT TYPE=checkbox NAME=off>"},
      {"<input type=checkbox name=unset checked>", "<INPUT TYPE=checkbox NAME=unset CHECKED>"},
      // Radio buttons of one name are numbered 1, 2, ... in template order.
      {"<input type=radio name=r checked>\n<input type=radio name=r>\n"
       "<input type=radio name=r checked>",
       "<INPUT TYPE=radio NAME=r>\n<INPUT CHECKED TYPE=radio NAME=r>\n"
       "<INPUT TYPE=radio NAME=r>"},
      // Another NAME in between starts the count again.
      {"<input type=radio name=r><input type=radio name=q><input type=radio name=r>",
       "<INPUT TYPE=radio NAME=r><INPUT CHECKED TYPE=radio NAME=q><INPUT TYPE=radio NAME=r>"},
      {"<select name=s><option>a<option selected>b<option>c</select>",
       "<SELECT NAME=s><OPTION>a<OPTION>b<OPTION SELECTED>c</SELECT>"},
      {"<select name=s><option>a<option>b<option selected>c</select>",
       "<SELECT NAME=s><OPTION>a<OPTION>b<OPTION SELECTED>c</SELECT>"},
      {"<select name=t><option>a<option selected>b</select>",
       "<SELECT NAME=t><OPTION>a<OPTION SELECTED>b</SELECT>"},
      // A SELECT value too long for a position selects nothing.
      {"<select name=big><option selected>a</select>",
       "<SELECT NAME=big><OPTION SELECTED>a</SELECT>"},
      {"<textarea name=m>old <b>text</b></textarea>!", "<TEXTAREA NAME=m>\nnew</TEXTAREA>!"},
      {"<textarea name=x>old <b>text</b></textarea>!",
       "<TEXTAREA NAME=x>old <B>text</B></TEXTAREA>!"},
      {"<textarea name=m>never closed <b>", "<TEXTAREA NAME=m>\nnewnever closed <B>"},
      {"<input type=text name=n>", "<INPUT VALUE=\"v\"  TYPE=text NAME=n>"},
      {"<input name=n value=\"old\" size=3>", "<INPUT NAME=n VALUE=\"v\"  SIZE=3>"},
      {"<input name=n value=old size=3>", "<INPUT NAME=n VALUE=\"v\" SIZE=3>"},
      {"<input name=n value=old>", "<INPUT NAME=n VALUE=\"v\" >"},
      {"<input name=n value=\"old>", "<INPUT NAME=n VALUE=\"v\" >"},
      {"<input type=hidden name=unset value=1>", "<INPUT TYPE=hidden NAME=unset VALUE=1>"},
      {"<input type=submit value=go>", "<INPUT TYPE=submit VALUE=go>"},
      // An INPUT NAME too long to remember leaves the tag as written.
      {"<input name=" + std::string(64, 'L') + ">", "<INPUT NAME=" + std::string(64, 'L') + ">"},
      // Unterminated tags: no ">" at all ends the tag at its line feed, or at the end.
      {"<input name=n", "<INPUT VALUE=\"v\"  NAME=n"},
      {"<input name=n \nrest", "<INPUT VALUE=\"v\"  NAME=n \nREST"},
      {"<b>x</b> <", "<B>x</B> <"},
      // A lead byte does not hide the markup after it.
      {kLeadLess + "input name=n>", kLeadLess + "INPUT VALUE=\"v\"  NAME=n>"},
      {"<input type=text name=n title=\"" + kLeadGreater + "\">",
       "<INPUT VALUE=\"v\"  TYPE=text NAME=n TITLE=\"" + kLeadGreater + "\">"},
      {"<input name=n>" + kHyou + kSo, "<INPUT VALUE=\"v\"  NAME=n>" + kHyou + kSo},
      {"<input name=n>\x82", "<INPUT VALUE=\"v\"  NAME=n>\x82"},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    ASSERT_EQ(renderer_.FillForm(c.text, &out), kTplOk) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

// With r and s both "1", the first radio and the first OPTION are chosen on both calls; a count
// kept across calls would move the second call past them.
TEST_F(TemplateTest, FillCountersStartAgainWithEachPiece) {
  Set("r", "1");
  Set("s", "1");
  UseTemplate("<input type=radio name=r><select name=s><option>a<option>b\n");
  EXPECT_EQ(Render(),
            "<INPUT CHECKED TYPE=radio NAME=r><SELECT NAME=s><OPTION SELECTED>a<OPTION>b\n");
  EXPECT_EQ(Render(),
            "<INPUT CHECKED TYPE=radio NAME=r><SELECT NAME=s><OPTION SELECTED>a<OPTION>b\n");
}

// Each fill step checks the tag it is given: FillInput refuses SELECT and FillOption refuses
// INPUT. The output pointer is required, and for FillTextarea so is the filled flag.
TEST_F(TemplateTest, FormStepsRefuseWrongTags) {
  std::string out;
  bool filled = true;
  EXPECT_EQ(renderer_.FillInput("<SELECT>", &out), kTplErrArgument);
  EXPECT_EQ(renderer_.FillOption("<INPUT>", &out), kTplErrArgument);
  EXPECT_EQ(renderer_.FillSelect("<SELECT>", nullptr), kTplErrArgument);
  EXPECT_EQ(renderer_.FillTextarea("<TEXTAREA>", &out, nullptr), kTplErrArgument);
  // A TEXTAREA with no NAME is copied as it is, with filled set to false.
  EXPECT_EQ(renderer_.FillTextarea("<TEXTAREA>", &out, &filled), kTplOk);
  EXPECT_FALSE(filled);
  EXPECT_EQ(out, "<TEXTAREA>");
  EXPECT_EQ(renderer_.FillForm("x", nullptr), kTplErrArgument);
}

// --- Escaping -----------------------------------------------------------------------------

TEST_F(TemplateTest, Escape) {
  struct Case {
    std::string text;
    int mode;
    std::string expected;
  };
  // Mode 1 only replaces the five HTML characters. Mode 2 also turns a line end into <BR> and a
  // line feed, dropping the carriage return. Mode 3 adds links for http, https, ftp and mailto in
  // any letter case, each link ending at a quote, "<", blank, comma or two-byte character. Inside
  // HREF the URL is copied raw, so "&" and "'" are escaped only in the link text, and mailto links
  // get no target.
  const Case cases[] = {
      {"a&b\"c<d>e'f", 1, "a&amp;b&quot;c&lt;d&gt;e&#39;f"},
      {"a\r\nb", 1, "a\r\nb"},
      {"a\r\nb", 2, "a<BR>\nb"},
      {"http://x.jp", 2, "http://x.jp"},
      {"see http://x.com/a?b=1&c=2 now", 3,
       "see <A HREF=\"http://x.com/a?b=1&c=2\" target=\"new\">http://x.com/a?b=1&amp;c=2</A> "
       "now"},
      {"HTTPS://X.ORG<b>", 3,
       "<A HREF=\"HTTPS://X.ORG\" target=\"new\">HTTPS://X.ORG</A>&lt;b&gt;"},
      {"ftp://h/f\"x", 3, "<A HREF=\"ftp://h/f\" target=\"new\">ftp://h/f</A>&quot;x"},
      {"http://h/it's", 3, "<A HREF=\"http://h/it's\" target=\"new\">http://h/it&#39;s</A>"},
      {"http://" + kHyou, 3, "<A HREF=\"http://\" target=\"new\">http://</A>" + kHyou},
      {"mail MailTo:a.b@c-d.jp, ok", 3,
       "mail <A HREF=\"MailTo:a.b@c-d.jp\">MailTo:a.b@c-d.jp</A>, ok"},
      {"line\nhttp://a.b\n", 3,
       "line<BR>\n<A HREF=\"http://a.b\" target=\"new\">http://a.b</A><BR>\n"},
      // Two-byte characters are copied whole; a lead byte before markup is copied alone.
      {kLeadLess + kLeadQuote + kHyou, 1, "\x81&lt;\x81&quot;" + kHyou},
      {kHyou + "|\x83\x7c<", 1, kHyou + "|\x83\x7c&lt;"},
      {"a\x81", 3, "a\x81"},
      // A link never starts at the second byte of a character ("\x82h" is one).
      {"\x82http://x", 3, "\x82http://x"},
      {"\x82<http://x", 3, "\x82&lt;<A HREF=\"http://x\" target=\"new\">http://x</A>"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    ASSERT_EQ(renderer_.Escape(c.text.data(), c.text.data() + c.text.size(), &out, c.mode), kTplOk)
        << c.text;
    EXPECT_EQ(out, c.expected) << c.text << " mode " << c.mode;
  }
  const char* text = "a<b";
  std::string out = "stale";
  // A null end means the text runs to its NUL.
  ASSERT_EQ(renderer_.Escape(text, nullptr, &out, 1), kTplOk);
  EXPECT_EQ(out, "a&lt;b");
  // An end pointer limits the text, so one byte gives "a".
  ASSERT_EQ(renderer_.Escape(text, text + 1, &out, 1), kTplOk);
  EXPECT_EQ(out, "a");
  EXPECT_EQ(renderer_.Escape(nullptr, nullptr, &out, 1), kTplErrArgument);
  // An end before the begin, a null output and mode 0 are all refused, and the output is empty
  // after them.
  EXPECT_EQ(renderer_.Escape(text + 1, text, &out, 1), kTplErrArgument);
  EXPECT_EQ(renderer_.Escape(text, nullptr, nullptr, 1), kTplErrArgument);
  EXPECT_EQ(renderer_.Escape(text, nullptr, &out, 0), kTplErrArgument);
  EXPECT_EQ(out, "");
}

// Whatever byte comes before it, a character that means something in HTML is escaped.
TEST_F(TemplateTest, EscapeAfterEveryHighByte) {
  const std::pair<char, const char*> specials[] = {
      {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&#39;"}};
  // Per IsTrail, none of the five characters can be a second byte, so each is escaped and the high
  // byte before it is copied alone.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    for (const auto& [special, entity] : specials) {
      const std::string text = {static_cast<char>(byte), special, 'x'};
      for (int mode = 1; mode <= 3; ++mode) {
        std::string out;
        ASSERT_EQ(renderer_.Escape(text.c_str(), nullptr, &out, mode), kTplOk);
        EXPECT_EQ(out, std::string(1, static_cast<char>(byte)) + entity + "x")
            << "byte " << byte << " before " << special << " mode " << mode;
      }
    }
  }
}

// --- Large and broken input ---------------------------------------------------------------

TEST_F(TemplateTest, HugeLines) {
  const size_t kMegabyte = 1 << 20;
  Set("a", "A");
  Set("n", "v");
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  // Trace of the odd case: 1048577 lead bytes pair off as 524288 characters with one byte left
  // over. That byte takes the "n" of "name" as its second byte, so the tag holds "AME=n" rather
  // than a NAME and gets no VALUE.
  const Case cases[] = {
      {"text with placeholders", std::string(kMegabyte, 'x') + "$a$" + std::string(kMegabyte, 'y'),
       std::string(kMegabyte, 'x') + "A" + std::string(kMegabyte, 'y')},
      {"dollar signs", std::string(kMegabyte, '$'), std::string(kMegabyte, '$')},
      {"opening brackets without close", std::string(kMegabyte, '<'), std::string(kMegabyte, '<')},
      {"unterminated tag", "<input name=n " + std::string(kMegabyte, 'z'),
       "<INPUT VALUE=\"v\"  NAME=n " + std::string(kMegabyte, 'Z')},
      // A "<" is never a second byte, however many lead bytes come before it.
      {"lead bytes before a tag", std::string(kMegabyte + 1, '\x81') + "<b>",
       std::string(kMegabyte + 1, '\x81') + "<B>"},
      // An even run of lead bytes ends on a boundary; an odd one takes the "N" after it.
      {"even lead bytes", "<input " + std::string(kMegabyte, '\x81') + "name=n>",
       "<INPUT VALUE=\"v\"  " + std::string(kMegabyte, '\x81') + "NAME=n>"},
      {"odd lead bytes", "<input " + std::string(kMegabyte + 1, '\x81') + "name=n>",
       "<INPUT " + std::string(kMegabyte + 1, '\x81') + "nAME=n>"},
      {"filled textarea never closed", "<textarea name=n>" + std::string(kMegabyte, '<'),
       "<TEXTAREA NAME=n>\nv" + std::string(kMegabyte, '<')},
  };
  for (const Case& c : cases) {
    DovNUTemplateToOutput renderer;
    // A fresh renderer per case, given the same two values.
    ASSERT_EQ(renderer.SetValue("a", "A", 0), kTplOk);
    ASSERT_EQ(renderer.SetValue("n", "v", 0), kTplOk);
    UseTemplate(&renderer, c.text);
    std::string out = Render(&renderer);
    // Sizes are compared first and the texts only as a bool, so a mismatch does not print
    // megabytes into the failure message.
    EXPECT_EQ(out.size(), c.expected.size()) << c.label;
    EXPECT_TRUE(out == c.expected) << c.label;
  }
}

TEST_F(TemplateTest, CharacterCutAtEndOfPiece) {
  // The first piece ends in a lead byte before a line feed, which cannot be a second byte. The
  // last piece ends the file on a lone lead byte.
  UseTemplate("x\x82\n<!--e-->\n<input name=n\x82");
  Set("n", "v");
  ASSERT_EQ(renderer_.SetEndMark("<!--e-->"), kTplOk);
  EXPECT_EQ(Render(), "x\x82\n");
  ASSERT_EQ(renderer_.SetStartMark("<!--e-->"), kTplOk);
  ASSERT_EQ(renderer_.SetEndMark(nullptr), kTplOk);
  // The NAME runs to the end of the text, cut character included.
  EXPECT_EQ(Render(), "<INPUT NAME=n\x82");
}

// --- Scanning against a plain byte walk ----------------------------------------------------

bool IsLead(unsigned char byte) {
  // The lead and trail ranges that the plain walk uses as its model of two-byte characters.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool IsTrail(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Bytes of the character at text[i]: a lead byte pairs only with a trail byte.
size_t PlainCharLength(const std::string& text, size_t i) {
  // A lead byte at the last position, or before a byte outside the trail range, counts as one
  // byte.
  return i + 1 < text.size() && IsLead(static_cast<unsigned char>(text[i])) &&
                 IsTrail(static_cast<unsigned char>(text[i + 1]))
             ? 2
             : 1;
}

// Upper-casing as a walk over every character, one state change at a time.
std::string PlainUpperTags(std::string text) {
  // comment is set inside <!-- -->, tag between < and >, quotes inside a quoted value, and equals
  // after an = until a blank.
  bool comment = false;
  bool tag = false;
  bool quotes = false;
  bool equals = false;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // A two-byte character is skipped whole before any markup test, so its second byte can neither
    // open nor close anything.
    if (PlainCharLength(text, i) == 2) {
      i += 2;
      continue;
    }
    if (comment) {
      if (text.compare(i, 3, "-->") == 0) {
        comment = false;
        i += 3;
      } else {
        ++i;
      }
      continue;
    }
    // A comment opens anywhere, inside a tag too, and nothing changes within it until "-->".
    if (text.compare(i, 4, "<!--") == 0) {
      comment = true;
      i += 4;
      continue;
    }
    // A blank ends an unquoted value, so the letters after it are names again.
    if (byte == ' ') equals = false;
    if (byte == '"') quotes = !quotes;
    if (byte == '<') {
      tag = true;
      // A "<" starts a tag afresh, forgetting any open quote or value.
      quotes = false;
      equals = false;
    }
    if (byte == '=') equals = true;
    // A ">" ends the tag even inside quotes, as UpperTags does.
    if (byte == '>') tag = false;
    if (byte >= 'a' && byte <= 'z' && tag && !quotes && !equals)
      text[i] = static_cast<char>(byte - 'a' + 'A');
    ++i;
  }
  return text;
}

// Random markup, Shift_JIS lead bytes and long plain runs, from a fixed seed.
std::string RandomText(uint32_t* seed) {
  static const char* const kPieces[] = {"<",           ">",
                                        "\"",          "=",
                                        " ",           "a",
                                        "b",           "Z",
                                        "$",           "\n",
                                        "<!--",        "-->",
                                        "-",           "\x81",
                                        "\xe0",        "\xa0",
                                        "\x9f",        "\xcc",
                                        "\xfc",        "\xfd",
                                        "\x80",        "@N",
                                        "<input ",     "<INPUT NAME=",
                                        "</TEXTAREA>", "xxxxxxxxxxxxxxxxxxxxxx"};
  // A multiply-add step on the 32-bit seed, which wraps modulo 2^32 since the type is unsigned;
  // the upper 16 bits are returned.
  auto next = [seed] {
    *seed = *seed * 1103515245u + 12345u;
    return *seed >> 16;
  };
  std::string text;
  // Between 0 and 59 pieces, so empty texts are covered too.
  size_t pieces = next() % 60;
  for (size_t i = 0; i < pieces; ++i) text += kPieces[next() % std::size(kPieces)];
  return text;
}

TEST(TemplateScanTest, MatchesPlainByteWalk) {
  DovNUTemplateToOutput renderer;
  // A fixed seed makes each run, and each failure, repeatable.
  uint32_t seed = 20240601;
  for (int round = 0; round < 20000; ++round) {
    std::string text = RandomText(&seed);
    std::string upper = text;
    ASSERT_EQ(renderer.UpperTags(&upper), kTplOk);
    ASSERT_EQ(upper, PlainUpperTags(text)) << ::testing::PrintToString(text);
    for (char c : {'<', '>', '$', '"', '\n'}) {
      // The model's answer walks whole characters until one is the byte c, so a match inside a
      // two-byte character is skipped.
      size_t expected = 0;
      while (expected < text.size() && text[expected] != c) {
        expected += PlainCharLength(text, expected);
      }
      const char* found = renderer.FindChar(text.data(), text.data() + text.size(), c);
      // FindChar returns null when there is no match, counted here as the text's size.
      size_t position = found == nullptr ? text.size() : static_cast<size_t>(found - text.data());
      ASSERT_EQ(position, std::min(expected, text.size()))
          << c << " in " << ::testing::PrintToString(text);
    }
  }
}

// --- Small steps --------------------------------------------------------------------------

TEST_F(TemplateTest, CharLengthAndFindChar) {
  for (int byte = 0; byte < 256; ++byte) {
    // Each first byte is paired with second bytes inside and outside the trail range; with only
    // one byte available, the length is always 1.
    for (char second : {'\x40', '\xa0', '<', '\xfd'}) {
      const char text[] = {static_cast<char>(byte), second};
      const int expected = PlainCharLength(std::string(text, 2), 0);
      EXPECT_EQ(renderer_.CharLength(text, text + 2), expected) << byte << " " << second;
      EXPECT_EQ(renderer_.CharLength(text, text + 1), 1) << byte;
    }
  }
  const char* pair = "\x82\xa0";
  // An empty range or a null begin gives 0.
  EXPECT_EQ(renderer_.CharLength(pair, pair), 0);
  EXPECT_EQ(renderer_.CharLength(nullptr, pair), 0);
  // Offsets: kHyou at 0 and 1, a pair at 2 and 3, a lone lead byte at 4 before "<" at 5, a pair at
  // 6 and 7, "<" at 8 and "x" at 9. Neither the backslash nor the byte at 4 is reported.
  const std::string text = kHyou + "\x82\xa0" + kLeadLess + "\x82\x82<x";
  const char* begin = text.data();
  const char* end = begin + text.size();
  EXPECT_EQ(renderer_.FindChar(begin, end, '<'), begin + 5);
  EXPECT_EQ(renderer_.FindChar(begin, end, '\\'), nullptr);
  EXPECT_EQ(renderer_.FindChar(begin, end, 'x'), begin + 9);
  EXPECT_EQ(renderer_.FindChar(begin, end, '\x81'), nullptr);
  EXPECT_EQ(renderer_.FindChar(begin, begin + 5, '<'), nullptr);
  EXPECT_EQ(renderer_.FindChar(nullptr, end, '<'), nullptr);
}

TEST_F(TemplateTest, AppendTextAndGrowBuffer) {
  std::string buffer;
  ASSERT_EQ(renderer_.AppendText(&buffer, "abc", 3), kTplOk);
  std::string big(1000, 'q');
  ASSERT_EQ(renderer_.AppendText(&buffer, big.data(), big.size()), kTplOk);
  EXPECT_EQ(buffer, "abc" + big);
  // AppendText leaves spare capacity beyond what it wrote.
  EXPECT_GT(buffer.capacity(), buffer.size());
  // A null text is accepted only with length 0.
  ASSERT_EQ(renderer_.AppendText(&buffer, nullptr, 0), kTplOk);
  EXPECT_EQ(renderer_.AppendText(&buffer, nullptr, 1), kTplErrArgument);
  EXPECT_EQ(renderer_.AppendText(nullptr, "a", 1), kTplErrArgument);
  size_t capacity = buffer.capacity();
  ASSERT_EQ(renderer_.GrowBuffer(&buffer, 0), kTplOk);
  // GrowBuffer with 0 at least doubles the capacity, and with a size reserves at least that much;
  // the content is unchanged.
  EXPECT_GE(buffer.capacity(), 2 * capacity);
  ASSERT_EQ(renderer_.GrowBuffer(&buffer, 100000), kTplOk);
  EXPECT_GE(buffer.capacity(), 100000U);
  EXPECT_EQ(buffer, "abc" + big);
  EXPECT_EQ(renderer_.GrowBuffer(nullptr, 1), kTplErrArgument);
}

TEST_F(TemplateTest, InitResetsEverything) {
  UseTemplate("a\n$v$\n");
  Set("v", "x");
  ASSERT_EQ(renderer_.SetStartLine(2), kTplOk);
  EXPECT_EQ(Render(), "x\n");
  // Init(0) clears the path, the stored values and the line settings.
  ASSERT_EQ(renderer_.Init(0), kTplOk);
  std::string out;
  EXPECT_EQ(renderer_.Output(&out), kTplErrArgument);  // the path is gone too
  ASSERT_EQ(renderer_.SetFile(path_.c_str()), kTplOk);
  // The whole file comes out with $v$ as written, since the start line and the value are both
  // gone.
  EXPECT_EQ(Render(), "a\n$v$\n");
  // No pairs are left to remove.
  EXPECT_EQ(renderer_.RemoveValue(nullptr), 0);
}

}  // namespace
