#ifndef QVO_CDDB_CDCOLUMNKIND_H_
#define QVO_CDDB_CDCOLUMNKIND_H_

// How the column setting screen shows and edits the columns of a group of COLUMN_TYPEs: the
// kind's name (the value of the kind select), its page, and the settings it offers. Each
// column type object names its kind (CdColumnType::Kind).
struct CdColumnKind {
  const char* name;             // "string", "number", ...
  const char* column_template;  // the column setting page of the kind
  int new_column_type;          // the COLUMN_TYPE a new column of the kind gets
  int multi_line_type;          // the COLUMN_TYPE of a new column with several rows; 0: none
  int default_length;           // COLUMN_LEN of a new column
  int longest_length;           // the largest COLUMN_LEN the screen takes; 0: not asked
  bool has_choices;             // edited with a choice list (SELVAL)
  bool may_be_unique;           // the unique setting means something for the kind
  bool needs_customers;         // offered only while the customer module is on
};

// The kinds in the order of the kind select.
const CdColumnKind* CdColumnKinds(int* count);
// The kind of a name; null for an unknown name (or null).
const CdColumnKind* CdFindColumnKind(const char* name);
// The kind of a name known to be in the table; the "string" kind for any other, which is also
// the kind of every type without one of its own.
const CdColumnKind& CdColumnKindNamed(const char* name);

#endif  // QVO_CDDB_CDCOLUMNKIND_H_
