#ifndef QVO_QVOWN_QVOWN_H_
#define QVO_QVOWN_QVOWN_H_

#include <memory>
#include <string>

#include "cddb/CdSysDBDynamic.h"
#include "nu/NUString.h"
#include "template/DovNUTemplateToOutput.h"

class NUNVList;
class QVOAppCgi;

// Fields of the login user's row.
constexpr int kWnUserId = 0;
constexpr int kWnUserName = 1;
constexpr int kWnUserGroupId = 5;
constexpr int kWnUserGroupName = 6;

// A field of a user row, or "" when the row or field is missing.
const char* QVOWnUserField(const NUNVList* user, int field);

// The text of a named column of a fetched row, or "" when the row or column is missing.
const char* QVOWnRowText(const CdDB* rows, int row, const char* column);

// The base of every screen: the object that writes the whole response of one page name.
// The dispatch builds one screen, calls Run once and destroys it.
//
// Two sequences are fixed here. The page output sequence (ShowPage): Prepare, Open, the
// template path, WriteMeta, WriteStyle, SetCommonValues, SetPageValues, WriteBody, Release.
// The command sequence (DoCommand), taken when a button was pressed: Prepare, Command,
// a redirect, Release. Both stop at the first failure, log it and return it (after
// Release); nothing after the failing step is written.
//
// Statuses: 0 success, negative failures of qvown/QVOWnStatus.h and of the layers used.
class QVOWn {
 public:
  // app is borrowed and may be null (every step that needs it then fails with -20010).
  QVOWn(QVOAppCgi* app, const char* template_name);
  virtual ~QVOWn();
  QVOWn(const QVOWn&) = delete;
  QVOWn& operator=(const QVOWn&) = delete;

  // The screen's entry, called once by the dispatch.
  [[nodiscard]] virtual int Run() = 0;
  // First step of both sequences; 0 here.
  [[nodiscard]] virtual int Prepare();
  // Last step of both sequences: deletes the module record; 0.
  virtual int Release();
  // The page output sequence (see the class comment).
  [[nodiscard]] virtual int ShowPage();
  // Opens the module record of the page name's module ("eml", "tel", "cdb", "csm", "dml",
  // "ust", "inf": rows 000000000001 to 000000000007 of the module table); no module: 0 and
  // no record. -20010 without application or connection, -20002 out of memory, -20018 when
  // the select fails (logged with the connection's error).
  [[nodiscard]] virtual int Open(DovNUTemplateToOutput* renderer);
  // The HTTP header, the template above "<!--meta_s-->" and the META charset line; the next
  // piece starts after "<!--meta_e-->". -20023 when the piece cannot be written. A template
  // that cannot be read writes nothing at all, so the error response can still answer.
  [[nodiscard]] virtual int WriteMeta(DovNUTemplateToOutput* renderer);
  // The template up to "<!--css_s-->" and the style sheet of the colour scheme; the next
  // piece starts after "<!--css_e-->". -20023 when a piece cannot be written.
  [[nodiscard]] virtual int WriteStyle(DovNUTemplateToOutput* renderer);
  // "form", "cginm", "cmd", "constname", "csmconstname", "cno", "cgiext". -20023 (logged).
  [[nodiscard]] virtual int SetCommonValues(DovNUTemplateToOutput* renderer);
  // The screen's own values; 0 here.
  [[nodiscard]] virtual int SetPageValues(DovNUTemplateToOutput* renderer);
  // The rest of the template. -20023 (logged) when it cannot be written.
  [[nodiscard]] virtual int WriteBody(DovNUTemplateToOutput* renderer);
  // The command sequence (see the class comment). Command's result decides: 1 redirects to
  // this page with the query, 0 to the program with the query, a negative result is
  // returned, any other (a positive status asking for a confirmation) is returned without
  // a redirect so that the application shows its message screen.
  [[nodiscard]] virtual int DoCommand();
  // Decides what the pressed button does and writes the redirect query; 0 here.
  [[nodiscard]] virtual int Command(std::string* query);
  // Redirects to the program with "?pg=" and the page name, then "&" and the query when it
  // is not empty. -20010 without application.
  [[nodiscard]] virtual int RedirectToPage(const std::string& query);
  // Redirects to the program with "?" and the query. -20010 without application.
  [[nodiscard]] virtual int RedirectWithQuery(const std::string& query);
  // Writes `<OPTION value="">`, the catalogue text "comselect" (empty when missing) and a
  // line feed.
  [[nodiscard]] virtual int WriteEmptyOption();

  // The colour scheme of this page (1 to 12): 1 for pages beginning with "sys", else the
  // module record's colour, 9 without a valid one.
  int ColourScheme() const;

 protected:
  QVOAppCgi* App() const { return app_; }
  const char* PageName() const;
  const char* ProgramName() const;
  // The module record, or null when the page has no module or Open has not run.
  const CdSysDBDynamic* ModuleRecord() const { return module_record_.get(); }
  const NUString& TemplateName() const { return template_name_; }
  void SetTemplateName(const char* name);
  // The colour scheme as the two digits of "cno" and of the head bar's image folders.
  std::string SchemeFolder() const;
  // The template directory followed by `name`.
  std::string TemplatePath(const char* name) const;
  // Writes the template from the current start mark up to `end_mark` (null: to the end),
  // then starts the next piece after `next_start` (null: keeps the start mark). -20023
  // (logged with `end_mark`) when the piece cannot be written.
  [[nodiscard]] int OutputUpTo(DovNUTemplateToOutput* renderer, const char* end_mark,
                               const char* next_start);
  // Selects the row of the system settings table "000000000018" into *record. -20018
  // (logged) when the table cannot be read.
  [[nodiscard]] int OpenSystemRecord(std::unique_ptr<CdSysDBDynamic>* record);
  // Makes the next piece start after `mark`. -20023 (logged) when the mark is refused.
  [[nodiscard]] int StartAfter(DovNUTemplateToOutput* renderer, const char* mark);
  // A write of the response as a screen status: 0 stays 0, a failure is logged and becomes
  // -20023.
  [[nodiscard]] static int Written(int rc);
  // The run of a screen that needs the database: `no_database` (logged) without a
  // connection, the command sequence when a parameter begins with "s_" (a failure logged),
  // else the page.
  [[nodiscard]] int RunWithDatabase(int no_database);
  // The first request parameter that names a button ("s_..."), or null: the command.
  const char* PressedButton() const;
  // Writes `text` to the response as a screen status.
  [[nodiscard]] static int Emit(const std::string& text);
  // Stores a value in the renderer, replacing an earlier value of the name (rows of a list
  // store the same names again); -20023 (logged with name and value) on failure.
  [[nodiscard]] int StoreValue(DovNUTemplateToOutput* renderer, const char* name, const char* value,
                               int mode);
  // Shows the template's notes on must and unique columns ("guidance_must_s/_e",
  // "guidance_uniq_s/_e") only when such columns are there, else "guidance_none_s/_e".
  [[nodiscard]] int SetGuidanceSwitches(DovNUTemplateToOutput* renderer, bool must, bool unique);

 private:
  NUString template_name_;
  QVOAppCgi* app_;
  std::unique_ptr<CdSysDBDynamic> module_record_;
};

#endif  // QVO_QVOWN_QVOWN_H_
