/*
 * Implements the chart-of-accounts dialog, with a grid of codes and names on the left. On the
 * right it shows the selected account's code, name, opening balance and month table. reload
 * fetches every row through listChart into m_rows and the grid model, then showRow copies one row
 * into the fields. m_current tracks that row, and m_state decides which fields are editable and
 * whether grid clicks and arrow buttons move the selection. New and Change entries end in
 * btgravarClick, which saves and reloads positioned on the saved code. Refusals, an existing code,
 * or Sair during an edit return to Browse through cancelEdit.
 */
#include "finance/screens/UnitFrmPlanoContas.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/ChartOfAccounts.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/MonthTable.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");
// Digits optional, so codes of every level fit; the dots are not stored.
const QString kCodeMask = QStringLiteral("0.0.0.00.000;_");

} // namespace

TFrmPlanoContas::TFrmPlanoContas(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Plano de Contas"));
    setObjectName(QStringLiteral("FrmPlanoContas"));

    dbclassificacao = new QLineEdit;
    dbclassificacao->setObjectName(QStringLiteral("dbclassificacao"));
    dbclassificacao->setToolTip(QStringLiteral("Digite o Código da Turma"));
    dbclassificacao->setInputMask(kCodeMask);
    dbclassificacao->setFixedWidth(120);
    // Leaving the code field checks it, but dbclassificacaoExit does nothing outside New state.
    onFieldExit(dbclassificacao, [this] { dbclassificacaoExit(); });
    eddescricao = upperCaseField(QStringLiteral("eddescricao"), 50);
    // Entering the name re-checks that the new code is free, and leaving a filled name saves at
    // once, so the name is the last step of an entry.
    onFieldEnter(eddescricao, [this] { eddescricaoEnter(); });
    onFieldExit(eddescricao, [this] { eddescricaoExit(); });
    edsaldoant = new QLineEdit;
    edsaldoant->setObjectName(QStringLiteral("edsaldoant"));
    // The opening balance is only shown, never typed, so the field takes no focus.
    edsaldoant->setReadOnly(true);
    edsaldoant->setFocusPolicy(Qt::NoFocus);
    edsaldoant->setFixedWidth(110);
    makeNumeric(edsaldoant);
    m_months = new finance::MonthTable;

    m_model = new QStandardItemModel(this);
    DBGrid1 = finance::listGrid(m_model);
    connect(DBGrid1, &QTableView::clicked, this, &TFrmPlanoContas::DBGrid1Click);

    // Arrows move the selection only while browsing with rows loaded. RecordButtons::target turns
    // the arrow into a row index from m_current and the row count.
    m_buttons = std::make_unique<finance::RecordButtons>(
        [this](int arrow) {
            if (!m_rows.isEmpty() && m_state == State::Browse)
                showRow(finance::RecordButtons::target(arrow, m_current, int(m_rows.size())));
        },
        QList<QPushButton*>{});
    finance::connectRecordButtons(*m_buttons, this);
    auto* nav = m_buttons->row;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Classificação"), dbclassificacao);
    form->addRow(QStringLiteral("Descrição"), eddescricao);
    form->addRow(QStringLiteral("Saldo Anterior"), edsaldoant);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_months);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addLayout(right);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(nav);

    // The report button is enabled only when the chart-of-accounts report is available.
    m_buttons->relatorio->setEnabled(finance::hasFinanceReport(finance::FinanceReport::ChartOfAccounts));
    FieldConventions::install(this);
    resize(1000, 600);
    // An empty positionOn matches no code, so the first row is shown, or nothing for an empty
    // chart.
    reload({});
    setState(State::Browse);
}

QString TFrmPlanoContas::shownCode() const
{
    return digitsOnly(dbclassificacao->text());
}

// If listChart fails, the old rows, model and fields stay as they were. Otherwise the model is
// rebuilt and positioned on the row whose stored code equals positionOn, else row 0, else -1.
// positionOn must be digits only, as shownCode returns: saving code 1010 reselects the row whose
// codigo is 1010, not its dotted display form.
void TFrmPlanoContas::reload(const QString& positionOn)
{
    auto rows = listChart(m_db);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Classificação"), QStringLiteral("Descrição")});
    int at = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString code = m_rows[i].value(QStringLiteral("codigo")).toString();
        // With duplicate codes the loop keeps going, so the last matching row is the one selected.
        if (code == positionOn)
            at = i;
        m_model->appendRow({new QStandardItem(code),
                            new QStandardItem(m_rows[i].value(QStringLiteral("descricao")).toString())});
    }
    // Widths are set after every rebuild because clearing the model drops its columns and the
    // view's sizes with them.
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    showRow(at);
}

// Any index outside m_rows, such as -1 from btnovoClick or an empty chart, blanks every field.
// That index is still kept in m_current, which btalterarClick and btexcluirClick test.
void TFrmPlanoContas::showRow(int row)
{
    m_current = row;
    if (row < 0 || row >= m_rows.size()) {
        dbclassificacao->clear();
        eddescricao->clear();
        edsaldoant->clear();
        m_months->clear();
        return;
    }
    const Row& r = m_rows[row];
    // The field shows the dotted display form; shownCode strips it back to digits for lookups and
    // saving.
    dbclassificacao->setText(chartCodeForDisplay(r.value(QStringLiteral("codigo")).toString()));
    eddescricao->setText(r.value(QStringLiteral("descricao")).toString());
    const MonthBalances b = MonthBalances::fromRow(r);
    edsaldoant->setText(moneyForDisplay(b.opening));
    m_months->showBalances(b);
    DBGrid1->selectRow(row);
}

// The code is writable only in New, and the name in New and Change. The grid is disabled while
// editing so a click cannot move the row under an unsaved entry.
void TFrmPlanoContas::setState(State state)
{
    m_state = state;
    const bool editing = state != State::Browse;
    dbclassificacao->setReadOnly(state != State::New);
    eddescricao->setReadOnly(!editing);
    m_buttons->setEditing(editing);
    DBGrid1->setEnabled(!editing);
}

void TFrmPlanoContas::cancelEdit()
{
    setState(State::Browse);
    // The index is clamped to the last row: with 3 rows and m_current 5, row 2 is shown. After a
    // New, m_current is -1, so the fields stay blank.
    showRow(std::min(m_current, int(m_rows.size()) - 1));
}

void TFrmPlanoContas::DBGrid1Click()
{
    if (m_state == State::Browse)
        showRow(DBGrid1->currentIndex().row());
}

void TFrmPlanoContas::btnovoClick()
{
    // Blanking first sets m_current to -1, so cancelling this entry shows no row.
    showRow(-1);
    setState(State::New);
    dbclassificacao->setInputMask(kCodeMask);
    dbclassificacao->setFocus();
}

// Only a new code is checked. Ok lets the user go on to the name, and an existing code abandons
// the entry. Any other outcome shows its message and sends focus back to the code field. A
// database error is only shown.
void TFrmPlanoContas::dbclassificacaoExit()
{
    if (m_state != State::New)
        return;
    auto check = checkNewChartCode(m_db, shownCode());
    if (!check) {
        showError(check.error());
        return;
    }
    switch (*check) {
    case ChartCodeCheck::Ok: return;
    case ChartCodeCheck::AlreadyExists:
        inform(chartCodeMessage(*check), kCaption);
        cancelEdit();
        return;
    default:
        inform(chartCodeMessage(*check), kCaption);
        refocusLater(dbclassificacao);
    }
}

void TFrmPlanoContas::eddescricaoEnter()
{
    if (m_state != State::New)
        return;
    auto found = findChartAccount(m_db, shownCode());
    // A failed lookup is passed over silently here. Only a found account stops the entry.
    if (found && found->has_value()) {
        inform(chartCodeMessage(ChartCodeCheck::AlreadyExists), kCaption);
        cancelEdit();
    }
}

void TFrmPlanoContas::eddescricaoExit()
{
    if (m_state == State::Browse)
        return;
    // A blank name pulls focus back. A filled one saves, so the Gravar button and leaving the name
    // both reach btgravarClick.
    if (eddescricao->text().trimmed().isEmpty()) {
        refocusLater(eddescricao);
        return;
    }
    btgravarClick();
}

void TFrmPlanoContas::btgravarClick()
{
    if (m_state == State::Browse)
        return;
    const QString code = shownCode();
    const QString name = eddescricao->text().trimmed();
    if (name.isEmpty()) {
        eddescricao->setFocus();
        return;
    }
    const bool isNew = m_state == State::New;
    // Leaving the name field saves too; the state change stops a second save.
    setState(State::Browse);
    if (auto saved = saveChartAccount(m_db, code, name, isNew); !saved) {
        // An error whose detail equals the code counts as a refusal of that code, and its own
        // message is shown as information. Any other error gets the generic insert or update text.
        // Both abandon the entry.
        const bool refusal = saved.error().detail == code;
        inform(refusal ? saved.error().message
                       : (isNew ? QStringLiteral("Erro ao Inserir Registro")
                                : QStringLiteral("Erro ao Atualizar Registro")),
               kCaption, refusal ? MsgIcon::Information : MsgIcon::Error);
        cancelEdit();
        return;
    }
    // Reloading on the saved code re-reads balances and selects the new or changed row.
    reload(code);
}

void TFrmPlanoContas::btalterarClick()
{
    // With no row selected there is nothing to change.
    if (m_current < 0)
        return;
    setState(State::Change);
    eddescricao->setFocus();
}

void TFrmPlanoContas::btexcluirClick()
{
    const QString code = shownCode();
    // Both a shown code and a selected row are needed, which rules out the blank form left after a
    // cancelled New.
    if (code.isEmpty() || m_current < 0) {
        inform(QStringLiteral("Clique numa conta para excluí-la"), kCaption);
        return;
    }
    if (!ask(QStringLiteral("Deseja apagar o registro?"), QStringLiteral("Administrador")))
        return;
    if (auto done = deleteChartAccount(m_db, code); !done) {
        // This follows the same convention as saving: a detail equal to the code marks a refusal
        // with its own message.
        if (done.error().detail == code)
            inform(done.error().message, QStringLiteral("Administrador"), MsgIcon::Warning);
        else
            showError(done.error());
        return;
    }
    // After deleting, the list is reloaded from the first row because the deleted row no longer
    // exists.
    reload({});
}

void TFrmPlanoContas::btrelatorioClick()
{
    finance::openFinanceReport(finance::FinanceReport::ChartOfAccounts, this);
}

void TFrmPlanoContas::btsairClick()
{
    // Sair closes the dialog only while browsing; during an edit it abandons the edit and keeps
    // the dialog open.
    if (m_state == State::Browse)
        reject();
    else
        cancelEdit();
}
