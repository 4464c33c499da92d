#ifndef QVO_QVOCDB_QVOWNCDBDATAENTRYCOPY_H_
#define QVO_QVOCDB_QVOWNCDBDATAENTRYCOPY_H_

#include <string>

#include "qvocdb/QVOWnCDBDataEntry.h"

// A new row of a user table filled with the values of an existing one ("cdbdatacpyentry"),
// its attached files copied into the form's own work area: saving makes a row of its own and
// leaves the source row as it was.
class QVOWnCDBDataEntryCopy : public QVOWnCDBDataEntry {
 public:
  explicit QVOWnCDBDataEntryCopy(QVOAppCgi* app);
  ~QVOWnCDBDataEntryCopy() override;

  // The source row's key is kept and the form's key cleared, so that the form saves a new row.
  [[nodiscard]] int SetPageValues(DovNUTemplateToOutput* renderer) override;
  // A copy needs the add right.
  bool CanEnter() const override;

 protected:
  const std::string& AttachmentSourceKey() const override { return source_key_; }

 private:
  std::string source_key_;
};

#endif  // QVO_QVOCDB_QVOWNCDBDATAENTRYCOPY_H_
