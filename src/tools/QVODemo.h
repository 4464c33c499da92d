#ifndef QVO_TOOLS_QVODEMO_H_
#define QVO_TOOLS_QVODEMO_H_

#include <string>

#include "cddb/CdDBConnection.h"

// What the demo content of a new installation is made with.
struct QVODemoSettings {
  std::string home;        // the installation; its catalogue "qvocdb" names the fixed columns
  std::string admin_id;    // the administrator's user row id
  std::string admin_name;  // and name (CP932), the registrant of some demo rows
  std::string password;    // the demo users' password
  int extra_tables = 0;    // further tables for benchmarks, "テーブル01" and on
};

// Adds the demo content inside the connection's transaction, leaving the commit to the
// caller: the groups 営業部 and 経理部; the users tanaka (田中 一郎, level 0, 営業部), suzuki
// (鈴木 花子, level 0, 経理部) and sato (佐藤 健, level 1, 営業部) with the given password; the
// started tables 顧客リスト (open to all with every right; saved views 東京の顧客 and
// 今月の商談, the latter for the current month), 経費精算 (only the group 経理部, kind 15;
// saved view 未承認) and 全項目サンプル (a column of every entry type, open to all with every
// right; saved view 優先度が高), with their columns, views and rows (250, 36 and 4, the first
// two enough to page; the same on every run but for dates, which follow the current month);
// then the extra tables, each with one text column and one saved view and every right for
// all. Texts are stored in CP932.
//
// Needs the installation's settings object, which it makes current for `home` (and releases
// again when it made it). 0, or a negative status with a message for the administrator in
// *error: kCtlErrNoText when the catalogue lacks a fixed column's name, kCtlErrConvert when a
// text has no CP932 form, kCtlErrArgument for extra_tables outside 0 to 999, and the statuses
// of the user administration and the database layers.
[[nodiscard]] int QVOCreateDemo(CdDBConnection* connection, const QVODemoSettings& settings,
                                std::string* error);

#endif  // QVO_TOOLS_QVODEMO_H_
