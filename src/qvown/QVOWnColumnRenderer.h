#ifndef QVO_QVOWN_QVOWNCOLUMNRENDERER_H_
#define QVO_QVOWN_QVOWNCOLUMNRENDERER_H_

#include <string>

#include "cddb/CdColumnType.h"
#include "qvown/QVOWnColumnRender.h"
#include "qvown/QVOWnHtml.h"

// The screen mode, read once from its text.
enum class QVOWnRenderMode { kEntry, kSearch, kDesign, kList, kExport, kOther };

// What a renderer gets: the field, its mode, and the stored value (never null).
struct QVOWnRenderContext {
  const QVOWnColumnField& field;
  const CdColumn& column;
  QVOWnRenderMode mode;
  const char* value;

  // The name of the field, or of its part (from 1), with the suffix.
  std::string FieldName(int part = 0) const;
  // A COLUMN_ATTR text; empty when missing.
  std::string AttrText(const char* name) const;
  // A COLUMN_ATTR number; fallback when missing, not a number or below 1.
  int Attr(const char* name, int fallback) const;
  // COLUMN_LEN; fallback when missing or below 1.
  int Length(int fallback) const;
};

// How the values of one column type are written. The renderers are immutable singletons,
// chosen through the type object so that no screen switches on a type number.
class QVOWnColumnRenderer {
 public:
  virtual ~QVOWnColumnRenderer() = default;
  // The input form (presentation kind "2").
  virtual void Input(const QVOWnRenderContext& context, QVOWnHtml* html) const = 0;
  // The display; writing nothing makes the display "<BR>".
  virtual void Display(const QVOWnRenderContext& context, QVOWnHtml* html) const = 0;
};

// The renderer of a column type; null for a type that has none.
const QVOWnColumnRenderer* QVOWnFindColumnRenderer(const CdColumnType& type);

#endif  // QVO_QVOWN_QVOWNCOLUMNRENDERER_H_
