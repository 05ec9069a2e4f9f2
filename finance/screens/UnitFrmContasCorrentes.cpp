/*
 * A dialog for keeping bank accounts and their yearly balances. The constructor builds the form,
 * loads every account through listBankAccounts and shows the first one. showRow copies one account
 * row into the fields, and showYear then fetches that account's balances for the year typed in
 * edano and fills the month table. setState switches between Browse, New and Change, and saving,
 * deleting and starting a year each call the finance layer and then either reload the list or
 * refresh the year. m_rows and m_current are shared by navigation, editing, deletion and the year
 * start.
 */
#include "finance/screens/UnitFrmContasCorrentes.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/BankAccounts.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/MonthTable.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;
using arvo::finance::namedButton;

namespace {

const QString kCaption = QStringLiteral("Atenção");
const QString kAdmin = QStringLiteral("Administrador");

// A null value also shows empty; any other value is shown as a whole number, so a stored 42 shows
// "42" and a stored 0 shows "".
QString intText(const QVariant& v)
{
    // An account number below 1 shows empty.
    return v.isNull() || v.toDouble() < 1 ? QString() : QString::number(v.toLongLong());
}

} // namespace

// The field is registered in m_editable, so setState toggles its read-only flag and an
// out-of-range showRow clears it. A width of 0 or less keeps the layout's own width.
QLineEdit* TFrmContasCorrentes::field(const QString& name, int maxLength, int width)
{
    auto* e = upperCaseField(name, maxLength);
    if (width > 0)
        e->setFixedWidth(width);
    m_editable << e;
    return e;
}

TFrmContasCorrentes::TFrmContasCorrentes(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Financeiro - Contas Correntes"));
    setObjectName(QStringLiteral("FrmContasCorrentes"));

    EdConta = field(QStringLiteral("EdConta"), 5, 70);
    EdDescricao = field(QStringLiteral("EdDescricao"), 30, 260);
    EdCarteira = field(QStringLiteral("EdCarteira"), 9, 90);
    EdNossoNum = field(QStringLiteral("EdNossoNum"), 15, 130);
    EdConvenio = field(QStringLiteral("EdConvenio"), 9, 90);
    EdBanco = field(QStringLiteral("EdBanco"), 9, 70);
    EdAgencia = field(QStringLiteral("EdAgencia"), 9, 70);
    EdAgenciaD = field(QStringLiteral("EdAgenciaD"), 1, 30);
    EdCC = field(QStringLiteral("EdCC"), 9, 110);
    EdCCD = field(QStringLiteral("EdCCD"), 1, 30);
    edagcc = field(QStringLiteral("edagcc"), 16, 150);
    edagccD = field(QStringLiteral("edagccD"), 1, 30);
    // A folder keeps its case.
    edpath = new QLineEdit;
    edpath->setObjectName(QStringLiteral("edpath"));
    edpath->setMaxLength(40);
    edpath->setFixedWidth(300);
    m_editable << edpath;
    // Only these five fields are limited to whole numbers from 0 to 999999999; the check-digit
    // fields and EdNossoNum accept any text up to their length.
    for (QLineEdit* e : {EdCarteira, EdConvenio, EdBanco, EdAgencia, EdCC})
        e->setValidator(new QIntValidator(0, 999999999, e));
    EdSaldoAnt = field(QStringLiteral("EdSaldoAnt"), 20, 110);
    makeMoneyField(EdSaldoAnt);
    // edano is not added to m_editable, so it stays editable in Browse and is never cleared. It
    // picks which year's balances are shown, saved and started.
    edano = new QLineEdit(QString::number(screenToday().year()));
    edano->setObjectName(QStringLiteral("edano"));
    edano->setMaxLength(4);
    edano->setFixedWidth(60);
    edano->setValidator(new QIntValidator(0, 9999, edano));
    // Leaving EdConta checks for a duplicate code, leaving EdSaldoAnt saves the record while
    // editing, and leaving edano reloads the year's balances.
    onFieldExit(EdConta, [this] { EdContaExit(); });
    onFieldExit(EdSaldoAnt, [this] { EdSaldoAntExit(); });
    onFieldExit(edano, [this] { edanoExit(); });
    m_months = new finance::MonthTable;

    auto* g = new QGridLayout;
    int row = 0;
    // Each call puts the label in column 0 and the field, plus an optional second field, in column
    // 1 with a trailing stretch, then advances row.
    auto add = [&](const QString& label, QWidget* w, QWidget* second = nullptr) {
        g->addWidget(new QLabel(label), row, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        if (second)
            h->addWidget(second);
        h->addStretch();
        g->addLayout(h, row++, 1);
    };
    add(QStringLiteral("Conta"), EdConta);
    add(QStringLiteral("Descrição"), EdDescricao);
    add(QStringLiteral("Carteira"), EdCarteira);
    add(QStringLiteral("N.Número"), EdNossoNum);
    add(QStringLiteral("Convênio"), EdConvenio);
    add(QStringLiteral("Banco"), EdBanco);
    add(QStringLiteral("Agência"), EdAgencia, EdAgenciaD);
    add(QStringLiteral("Conta Corrente"), EdCC, EdCCD);
    add(QStringLiteral("Ag. C.C."), edagcc, edagccD);
    add(QStringLiteral("Ret. Banc."), edpath);
    add(QStringLiteral("Ano"), edano);
    add(QStringLiteral("Saldo Anterior"), EdSaldoAnt);
    // The extra stretching row below the last field keeps the rows packed at the top of the group.
    g->setRowStretch(row, 1);
    auto* accountBox = new QGroupBox(QStringLiteral("Dados da Conta"));
    accountBox->setLayout(g);
    auto* balances = new QGroupBox(QStringLiteral("Saldos"));
    auto* bl = new QVBoxLayout(balances);
    bl->addWidget(m_months);

    btiniciar = namedButton(QStringLiteral("Iniciar Exercicio"), QStringLiteral("btiniciar"));
    connect(btiniciar, &QPushButton::clicked, this, &TFrmContasCorrentes::btiniciarClick);
    // Arrow buttons move only in Browse and only when there are rows; RecordButtons::target works
    // out the new index from the arrow, the current index and the row count.
    m_buttons = std::make_unique<finance::RecordButtons>(
        [this](int arrow) {
            if (!m_rows.isEmpty() && m_state == State::Browse)
                showRow(finance::RecordButtons::target(arrow, m_current, int(m_rows.size())));
        },
        QList<QPushButton*>{btiniciar});
    finance::connectRecordButtons(*m_buttons, this);
    auto* nav = m_buttons->row;

    auto* body = new QHBoxLayout;
    body->addWidget(accountBox, 1);
    body->addWidget(balances);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(nav);

    m_buttons->relatorio->setEnabled(finance::hasFinanceReport(finance::FinanceReport::AccountStatement));
    FieldConventions::install(this);
    // The list is loaded before setState so the first account is already shown when the fields
    // turn read-only.
    reload({});
    setState(State::Browse);
}

// If the query fails, the error is shown and m_rows and the shown row stay as they were. Otherwise
// the account whose conta equals positionOn is shown, or the first account when none matches (an
// empty positionOn never matches), or nothing when the list is empty.
void TFrmContasCorrentes::reload(const QString& positionOn)
{
    auto rows = listBankAccounts(m_db);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    int at = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(QStringLiteral("conta")).toString() == positionOn)
            at = i;
    showRow(at);
}

void TFrmContasCorrentes::showRow(int row)
{
    // m_current is stored even when out of range; -1 is what makes Alterar, Excluir and Iniciar
    // Exercicio ask for an account.
    m_current = row;
    if (row < 0 || row >= m_rows.size()) {
        for (QLineEdit* e : m_editable)
            e->clear();
        m_months->clear();
        return;
    }
    const Row& r = m_rows[row];
    auto text = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    EdConta->setText(text("conta"));
    EdDescricao->setText(text("descricao"));
    EdCarteira->setText(intText(r.value(QStringLiteral("carteira"))));
    EdNossoNum->setText(intText(r.value(QStringLiteral("N_Numero"))));
    EdConvenio->setText(intText(r.value(QStringLiteral("convenio"))));
    EdBanco->setText(intText(r.value(QStringLiteral("banco"))));
    EdAgencia->setText(intText(r.value(QStringLiteral("agencia"))));
    EdAgenciaD->setText(text("agenciad"));
    EdCC->setText(intText(r.value(QStringLiteral("contacorrente"))));
    EdCCD->setText(text("contacorrented"));
    edagcc->setText(text("AgenciaCC"));
    edagccD->setText(text("AgenciaCCD"));
    edpath->setText(text("pathretorno"));
    showYear();
}

void TFrmContasCorrentes::showYear()
{
    // With no account shown there is nothing to look up, so the balances stay as they are.
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    auto year = accountYear(m_db, m_rows[m_current].value(QStringLiteral("conta")).toString(),
                            edano->text());
    if (!year) {
        showError(year.error());
        return;
    }
    // When the year has no record, the opening balance shows blank, but the month table is still
    // filled from the result.
    EdSaldoAnt->setText(year->found ? moneyForDisplay(year->opening) : QString());
    m_months->showBalances(*year);
}

void TFrmContasCorrentes::setState(State state)
{
    m_state = state;
    const bool editing = state != State::Browse;
    for (QLineEdit* e : m_editable)
        e->setReadOnly(!editing);
    // The account code can only be typed for a new account, so a change can never alter the key
    // that saveBankAccount and reload rely on.
    EdConta->setReadOnly(state != State::New);
    m_buttons->setEditing(editing);
    btiniciar->setEnabled(!editing);
}

void TFrmContasCorrentes::cancelEdit()
{
    setState(State::Browse);
    // The index is clamped to the last row. After Novo, m_current is -1, so cancelling leaves the
    // form blank; for example, m_current 4 with 3 rows shows row 2.
    showRow(std::min(m_current, int(m_rows.size()) - 1));
}

void TFrmContasCorrentes::btnovoClick()
{
    showRow(-1);
    setState(State::New);
    EdConta->setFocus();
}

void TFrmContasCorrentes::EdContaExit()
{
    // The check runs only for a new account, with a code typed and no description yet, so it fires
    // on the first exit from EdConta.
    if (m_state != State::New || EdConta->text().isEmpty() || !EdDescricao->text().isEmpty())
        return;
    auto found = findBankAccount(m_db, EdConta->text());
    if (!found) {
        showError(found.error());
        return;
    }
    if (found->has_value()) {
        inform(QStringLiteral("Conta Corrente já Cadastrada"), kCaption);
        cancelEdit();
    }
}

void TFrmContasCorrentes::EdSaldoAntExit()
{
    // Leaving the opening balance while editing saves at once, so tabbing out of the last field
    // commits the record.
    if (m_state != State::Browse)
        btgravarClick();
}

void TFrmContasCorrentes::edanoExit()
{
    if (!edano->text().isEmpty())
        showYear();
}

void TFrmContasCorrentes::btgravarClick()
{
    if (m_state == State::Browse)
        return;
    // Focus goes to the first empty field: EdConta when the code is blank, otherwise EdDescricao.
    if (EdConta->text().trimmed().isEmpty() || EdDescricao->text().trimmed().isEmpty()) {
        inform(QStringLiteral("Preencha a Conta e a Descrição"), kCaption);
        (EdConta->text().trimmed().isEmpty() ? EdConta : EdDescricao)->setFocus();
        return;
    }
    // The year must have exactly four characters; the validator alone still lets "99" through.
    if (edano->text().size() != 4) {
        inform(QStringLiteral("Ano Inválido!"), kCaption);
        edano->setFocus();
        return;
    }
    BankAccount a;
    a.conta = EdConta->text().trimmed();
    a.descricao = EdDescricao->text().trimmed();
    a.carteira = EdCarteira->text();
    a.nossoNumero = EdNossoNum->text();
    a.convenio = EdConvenio->text();
    a.banco = EdBanco->text();
    a.agencia = EdAgencia->text();
    a.agenciad = EdAgenciaD->text();
    a.contacorrente = EdCC->text();
    a.contacorrented = EdCCD->text();
    a.agenciacc = edagcc->text();
    a.agenciaccd = edagccD->text();
    a.pathretorno = edpath->text();
    a.year = edano->text();
    // A blank or unparsable opening balance leaves saldoAnt at BankAccount's default.
    if (!EdSaldoAnt->text().trimmed().isEmpty()) {
        auto money = moneyFromText(EdSaldoAnt->text());
        if (money)
            a.saldoAnt = *money;
    }
    const bool isNew = m_state == State::New;
    // The mode is switched to Browse before saving and restored on failure, so the user can
    // correct the fields without losing them.
    setState(State::Browse);
    if (auto saved = saveBankAccount(m_db, a, isNew, m_user); !saved) {
        showError(saved.error());
        setState(isNew ? State::New : State::Change);
        return;
    }
    // Reloading positions on the saved code, so a newly inserted account becomes the shown row.
    reload(a.conta);
}

void TFrmContasCorrentes::btalterarClick()
{
    if (m_current < 0) {
        inform(QStringLiteral("Selecione uma Conta"), kCaption);
        return;
    }
    setState(State::Change);
    EdDescricao->setFocus();
}

void TFrmContasCorrentes::btexcluirClick()
{
    if (m_current < 0) {
        inform(QStringLiteral("Selecione uma Conta"), kCaption);
        return;
    }
    if (!ask(QStringLiteral("Deseja excluir o registro?"), kAdmin))
        return;
    const QString conta = m_rows[m_current].value(QStringLiteral("conta")).toString();
    if (auto done = deleteBankAccount(m_db, conta, m_user); !done) {
        // An error whose detail equals the account code is shown as a plain warning with its own
        // message; any other error goes through showError.
        if (done.error().detail == conta)
            inform(done.error().message, kAdmin, MsgIcon::Warning);
        else
            showError(done.error());
        return;
    }
    reload({});
}

void TFrmContasCorrentes::btiniciarClick()
{
    if (m_current < 0) {
        inform(QStringLiteral("Selecione uma Conta"), kCaption);
        return;
    }
    if (messages().show(QStringLiteral("Ao realizar esse procedimento o Saldo Final de Dezembro "
                                       "será o Saldo Anterior, possibilitando o inicio de um novo "
                                       "ano contábil. Confirma Procedimento?"),
                        QStringLiteral("Iniciar Exercicio"), MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const QString conta = m_rows[m_current].value(QStringLiteral("conta")).toString();
    // The year sent is whatever edano holds, and showYear then reloads that same year's balances
    // to show the result.
    if (auto done = startFinancialYear(m_db, conta, edano->text(), m_user); !done) {
        showError(done.error());
        return;
    }
    showYear();
}

void TFrmContasCorrentes::btrelatorioClick()
{
    finance::openFinanceReport(finance::FinanceReport::AccountStatement, this);
}

void TFrmContasCorrentes::btsairClick()
{
    // Sair closes the dialog only in Browse; while editing it discards the edit instead.
    if (m_state == State::Browse)
        reject();
    else
        cancelEdit();
}
