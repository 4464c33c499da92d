/*
 * Turns one column value into HTML or a CSV field. It finds the renderer through the column's type
 * object and builds a context with the parsed mode and a value that is never null. The renderer
 * then writes the input or display form through a QVOWnHtml writer over *out. The public wrapper
 * cuts *out back to its earlier length on any failure, so a caller never gets a partial field.
 */
#include "qvown/QVOWnColumnRender.h"

#include <cstring>

#include "cddb/CdColumnType.h"
#include "cddb/CdDBStatus.h"
#include "qvown/QVOWnColumnRenderer.h"
#include "qvown/QVOWnStatus.h"

namespace {

QVOWnRenderMode ModeOf(const char* mode) {
  struct Name {
    const char* text;
    QVOWnRenderMode mode;
  };
  static constexpr Name kModes[] = {
      {kWnModeEntry, QVOWnRenderMode::kEntry},   {kWnModeSearch, QVOWnRenderMode::kSearch},
      {kWnModeDesign, QVOWnRenderMode::kDesign}, {kWnModeList, QVOWnRenderMode::kList},
      {kWnModeExport, QVOWnRenderMode::kExport},
  };
  for (const Name& name : kModes) {
    // A null mode matches no name and becomes kOther.
    if (mode != nullptr && strcmp(mode, name.text) == 0) return name.mode;
  }
  return QVOWnRenderMode::kOther;
}

bool IsInput(const char* presentation) {
  return presentation != nullptr && strcmp(presentation, kWnPresentInput) == 0;
}

int Render(const QVOWnColumnField& field, std::string* out) {
  if (field.column == nullptr) return kWnErrArgument;
  const CdColumnType* type = CdFindColumnType(field.column->ColumnType());
  const QVOWnColumnRenderer* renderer = type == nullptr ? nullptr : QVOWnFindColumnRenderer(*type);
  if (renderer == nullptr) return kCdDBErrColumnType;
  const QVOWnRenderContext context{field, *field.column, ModeOf(field.mode),
                                   field.value == nullptr ? "" : field.value};
  const bool input = IsInput(field.presentation);
  // An input keeps its HTML form even in export mode; only a display becomes a CSV field, built
  // from the type's export text.
  if (!input && context.mode == QVOWnRenderMode::kExport) {
    CdAppendCsvField(type->ExportText(*field.column, context.value), out);
    return 0;
  }
  QVOWnHtml html(out);
  if (input) {
    renderer->Input(context, &html);
  } else {
    const size_t before = out->size();
    renderer->Display(context, &html);
    // The display is measured against the length taken before it, so a renderer that writes
    // nothing produces "<BR>"; a writer that has already failed adds nothing.
    if (html.status() == 0 && out->size() == before) html.Raw("<BR>");
  }
  const bool noted =
      context.mode == QVOWnRenderMode::kEntry || context.mode == QVOWnRenderMode::kDesign;
  // The note is added only in entry and design modes and only when it is non-empty.
  if (noted && field.note != nullptr && field.note[0] != '\0') {
    html.Raw("<BR><FONT color=\"#0080ff\">").Text(field.note).Raw("</FONT>");
  }
  return html.status();
}

}  // namespace

int QVOWnRenderColumn(const QVOWnColumnField& field, std::string* out) {
  const size_t before = out->size();
  const int rc = Render(field, out);
  // If *out held 120 characters and a failing escape left it at 150, it goes back to 120.
  if (rc != 0) out->resize(before);
  return rc;
}
