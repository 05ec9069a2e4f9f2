/*
 * A dialog that filters the audit trail, shows the matching rows in a read-only grid and previews
 * them as a report. The constructor builds the filter fields, fills the operator list from the
 * users table and draws the grid with headings only. The Filtrar button gathers the fields into a
 * RastroFilter, checks them and both dates, runs findRastro and keeps the result in m_rows.
 * fillGrid rebuilds the whole model from m_rows on every call. The report prints the same m_rows
 * under the period currently typed in the date fields, which may differ from the period of the
 * last filter.
 */
#include "core/screens/UnitFrmRastro.h"

#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "core/screens/RastroReport.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

TFrmRastro::TFrmRastro(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Auditoria"));
    resize(980, 600);

    medatainicial = new QLineEdit;
    medatainicial->setObjectName(QStringLiteral("medatainicial"));
    medatafinal = new QLineEdit;
    medatafinal->setObjectName(QStringLiteral("medatafinal"));
    // The end-date helper is also given the start field. btfiltrarClick calls check() on both
    // helpers before any query runs.
    m_start = new DateField(medatainicial, true);
    m_end = new DateField(medatafinal, true, medatainicial);
    cboperador = new QComboBox;
    cboperador->setObjectName(QStringLiteral("cboperador"));
    cboperacao = new QComboBox;
    cboperacao->setObjectName(QStringLiteral("cboperacao"));
    // The blank first entry is the initial selection, so the operation starts empty; filter()
    // passes currentText() on unchanged.
    cboperacao->addItem(QString());
    cboperacao->addItems(rastroOperations());
    edrotina = upperCaseField(QStringLiteral("edrotina"), 15);
    edhistorico = upperCaseField(QStringLiteral("edhistorico"), 70);
    edvalor = new QLineEdit;
    edvalor->setObjectName(QStringLiteral("edvalor"));
    // When editing finishes, edvalorExit rewrites a valid amount in display form.
    makeNumeric(edvalor);
    connect(edvalor, &QLineEdit::editingFinished, this, &TFrmRastro::edvalorExit);
    edobs = upperCaseField(QStringLiteral("edobs"), 70);

    btfiltrar = new QPushButton(QStringLiteral("&Filtrar"));
    btfiltrar->setObjectName(QStringLiteral("btfiltrar"));
    btfiltrar->setAutoDefault(false);
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmRastro::btfiltrarClick);
    BitBtn1 = new QPushButton(QStringLiteral("&Relatório"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmRastro::BitBtn1Click);

    auto* fields = new QGridLayout;
    int col = 0;
    // `col` is captured by reference, so each call places the label at the current `col` and the
    // field at `col + 1`. For example, with col = 2 and row 1, the "Operação" label goes to (1,2)
    // and its combo to (1,3); that is why `col` is reset before each call.
    auto add = [&](const QString& label, QWidget* w, int row) {
        fields->addWidget(new QLabel(label), row, col);
        fields->addWidget(w, row, col + 1);
    };
    add(QStringLiteral("Período"), medatainicial, 0);
    // Row 0 spans four columns: the label at 0, the start date at 1, "à" at 2 and the end date at
    // 3.
    fields->addWidget(new QLabel(QStringLiteral("à")), 0, 2);
    fields->addWidget(medatafinal, 0, 3);
    col = 0;
    add(QStringLiteral("Operador"), cboperador, 1);
    col = 2;
    add(QStringLiteral("Operação"), cboperacao, 1);
    col = 0;
    add(QStringLiteral("Rotina"), edrotina, 2);
    col = 2;
    add(QStringLiteral("Valor"), edvalor, 2);
    col = 0;
    add(QStringLiteral("Histórico"), edhistorico, 3);
    col = 2;
    add(QStringLiteral("Observação"), edobs, 3);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btfiltrar);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is display-only, and a click selects the whole row.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new QStandardItemModel(this);
    DBGrid1->setModel(m_model);
    m_status = new QStatusBar;
    m_status->showMessage(QStringLiteral("R - Relatório"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(m_status);

    setTabOrder(medatainicial, medatafinal);
    setTabOrder(medatafinal, cboperador);
    setTabOrder(cboperador, cboperacao);
    setTabOrder(cboperacao, edrotina);
    setTabOrder(edrotina, edhistorico);
    setTabOrder(edhistorico, edvalor);
    setTabOrder(edvalor, edobs);
    setTabOrder(edobs, btfiltrar);
    setTabOrder(btfiltrar, BitBtn1);

    // The operator list is filled first. fillGrid then runs with m_rows still empty, so the grid
    // starts with headings and no rows.
    fillOperators();
    fillGrid();
    FieldConventions::install(this);
}

TFrmRastro::~TFrmRastro() = default;

void TFrmRastro::fillOperators()
{
    // The blank entry is added before the query, so it is there even when the query fails. It lets
    // the operator filter be left empty.
    cboperador->addItem(QString());
    auto users = m_db.select(QStringLiteral("select nome from usuarios order by nome"));
    if (!users) {
        messages().show(users.error().text(), QStringLiteral("Erro"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    // Names are shown in upper case, and filter() passes them in that form.
    for (const Row& r : users.value())
        cboperador->addItem(r["nome"].toString().toUpper());
}

RastroFilter TFrmRastro::filter() const
{
    return {medatainicial->text(), medatafinal->text(), cboperador->currentText(),
            cboperacao->currentText(),  edrotina->text(),    edhistorico->text(),
            edvalor->text(),            edobs->text()};
}

// An empty field is left as it is. Text that moneyFromText rejects stays as typed after the
// message. A valid amount is replaced by its display form.
void TFrmRastro::edvalorExit()
{
    if (edvalor->text().trimmed().isEmpty())
        return;
    const auto value = moneyFromText(edvalor->text());
    if (!value) {
        messages().show(value.error().message, QStringLiteral("Atenção"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    edvalor->setText(moneyForDisplay(value.value()));
}

// Checks run in order: the filter as a whole, then the start date, then the end date. Any refusal
// returns with m_rows and the grid unchanged.
void TFrmRastro::btfiltrarClick()
{
    const RastroFilter f = filter();
    if (!rastroFilterReady(f))
        return;
    if (!m_start->check() || !m_end->check())
        return;
    auto rows = findRastro(m_db, f);
    // On a query error, m_rows is emptied and the grid redrawn before the message. This way
    // neither the grid nor the report keeps rows from an earlier filter.
    if (!rows) {
        m_rows = Rows{};
        fillGrid();
        messages().show(rows.error().text(), QStringLiteral("Erro"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    m_rows = std::move(rows.value());
    fillGrid();
}

void TFrmRastro::fillGrid()
{
    // Each column pairs a heading with the row field it reads and the mask that formats the value.
    // Money and Integer columns are also right-aligned.
    struct Col { const char* heading; const char* field; report::Mask mask; };
    static const Col cols[] = {
        {"Data", "data", report::Mask::Date},         {"Hora", "hora", report::Mask::Text},
        {"Operador", "operador", report::Mask::Text}, {"Rotina", "rotina", report::Mask::Text},
        {"Op.", "operacao", report::Mask::Text},      {"Histórico", "historico", report::Mask::Text},
        {"Favorecido", "favorecido", report::Mask::Integer},
        {"Valor", "valor", report::Mask::Money},      {"Observação", "obs", report::Mask::Text},
    };
    // clear() also removes the headings, so they are set again on every redraw.
    m_model->clear();
    QStringList headings;
    for (const Col& c : cols)
        headings << QString::fromUtf8(c.heading);
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items;
        for (const Col& c : cols) {
            // Each cell is read from the row by field name and formatted with the column's mask
            // through report::formatValue.
            auto* item = new QStandardItem(
                report::formatValue(r[QString::fromLatin1(c.field)], c.mask));
            if (c.mask == report::Mask::Money || c.mask == report::Mask::Integer)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        m_model->appendRow(items);
    }
}

report::Report TFrmRastro::report() const
{
    // The report layout takes the dates as they are typed now, not as they were when the filter
    // ran.
    return report::Report(rastroReport(medatainicial->text(), medatafinal->text()), m_rows);
}

void TFrmRastro::BitBtn1Click()
{
    report().preview(this);
}
