#ifndef QVO_QVOWN_QVOWNSELATT_H_
#define QVO_QVOWN_QVOWNSELATT_H_

#include <memory>
#include <string>

#include "nu/NUString.h"
#include "qvobase/QVOioObjAttach.h"
#include "qvown/QVOWnDynamic.h"

// The attachment selection pop-up (pages containing "attsel"): the files of one attachment
// column of the calling form are added, replaced and removed here. The pop-up works on a
// copy of the calling page's attachment area in its own area, made when it is opened with
// "init"; "s_ok" puts the copy in place of the calling page's area, "s_back" leaves that
// area as it was. The column's set is named by "sv_attcolnm"; a file whose name is already
// in the set waits in the set of that name + "wk" until the user confirms the replacement.
//
// Statuses: those of QVOWnDynamic, kWnErrAttachAdd, and kWnConfirmReplace, which asks the
// application for the confirmation page.
class QVOWnSelAtt : public QVOWnDynamic {
 public:
  explicit QVOWnSelAtt(QVOAppCgi* app);
  ~QVOWnSelAtt() override;

  // -20010 without a database connection; a command when a parameter begins with "s_".
  [[nodiscard]] int Run() override;
  // The store of this page, the working area (the store's "pg", else the page name), the
  // set key, the calling page (the page name before "attsel"), then the attachment store in
  // the working area; with "init" the calling page's area is copied there first. -20010
  // without application, -20013 (logged) for a missing name or a working area that is the
  // calling page's, -20017 (logged) when the area cannot be copied, -20002 (logged) when the
  // store cannot take the working area, CreateStore's failure.
  [[nodiscard]] int Prepare() override;
  // The base Open and the column's set. -20034 (logged) when its list cannot be read; a set
  // without a list is empty.
  [[nodiscard]] int Open(DovNUTemplateToOutput* renderer) override;
  // The template with one row of "<!--attdisp_s-->" ... "<!--attdisp_e-->" per attachment:
  // "opt_id" its number, "opt_nm" its shown name (HTML-escaped). -20023 when a piece cannot
  // be written.
  [[nodiscard]] int WriteBody(DovNUTemplateToOutput* renderer) override;
  // "s_ok" and "s_back" go back to the calling page (0); "s_add" adds the upload of "attach"
  // (a confirmation makes it replace the waiting file), "s_del" removes the numbers checked
  // in "attachdisp", and both show the pop-up again (1). -20047 when a file cannot be added
  // or replaced (the store's reason for a long name or an empty file kept as the last
  // database error), -20017 (logged) when the area cannot be put in place or the files
  // cannot be removed, kWnConfirmReplace for a name already in the set.
  [[nodiscard]] int Command(std::string* query) override;
  // Frees the attachment store with the rest.
  int Release() override;
  // The pop-up shows no table: nothing to map, open or select.
  [[nodiscard]] int MapColumns() override;
  [[nodiscard]] int OpenView() override;
  [[nodiscard]] int SelectRows() override;

  // Makes the attachment store. -10002 when it cannot be made.
  [[nodiscard]] virtual int CreateStore();
  virtual void DeleteStore();

 private:
  // The first request parameter "attach" that is a file the browser named, or -1.
  int FindUpload() const;
  [[nodiscard]] int AddUpload();
  [[nodiscard]] int ReplaceWaiting();
  [[nodiscard]] int RemoveChosen();
  // Replaces the working area by a copy of the calling page's area. -20017 (logged).
  [[nodiscard]] int StartWorkingCopy();
  // Puts the working area in place of the calling page's area. -20048 (logged) when the
  // working area is gone, -20017 (logged) when it cannot be put in place.
  [[nodiscard]] int PutInPlace();

  std::unique_ptr<QVOioObjAttach> attachments_;
  NUString set_key_;
  NUString work_key_;
  NUString calling_page_;
  NUString target_area_;
  NUString working_area_;
};

#endif  // QVO_QVOWN_QVOWNSELATT_H_
