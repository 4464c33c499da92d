#ifndef QVO_QVOWN_QVOWNSELUSER_H_
#define QVO_QVOWN_QVOWNSELUSER_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdSysDBDynamic.h"
#include "qvobase/QVOioObjTemp.h"
#include "qvodb/QVOdbUser.h"
#include "qvown/QVOWnDynamic.h"
#include "qvown/QVOWnGroupChoice.h"

// The pop-up that fills a user column of a form ("<page>usersel", opened with "ds_usertid",
// "ds_usercolnm" and "delay=1"): the groups of the suite, the users of the chosen group
// ("ds_gid"; "all" for every user) and the user chosen so far. The choice lives in the
// working list "tmp<page>selusr" of the user's temporary directory between the requests of
// one use; "s_ok" writes it into the calling page's store under the field's name.
//
// The calling page is the part of the page name before "usersel"; its store is the pop-up's
// store, so the pop-up reads and writes the form's saved values. Ids from the request are
// never written into SQL text: a table id, a group id or a user id that is not a plain id is
// refused (CdDBCheckId's status); an id that names nothing shows nothing.
class QVOWnSelUser : public QVOWnDynamic {
 public:
  explicit QVOWnSelUser(QVOAppCgi* app);
  ~QVOWnSelUser() override;

  // -20010 without an application; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The calling page's store, the table ("ds_usertid") and field ("ds_usercolnm"), the
  // working list and the chosen group. -20013 for a page name without "usersel" or a missing
  // table or field, -20002 when the working list cannot be made.
  [[nodiscard]] int Prepare() override;
  // The table, then LoadChosen, LoadGroups and LoadUsers. -20013 when the field is no user
  // column of the table.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // "selgrp" the chosen group's name ("comall" / "comnosel" without one), "colnm" the
  // caption of the field's column.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // The group, chosen-user and user option rows, then the rest of the template.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok" stores the first chosen user (or the empty text) in the field and returns to the
  // calling page, "s_back" returns, "s_seladd" replaces the choice by "uid", "s_seldel"
  // removes "selid" from it.
  [[nodiscard]] int Command(std::string* query) override;
  // "delay=1" in front, so that the store keeps the "ds_" values across the redisplay.
  [[nodiscard]] int RedirectToPage(const std::string& query) override;
  // The pop-up shows no rows of the table.
  [[nodiscard]] int MapColumns() override;
  [[nodiscard]] int SelectRows() override;

  // The working list of the calling page. -20002 (logged) when it cannot be named.
  [[nodiscard]] virtual int CreateWorkList(const char* name);
  // Deletes the working list's file and its lock file.
  virtual void DeleteWorkList();
  // Resets the working list from the field when the pop-up was just opened, else reads it;
  // reads the chosen user, clearing a list whose user is gone. -20033 / -20034 when the
  // list cannot be written / read, -20002, -20018, -20022.
  [[nodiscard]] virtual int LoadChosen();
  // Every group by SEQNO; a chosen group that is not there (other than "all") is dropped.
  // -20018 / -20022 (logged).
  [[nodiscard]] virtual int LoadGroups();
  // Every user for "all", the members of another chosen group, none without one. -20018 /
  // -20022 (logged).
  [[nodiscard]] virtual int LoadUsers();
  [[nodiscard]] virtual int WriteGroupOptions(DovNUTemplateToOutput* renderer);
  [[nodiscard]] virtual int WriteUserOptions(DovNUTemplateToOutput* renderer);

 private:
  // The chosen-user rows between "<!--selid_s-->" and "<!--selid_e-->".
  int WriteChosenOptions(DovNUTemplateToOutput* renderer);
  // One option row: the block's piece up to `end_mark` with the row's escaped values.
  int WriteOption(DovNUTemplateToOutput* renderer, const char* end_mark, const char* id,
                  const std::string& name, bool selected);
  // Resolves "ds_usercolnm" to the user column of the table: field_ becomes "sv_" + its
  // NAME_A. -20013 (logged) when the table has no such user column.
  int ResolveField();
  // The query back to the calling page.
  std::string BackQuery() const;

  std::string calling_page_;
  std::string requested_field_;
  std::string field_;
  QVOWnGroupChoice groups_;
  std::unique_ptr<QVOdbUser> chosen_;
  std::unique_ptr<QVOioObjTemp> work_list_;
  int field_row_ = -1;
};

#endif  // QVO_QVOWN_QVOWNSELUSER_H_
