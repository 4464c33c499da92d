#ifndef QVO_TOOLS_QVODEMOROWS_H_
#define QVO_TOOLS_QVODEMOROWS_H_

#include <string>
#include <vector>

// A demo row: who entered it (a login id; empty for the administrator) and one UTF-8 value per
// column (empty for none). Dates are written "+M/D" or "-M/D": day D of the month M months away
// from the current one, so that the data stay current.
struct QVODemoRow {
  std::string registrant;
  std::vector<std::string> values;
};

// Rows for the columns of 顧客リスト (会社名, 担当者名, 都道府県, 電話番号, 顧客ランク, 商談金額,
// 次回商談日, 関心分野, 備考) and of 経費精算 (申請者, 申請日, 費目, 金額, 内容, 承認状況), made
// from a fixed seed: the same rows on every run.
std::vector<QVODemoRow> QVODemoCustomerRows(int count);
std::vector<QVODemoRow> QVODemoExpenseRows(int count);

#endif  // QVO_TOOLS_QVODEMOROWS_H_
