/*
 * Pairs each column type object with its renderer singleton in one table. It also gives renderers
 * helpers that read field names, COLUMN_ATTR entries and COLUMN_LEN from the column they render.
 * The lookup compares the addresses the accessors return, so a type is matched by object identity
 * rather than by number or name. The two attachment types share one renderer.
 */
#include "qvown/QVOWnColumnRenderer.h"

#include <cstdlib>

#include "cddb/CdColumnTypeKinds.h"
#include "qvown/QVOWnColumnRendererKinds.h"

namespace {

struct RendererRow {
  const CdColumnType& (*type)();
  const QVOWnColumnRenderer& (*renderer)();
};

// Every column type with its renderer, one row each.
constexpr RendererRow kRenderers[] = {
    {CdColumnTypeText, QVOWnRenderText},
    {CdColumnTypeLinkText, QVOWnRenderLinkText},
    {CdColumnTypeTextArea, QVOWnRenderTextArea},
    {CdColumnTypeNumber, QVOWnRenderNumber},
    {CdColumnTypeDate, QVOWnRenderDate},
    {CdColumnTypeDateTime, QVOWnRenderDateTime},
    {CdColumnTypeMultiChoice, QVOWnRenderMultiChoice},
    {CdColumnTypeSingleChoice, QVOWnRenderSingleChoice},
    {CdColumnTypeListChoice, QVOWnRenderListChoice},
    {CdColumnTypeAttachment, QVOWnRenderAttachment},
    {CdColumnTypeAttachmentText, QVOWnRenderAttachment},
    {CdColumnTypeUser, QVOWnRenderUser},
    {CdColumnTypePassword, QVOWnRenderPassword},
    {CdColumnTypeCustomer, QVOWnRenderCustomer},
    {CdColumnTypeCompanyCode, QVOWnRenderCompanyCode},
    {CdColumnTypeSideText, QVOWnRenderSideText},
};

// A positive number, or fallback.
int PositiveOr(const std::string& text, int fallback) {
  int number = 0;
  // A parse failure and a value below 1 both give the fallback: "0" and "-3" give the fallback,
  // "12" gives 12.
  if (CdColumnParseInt(text.c_str(), &number) != 0 || number < 1) return fallback;
  return number;
}

}  // namespace

const QVOWnColumnRenderer* QVOWnFindColumnRenderer(const CdColumnType& type) {
  for (const RendererRow& row : kRenderers) {
    // This is a linear scan; a type missing from the table gives null, which QVOWnRenderColumn
    // reports as kCdDBErrColumnType.
    if (&row.type() == &type) return &row.renderer();
  }
  return nullptr;
}

std::string QVOWnRenderContext::FieldName(int part) const {
  return CdColumnFieldName(field.name, field.suffix, part);
}

std::string QVOWnRenderContext::AttrText(const char* name) const {
  std::string text;
  // A missing attribute leaves the text empty, which is what the callers want.
  if (CdColumnAttr(column.Get(CdColumnField::kColumnAttr).c_str(), name, 0, &text) != 0) {
    text.clear();
  }
  return text;
}

int QVOWnRenderContext::Attr(const char* name, int fallback) const {
  // An attribute missing from COLUMN_ATTR comes back as empty text and so also gives the fallback.
  return PositiveOr(AttrText(name), fallback);
}

int QVOWnRenderContext::Length(int fallback) const {
  // An empty COLUMN_LEN fails the parse and gives the fallback.
  return PositiveOr(column.Get(CdColumnField::kColumnLen), fallback);
}
