#include "production/screens/ProposalScreenKit.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace arvo::proposalscreen {

void keepCase(QLineEdit* edit, bool upper)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& text) {
        const QString cased = upper ? text.toUpper() : text.toLower();
        if (cased != text) {
            const int pos = edit->cursorPosition();
            edit->setText(cased);
            edit->setCursorPosition(pos);
        }
    });
}

void refocus(QWidget* field)
{
    QTimer::singleShot(0, field, [field]() { field->setFocus(); });
}

QLineEdit* lineEdit(const char* name, int maxLength, bool upper)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    keepCase(e, upper);
    return e;
}

QComboBox* nameCombo(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    keepCase(c->lineEdit(), true);
    return c;
}

QComboBox* fixedCombo(const char* name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QPushButton* button(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QTableView* grid(const char* name, QStandardItemModel* model, const QStringList& headings)
{
    auto* v = new QTableView;
    v->setObjectName(QString::fromLatin1(name));
    model->setHorizontalHeaderLabels(headings);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setVisible(false);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QList<QStandardItem*> itemRow(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (const QString& t : texts)
        items << new QStandardItem(t);
    return items;
}

QString dateText(const std::optional<QDate>& d)
{
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

HistoryPanel buildHistoryPanel(QObject* modelOwner, const QString& nameCaption)
{
    HistoryPanel p;
    p.tab = new QWidget;
    p.name = new QLabel;
    p.name->setObjectName(QStringLiteral("lbnomeH"));
    p.observacao = lineEdit("edobservacao", 50);
    p.data = lineEdit("medataobs");
    p.hora = lineEdit("mehoraobs");
    p.hora->setInputMask(QStringLiteral("99:99;_"));
    p.incluir = button("btincluir", QStringLiteral("Incluir"));
    p.sair = button("btsairH", QStringLiteral("Sair"));

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Observação")));
    fields->addWidget(p.observacao, 3);
    fields->addWidget(new QLabel(QStringLiteral("Data")));
    fields->addWidget(p.data);
    fields->addWidget(new QLabel(QStringLiteral("Hora")));
    fields->addWidget(p.hora);
    fields->addWidget(p.incluir);

    p.model = new QStandardItemModel(modelOwner);
    p.grid = grid("DBGrid3", p.model,
                  {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Histórico"),
                   QStringLiteral("Operador(a)"), QStringLiteral("Operação")});
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(nameCaption));
    header->addWidget(p.name, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(p.sair);
    auto* v = new QVBoxLayout(p.tab);
    v->addLayout(header);
    v->addLayout(fields);
    v->addWidget(p.grid, 1);
    v->addLayout(bottom);
    return p;
}

void showHistory(QStandardItemModel* model, QTableView* grid, const QList<HistoryRow>& rows)
{
    for (const HistoryRow& h : rows) {
        const QString hora = h.hora.size() == 4 ? h.hora.left(2) + QLatin1Char(':') + h.hora.mid(2)
                                                : h.hora;
        model->appendRow(itemRow({dateText(h.data), hora, h.historico, h.operador,
                                  dateText(h.operacao)}));
    }
    grid->resizeColumnsToContents();
}

bool historyNoteTyped(const QLineEdit* note, const QLineEdit* date, const QLineEdit* time)
{
    return !note->text().trimmed().isEmpty() && !isEmptyDateText(date->text()) &&
           !digitsOnly(time->text()).isEmpty();
}

void clearHistoryNote(QLineEdit* note, QLineEdit* date, QLineEdit* time)
{
    note->clear();
    date->clear();
    time->clear();
    note->setFocus();
}

} // namespace arvo::proposalscreen
