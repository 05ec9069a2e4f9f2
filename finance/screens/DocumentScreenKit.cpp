/*
 * Provides the building blocks that the receivable and payable document screens share: factories
 * for named fields, buttons and labels, and converters between dd/MM/yyyy text and dates and
 * between typed text and amounts. It also holds the party-code exit and the pieces of the consult
 * grid. ConsultModel keeps only a pointer to the screen's rows and the reference date. The screen
 * keeps those rows alive and calls reset() after each consult, and its subclass paints the cells
 * through rowAt() and today(). The totals helpers write each amount into its label and leave the
 * label empty for zero or negative totals.
 */
#include "finance/screens/DocumentScreenKit.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/ScreenKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arvo::docscreen {

QString dmy(const QDate& d)
{
    // An invalid date gives empty text, so a field that dateOf() could not read is shown empty
    // again.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate dateOf(const QLineEdit* field)
{
    // An empty or incomplete date gives an invalid QDate rather than an error.
    return QDate::fromString(field->text(), QStringLiteral("dd/MM/yyyy"));
}

std::optional<double> moneyOf(const QLineEdit* field)
{
    // Blank text gives nothing without being handed to moneyFromText.
    if (field->text().trimmed().isEmpty())
        return std::nullopt;
    auto v = moneyFromText(field->text());
    return v ? std::optional<double>(*v) : std::nullopt;
}

QString totalText(double value)
{
    // A zero or negative total shows as an empty label, e.g. 0.0 gives "".
    return value > 0 ? moneyForDisplay(value) : QString();
}

QLineEdit* field(const QString& name, int maxLength, int maxWidth)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // A zero limit leaves the widget's default.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (maxWidth > 0)
        e->setMaximumWidth(maxWidth);
    return e;
}

QLineEdit* dateField(const QString& name)
{
    QLineEdit* e = field(name, 0, 90);
    // The field has no length limit but is at most 90 pixels wide; the mask gives the dd/MM/yyyy
    // shape that dateOf() reads.
    e->setInputMask(QString::fromLatin1(masks::kDate));
    return e;
}

QPushButton* button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // The button is not auto-default, so Enter in a field does not press it.
    b->setAutoDefault(false);
    return b;
}

QLabel* valueLabel(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setMinimumWidth(120);
    return l;
}

void say(const QString& text, MsgIcon icon, const QString& caption)
{
    messages().show(text, caption, icon, MsgButtons::Ok);
}

std::optional<qint64> codeOf(const QLineEdit* field)
{
    bool ok = false;
    const qint64 code = field->text().trimmed().toLongLong(&ok);
    // Text that is not a number, or is zero or negative, gives nothing, e.g. "12a" or "0".
    return ok && code > 0 ? std::optional<qint64>(code) : std::nullopt;
}

void showPartyName(Db& db, const DocumentKind& kind, QLineEdit* field, QLabel* label,
                   const QString& unknown)
{
    // The label is cleared first, so no stale name stays next to a changed or emptied code.
    label->clear();
    const auto code = codeOf(field);
    if (!code)
        return;
    auto name = partyName(db, kind, *code);
    if (!name) {
        showError(name.error());
        return;
    }
    // An empty name means no party has that code: the operator is told, the code is cleared and
    // focus is sent back to the field.
    if (name->isEmpty()) {
        say(unknown);
        field->clear();
        refocusLater(field);
        return;
    }
    label->setText(*name);
}

ConsultOptions consultOptions()
{
    ConsultOptions o;
    o.box = new QGroupBox(QStringLiteral("Opções"));
    auto* layout = new QVBoxLayout(o.box);
    // Each radio button is added to the box's vertical layout in the order it is created.
    const auto radio = [&](const QString& name, const QString& text) {
        auto* r = new QRadioButton(text);
        r->setObjectName(name);
        layout->addWidget(r);
        return r;
    };
    o.overdue = radio(QStringLiteral("rb1"), QStringLiteral("V&encidas"));
    o.due = radio(QStringLiteral("rb2"), QStringLiteral("À Ve&ncer"));
    o.open = radio(QStringLiteral("rb5"), QStringLiteral("Em Aberto"));
    o.all = radio(QStringLiteral("rbgeral"), QStringLiteral("&Geral"));
    // The Geral option starts checked.
    o.all->setChecked(true);
    return o;
}

QHBoxLayout* totalsRow(QLabel* overdue, QLabel* due, QLabel* open, QLabel* settled, QLabel* total)
{
    auto* row = new QHBoxLayout;
    const QList<QPair<QString, QLabel*>> captions{{QStringLiteral("Vencidos R$"), overdue},
                                                  {QStringLiteral("À Vencer R$"), due},
                                                  {QStringLiteral("Em Aberto R$"), open},
                                                  {QStringLiteral("Liquidados R$"), settled},
                                                  {QStringLiteral("Total R$"), total}};
    for (const auto& [caption, label] : captions) {
        row->addWidget(new QLabel(caption));
        label->setFrameShape(QFrame::StyledPanel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
    }
    return row;
}

void ConsultModel::reset(const Rows* rows, QDate today)
{
    // The begin/end pair makes attached views discard what they cached and ask rowCount() and the
    // data again.
    beginResetModel();
    // Only the pointer is kept, so the rows must outlive the model or be replaced by another
    // reset() first.
    m_rows = rows;
    m_today = today;
    endResetModel();
}

int ConsultModel::rowCount(const QModelIndex& parent) const
{
    // In a flat table, child indexes have no rows, and there are none before the first reset().
    return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
}

int ConsultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant ConsultModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return QAbstractTableModel::headerData(section, o, role);
}

const Row* ConsultModel::rowAt(const QModelIndex& index) const
{
    // Also null for an invalid index or for one past the end of the rows.
    if (!m_rows || !index.isValid() || index.row() >= m_rows->size())
        return nullptr;
    return &(*m_rows)[index.row()];
}

void setTotals(std::initializer_list<double> values, std::initializer_list<QLabel*> labels)
{
    // Values and labels are paired by position, so values must hold at least as many entries as
    // labels.
    auto v = values.begin();
    for (QLabel* l : labels)
        l->setText(totalText(*v++));
}

void setUpConsultGrid(QTableView* grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    // Only column 0 stretches; the other columns keep their default sizing.
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setToolTip(
        QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
}

} // namespace arvo::docscreen
