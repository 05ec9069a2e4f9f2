#pragma once

#include "finance/BankAccounts.h"

#include <QWidget>

class QLineEdit;

namespace arvo::finance {

/// The read-only month table of the chart and bank-account screens: for each month its
/// Entrada, Saída and Saldo (opening + credits − debits up to that month), "#,##0.00".
/// Fields are named edcredM, eddebM and edsaldoM.
class MonthTable : public QWidget
{
    Q_OBJECT
public:
    explicit MonthTable(QWidget* parent = nullptr);

    void showBalances(const MonthBalances& balances);
    void clear();
    /// The Saldo shown for `month` (1 to 12).
    QString balanceText(int month) const;

private:
    QLineEdit* m_credit[12];
    QLineEdit* m_debit[12];
    QLineEdit* m_balance[12];
};

} // namespace arvo::finance
