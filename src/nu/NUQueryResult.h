#ifndef QVO_NU_NUQUERYRESULT_H_
#define QVO_NU_NUQUERYRESULT_H_

// Read access to the rows of a query result. Row 0 holds the column names; data rows are
// numbered from 1 to RowCount(). Every value is text. The table-access classes of the
// database layer implement it.
class NUQueryResult {
 public:
  NUQueryResult() = default;
  NUQueryResult(const NUQueryResult&) = delete;
  NUQueryResult& operator=(const NUQueryResult&) = delete;
  virtual ~NUQueryResult() = default;

  // The number of data rows (the name row not counted).
  virtual int RowCount() const = 0;
  // The 0-based position of the column named `name`, compared without regard to ASCII case;
  // a negative status when there is no such column.
  virtual int FindColumn(const char* name) const = 0;
  // The text at `row` (0: the column name) and `column`; borrowed from the result. A
  // negative status and *value = null when row or column is out of range.
  [[nodiscard]] virtual int GetValue(int row, int column, const char** value) const = 0;
};

#endif  // QVO_NU_NUQUERYRESULT_H_
