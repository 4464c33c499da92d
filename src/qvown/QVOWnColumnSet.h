#ifndef QVO_QVOWN_QVOWNCOLUMNSET_H_
#define QVO_QVOWN_QVOWNCOLUMNSET_H_

#include <memory>
#include <string>
#include <vector>

#include "cddb/CdColumn.h"
#include "cddb/CdColumnKind.h"
#include "cddb/CdColumnType.h"
#include "cddb/CdSysDBTableDef.h"
#include "qvobase/QVOioParamMgr.h"
#include "qvown/QVOWn.h"

// The column setting screen: one column of the table definition that the table setting
// screen edits (its work file, qvown/QVOWnTableDefFile.h), with a page per column kind
// (cddb/CdColumnKind.h). The column's form lives in a work file of its own between requests,
// so that a refused OK shows the same values again; OK puts the column into the definition,
// which only the table setting's OK writes to the database.
class QVOWnColumnSet : public QVOWn {
 public:
  // table_page: the table setting page; definition_name: its work file; column_name: the
  // work file of the column being edited.
  QVOWnColumnSet(QVOAppCgi* app, const char* table_page, const char* definition_name,
                 const char* column_name);
  ~QVOWnColumnSet() override;

  // Needs the store and the table id (SetStore, SetTableId): -20001 without them. Reads the
  // definition being edited (-20034 when there is none for the table) and the column "sv_cid"
  // of it: -20013 for an id that names no user column of the definition; an empty id is a
  // new column. On "init" the column's form starts from the definition (a new column as a
  // "string"), else from the column's work file (-20034 when it is missing or of another
  // column). The page is the one of the column's kind; a customer column is shown as a string
  // while the customer module is off (-20018 when the module table cannot be read).
  [[nodiscard]] int Prepare() override;
  // The form's values: "sv_tid", "sv_cid", "tablename", "h_ctype" and "ctype" (the kind and
  // its place in the kind select), the fields of the column and the "disabled_..." switches.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // For kinds with choices, the choice list between "<!--option_s-->" and "<!--option_e-->"
  // and the preset choices between "<!--preval_option_s-->" and "<!--preval_option_e-->".
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // Every button first keeps the posted form in the column's work file (-20034 when it cannot
  // be written). "s_ok" checks the settings (-20130 to -20136) and puts the column into the
  // definition: a new column as one to add under the next free id; then it returns to the
  // table setting page. "s_back" drops the column's work file and returns there. "s_chgsts"
  // changes the kind of a new column (-20137 for any other, -20013 for an unknown kind, -20138
  // for a customer column while the customer module is off).
  // "s_seladd", "s_selchg", "s_seldel", "s_up", "s_down" edit the choice list with "newval"
  // and the chosen entry "ds_selval", which stays chosen on the page shown again (-20133 for a
  // choice with a tab or line break).
  [[nodiscard]] int Command(std::string* query) override;

 protected:
  void SetStore(std::unique_ptr<QVOioParamMgr> store) { store_ = std::move(store); }
  // The table being set up: an id that passed CdColumnCheckTableId.
  void SetTableId(const std::string& table_id) { table_id_ = table_id; }

 private:
  // Where the column stands: not yet in the definition, added by it, or in the database.
  enum class Standing { kNew, kToAdd, kStored };

  int ReadCustomerModule();
  int FindColumn(CdColumn** found);
  int StartColumn(const CdColumn* found);
  int ReadColumn();
  int SaveColumn();
  const CdColumnKind& Kind() const;
  Standing standing() const;
  // The posted form into the column; a form is recognised by its "h_ctype".
  void MergeForm();
  void MergeAttributes();
  int ChangeKind();
  int EditChoices(const char* button, std::string* query);
  int Validate();
  int CheckChoices(const CdColumnType& type);
  int PutIntoDefinition(std::string* query);
  std::vector<std::string> Choices() const;
  void SetChoices(const std::vector<std::string>& choices);
  // The 0-based place of the chosen choice "ds_selval"; -1 for none.
  int ChosenChoice(size_t count) const;
  // The value of a COLUMN_ATTR entry of the column; empty when it has none.
  static std::string Attribute(const CdColumn& column, const char* name);

  std::string table_page_;
  std::string definition_name_;
  std::string column_name_;
  std::unique_ptr<QVOioParamMgr> store_;
  std::string table_id_;
  std::string column_id_;
  CdSysDBTableDef def_;
  CdColumn* stored_ = nullptr;  // the column in def_, or null for a new one
  CdColumn column_;             // the column as its form stands
  bool customers_on_ = false;   // the customer module is on
};

#endif  // QVO_QVOWN_QVOWNCOLUMNSET_H_
