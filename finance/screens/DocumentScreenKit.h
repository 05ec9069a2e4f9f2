#pragma once

// Pieces the document screens of finance (receivables, payables) share: field factories, the
// date and money readers, the party-code exit and the consult grid's set-up.

#include "core/screens/MessageService.h"
#include "finance/Settlement.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arvo::docscreen {

QString dmy(const QDate& d);
QDate dateOf(const QLineEdit* field);
/// The amount typed; nothing when empty or not a number.
std::optional<double> moneyOf(const QLineEdit* field);
/// A consult total: empty when not positive.
QString totalText(double value);

QLineEdit* field(const QString& name, int maxLength = 0, int maxWidth = 0);
QLineEdit* dateField(const QString& name);
QPushButton* button(const QString& name, const QString& text);
QLabel* valueLabel(const QString& name);

void say(const QString& text, MsgIcon icon = MsgIcon::Information,
         const QString& caption = QStringLiteral("Atenção"));

/// The positive code typed in `field`.
std::optional<qint64> codeOf(const QLineEdit* field);
/// Leaving a party-code field: its name into `label`, or `unknown` said and the field cleared.
void showPartyName(Db& db, const DocumentKind& kind, QLineEdit* field, QLabel* label,
                   const QString& unknown);

/// The consult's options box: "V&encidas" (rb1), "À Ve&ncer" (rb2), "Em Aberto" (rb5) and
/// "&Geral" (rbgeral, chosen).
struct ConsultOptions
{
    QGroupBox* box;
    QRadioButton* overdue;
    QRadioButton* due;
    QRadioButton* open;
    QRadioButton* all;
};
ConsultOptions consultOptions();

/// The five totals in a row, each label after its caption: "Vencidos R$", "À Vencer R$",
/// "Em Aberto R$", "Liquidados R$", "Total R$".
QHBoxLayout* totalsRow(QLabel* overdue, QLabel* due, QLabel* open, QLabel* settled, QLabel* total);

/// A consult grid's model over the rows of the last consult: headings and row count; each
/// screen paints its own cells.
class ConsultModel : public QAbstractTableModel
{
public:
    ConsultModel(QStringList headings, QObject* parent)
        : QAbstractTableModel(parent), m_headings(std::move(headings))
    {
    }

    void reset(const Rows* rows, QDate today);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

protected:
    /// The row of `index`; null when there are no rows.
    const Row* rowAt(const QModelIndex& index) const;
    QDate today() const { return m_today; }

private:
    QStringList m_headings;
    const Rows* m_rows = nullptr;
    QDate m_today;
};

/// Each value into its label as a consult total.
void setTotals(std::initializer_list<double> values, std::initializer_list<QLabel*> labels);

/// The five totals of a consult into their labels (empty where not positive).
template <typename Totals>
void showTotals(const Totals& t, QLabel* overdue, QLabel* due, QLabel* open, QLabel* settled,
                QLabel* total)
{
    setTotals({t.overdue, t.due, t.open, t.settled, t.total}, {overdue, due, open, settled, total});
}

/// The read-only consult grid: whole rows, one selected, the first column stretched, the hint.
void setUpConsultGrid(QTableView* grid);

} // namespace arvo::docscreen
