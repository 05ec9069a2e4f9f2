/*
 * Shows a year of monthly credits, debits and running balances as a grid of read-only numeric
 * fields. The constructor builds the grid once, a heading row above twelve month rows, and keeps
 * the fields in three arrays indexed 0 to 11. showBalances fills them, clear empties them, and
 * balanceText reads one balance back.
 */
#include "finance/screens/MonthTable.h"

#include "core/InputHelpers.h"
#include "core/screens/ScreenKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace arvo::finance {

namespace {

const char* const kMonths[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                 "Maio",    "Junho",     "Julho",    "Agosto",
                                 "Setembro", "Outubro",  "Novembro", "Dezembro"};

QLineEdit* shownField(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    // These fields only display values, so they are read-only and left out of the tab order.
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(110);
    makeNumeric(e);
    return e;
}

} // namespace

MonthTable::MonthTable(QWidget* parent) : QWidget(parent)
{
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    g->addWidget(new QLabel(QStringLiteral("Entrada")), 0, 1, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("Saída")), 0, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("Saldo")), 0, 3, Qt::AlignCenter);
    // Month m goes on grid row m + 1 below the headings, and its fields get 1-based names, such as
    // edcred1 for January.
    for (int m = 0; m < 12; ++m) {
        const QString n = QString::number(m + 1);
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m])), m + 1, 0);
        m_credit[m] = shownField(QStringLiteral("edcred") + n);
        m_debit[m] = shownField(QStringLiteral("eddeb") + n);
        m_balance[m] = shownField(QStringLiteral("edsaldo") + n);
        g->addWidget(m_credit[m], m + 1, 1);
        g->addWidget(m_debit[m], m + 1, 2);
        g->addWidget(m_balance[m], m + 1, 3);
    }
}

void MonthTable::showBalances(const MonthBalances& b)
{
    for (int m = 0; m < 12; ++m) {
        m_credit[m]->setText(moneyForDisplay(b.credit[m]));
        m_debit[m]->setText(moneyForDisplay(b.debit[m]));
        // balanceAt takes a 1-based month while the arrays are 0-based.
        m_balance[m]->setText(moneyForDisplay(b.balanceAt(m + 1)));
    }
}

void MonthTable::clear()
{
    for (int m = 0; m < 12; ++m) {
        m_credit[m]->clear();
        m_debit[m]->clear();
        m_balance[m]->clear();
    }
}

QString MonthTable::balanceText(int month) const
{
    // month must be 1 to 12, since it is used directly as the index month - 1.
    return m_balance[month - 1]->text();
}

} // namespace arvo::finance
