/*
 * A cash-book dialog. The filter bar (period, account code, history) lists movements through
 * listCashBook into the grid, and selecting a row copies it into the "Movimento" group. Novo and
 * Alterar enable that group; Gravar validates it, then records or changes the movement and
 * refilters, positioned on its code. Account code and name fields fill each other when left, and
 * the counter-account pair, used only for new transfers, works the same way. The hidden lbcodigo
 * holds the shown movement's code, which shownCode feeds to Alterar, Excluir and Gravar.
 */
#include "finance/screens/UnitFrmFinanceiro.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/BankAccounts.h"
#include "finance/CashBookEntries.h"
#include "finance/screens/CostCentrePanel.h"
#include "finance/screens/UnitFrmPlanoContasCons.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;
using arvo::finance::namedButton;

namespace {

const QString kCaption = QStringLiteral("Atenção");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The masked text is turned into a date by the DateField wrapped around it, not by this edit.
QLineEdit* dateEdit(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setInputMask(QString::fromLatin1(masks::kDate));
    e->setFixedWidth(90);
    return e;
}

QComboBox* nameList(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    // NoInsert keeps typed text from being added to the list, so the choices stay those loaded by
    // fillLists.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(220);
    return c;
}

// A failed lookup and a missing account both give false, so Gravar reports a database error as
// "Conta não Cadastrada".
bool knownAccount(Db& db, const QString& conta)
{
    auto found = findBankAccount(db, conta);
    return found && found->has_value();
}

QString amount(const QVariant& v)
{
    // A null or zero amount shows empty, so each grid row shows a value only in its Entrada or
    // Saída column.
    return v.isNull() || v.toDouble() == 0 ? QString() : moneyForDisplay(v.toDouble());
}

} // namespace

TFrmFinanceiro::TFrmFinanceiro(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Financeiro - Fluxo Caixa"));
    setObjectName(QStringLiteral("FrmFinanceiro"));
    // btexcluirClick treats an empty result from this prompt as a cancelled deletion.
    askReason = finance::inputPrompt(this);

    auto* v = new QVBoxLayout(this);
    buildFilter(v);
    m_model = new QStandardItemModel(this);
    DBGrid1 = finance::listGrid(m_model);
    connect(DBGrid1, &QTableView::clicked, this, &TFrmFinanceiro::DBGrid1Click);
    v->addWidget(DBGrid1, 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(buildData());
    p_centrocusto = new finance::CostCentrePanel(m_db, m_user);
    p_centrocusto->setMinimumWidth(460);
    lower->addWidget(p_centrocusto, 1);
    v->addLayout(lower);

    btcentrocusto = namedButton(QStringLiteral("Centro de Custo"), QStringLiteral("btcentrocusto"));
    connect(btcentrocusto, &QPushButton::clicked, this, &TFrmFinanceiro::btcentrocustoClick);
    m_buttons = std::make_unique<finance::RecordButtons>(
        [this](int arrow) {
            if (!m_rows.isEmpty() && m_state == State::Browse)
                showRow(finance::RecordButtons::target(arrow, m_current, int(m_rows.size())));
        },
        QList<QPushButton*>{btcentrocusto});
    finance::connectRecordButtons(*m_buttons, this);
    // The account statement is a report screen of its own; until it is plugged in there is
    // nothing to open.
    m_buttons->relatorio->setEnabled(finance::hasFinanceReport(finance::FinanceReport::AccountStatement));
    auto* buttons = m_buttons->row;
    v->addLayout(buttons);

    FieldConventions::install(this);
    resize(1180, 700);
    // The lists are filled and both dates set to today before the first filter, so the screen
    // opens on today's movements.
    fillLists();
    const QString today = screenToday().toString(kDateFormat);
    medatainicial->setText(today);
    medatafinal->setText(today);
    setState(State::Browse);
    btfiltrarClick();
}

// into must be a QBoxLayout, because the row is appended through a static_cast.
void TFrmFinanceiro::buildFilter(QLayout* into)
{
    medatainicial = dateEdit(QStringLiteral("medatainicial"));
    medatafinal = dateEdit(QStringLiteral("medatafinal"));
    m_start = new DateField(medatainicial, true);
    m_end = new DateField(medatafinal, true, medatainicial);
    edcc = upperCaseField(QStringLiteral("edcc"), 5);
    edcc->setFixedWidth(70);
    edhistoricoI = upperCaseField(QStringLiteral("edhistoricoI"), 80);
    btfiltrar = namedButton(QStringLiteral("&Filtrar"), QStringLiteral("btfiltrar"));
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmFinanceiro::btfiltrarClick);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Período")));
    h->addWidget(medatainicial);
    h->addWidget(new QLabel(QStringLiteral("à")));
    h->addWidget(medatafinal);
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("Conta")));
    h->addWidget(edcc);
    h->addWidget(new QLabel(QStringLiteral("Histórico")));
    h->addWidget(edhistoricoI, 1);
    h->addWidget(btfiltrar);
    static_cast<QBoxLayout*>(into)->addLayout(h);
}

QWidget* TFrmFinanceiro::buildData()
{
    P_Dados = new QGroupBox(QStringLiteral("Movimento"));
    P_Dados->setObjectName(QStringLiteral("P_Dados"));
    edconta = upperCaseField(QStringLiteral("edconta"), 10);
    edconta->setFixedWidth(70);
    cbconta = nameList(QStringLiteral("cbconta"));
    medata = dateEdit(QStringLiteral("medata"));
    m_date = new DateField(medata, true);
    eddoc = upperCaseField(QStringLiteral("eddoc"), 15);
    eddocorigem = upperCaseField(QStringLiteral("eddocorigem"), 15);
    edhistorico = nameList(QStringLiteral("edhistorico"));
    edhistorico->lineEdit()->setMaxLength(80);
    // The history combo's line edit gets its case rule here; the other text fields come from
    // upperCaseField.
    keepTypedCase(edhistorico->lineEdit(), true);
    edplanoconta = new QLineEdit;
    edplanoconta->setObjectName(QStringLiteral("edplanoconta"));
    edplanoconta->setMaxLength(8);
    edplanoconta->setFixedWidth(90);
    edplanoconta->setToolTip(QStringLiteral("F10 consultar"));
    lbplanoconta = new QLabel;
    lbplanoconta->setObjectName(QStringLiteral("lbplanoconta"));
    // The lookup ties edplanoconta to lbplanoconta, which shows the chart account's description.
    finance::attachChartLookup(edplanoconta, m_db, m_user, lbplanoconta);
    rbentrada = new QRadioButton(QStringLiteral("Entrada"));
    rbentrada->setObjectName(QStringLiteral("rbentrada"));
    rbsaida = new QRadioButton(QStringLiteral("Saida"));
    rbsaida->setObjectName(QStringLiteral("rbsaida"));
    rbentrada->setChecked(true);
    auto* kind = new QGroupBox(QStringLiteral("Tipo Movimento"));
    auto* kl = new QHBoxLayout(kind);
    kl->addWidget(rbentrada);
    kl->addWidget(rbsaida);
    edvalor = new QLineEdit;
    edvalor->setObjectName(QStringLiteral("edvalor"));
    edvalor->setFixedWidth(110);
    makeMoneyField(edvalor);
    edcontrapartida = upperCaseField(QStringLiteral("edcontrapartida"), 10);
    edcontrapartida->setFixedWidth(70);
    cbcontrapartida = nameList(QStringLiteral("cbcontrapartida"));
    lbcodigo = new QLabel;
    lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
    // lbcodigo stays hidden; it only carries the shown movement's code for shownCode.
    lbcodigo->hide();

    onFieldExit(edconta, [this] { edcontaExit(); });
    onFieldExit(cbconta, [this] { cbcontaExit(); });
    onFieldExit(edcontrapartida, [this] { edcontrapartidaExit(); });
    onFieldExit(cbcontrapartida, [this] { cbcontrapartidaExit(); });

    auto* g = new QGridLayout(P_Dados);
    auto pair = [](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        if (b)
            h->addWidget(b, 1);
        else
            h->addStretch();
        return h;
    };
    g->addWidget(new QLabel(QStringLiteral("Conta")), 0, 0);
    g->addLayout(pair(edconta, cbconta), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data")), 0, 2);
    g->addWidget(medata, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Documento")), 1, 0);
    g->addLayout(pair(eddoc, nullptr), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Doc Origem")), 1, 2);
    g->addWidget(eddocorigem, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Histórico")), 2, 0);
    g->addWidget(edhistorico, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Plano Contas")), 3, 0);
    g->addLayout(pair(edplanoconta, lbplanoconta), 3, 1, 1, 3);
    g->addWidget(kind, 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Valor R$")), 4, 2);
    g->addWidget(edvalor, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("Contra Partida")), 5, 0);
    g->addLayout(pair(edcontrapartida, cbcontrapartida), 5, 1, 1, 3);
    g->addWidget(lbcodigo, 6, 0);
    return P_Dados;
}

void TFrmFinanceiro::fillLists()
{
    // A failure to load histories is reported but does not stop the account lists from loading.
    if (auto histories = cashHistories(m_db); histories) {
        edhistorico->clear();
        edhistorico->addItems(*histories);
        edhistorico->setCurrentIndex(-1);
    } else {
        showError(histories.error());
    }
    auto accounts = listBankAccounts(m_db);
    if (!accounts) {
        showError(accounts.error());
        return;
    }
    // Both combos get the description of every account in the order of listBankAccounts, and index
    // -1 leaves them blank until a name is typed or looked up.
    for (QComboBox* c : {cbconta, cbcontrapartida}) {
        c->clear();
        for (const Row& r : *accounts)
            c->addItem(r.value(QStringLiteral("descricao")).toString());
        c->setCurrentIndex(-1);
    }
}

qint64 TFrmFinanceiro::shownCode() const
{
    // Empty or non-numeric text gives 0, which Alterar and Excluir treat as no record selected.
    return lbcodigo->text().toLongLong();
}

void TFrmFinanceiro::btfiltrarClick()
{
    const auto start = m_start->date();
    const auto end = m_end->date();
    if (!start || !end) {
        inform(QStringLiteral("Data Inválida!"), kCaption);
        (start ? medatafinal : medatainicial)->setFocus();
        return;
    }
    refilter(0);
}

void TFrmFinanceiro::refilter(qint64 positionOn)
{
    CashBookFilter f;
    // Gravar and Excluir call refilter without checking the dates, so an invalid date falls back
    // to today here.
    f.start = m_start->date().value_or(screenToday());
    f.end = m_end->date().value_or(screenToday());
    f.conta = edcc->text().trimmed();
    f.historico = edhistoricoI->text().trimmed();
    auto rows = listCashBook(m_db, f);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    // clear() also drops the header labels, so they are set again on every refresh.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Data"),
                                        QStringLiteral("Documento"), QStringLiteral("Doc. Origem"),
                                        QStringLiteral("Histórico"), QStringLiteral("Entrada"),
                                        QStringLiteral("Saída")});
    // The row whose codigo equals positionOn is selected, otherwise the first; an empty result
    // gives -1, which clears the fields.
    int at = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (r.value(QStringLiteral("codigo")).toLongLong() == positionOn)
            at = i;
        QList<QStandardItem*> items{
            new QStandardItem(r.value(QStringLiteral("conta")).toString()),
            new QStandardItem(r.value(QStringLiteral("data")).toDate().toString(kDateFormat)),
            new QStandardItem(r.value(QStringLiteral("doc")).toString()),
            new QStandardItem(r.value(QStringLiteral("docorigem")).toString()),
            new QStandardItem(r.value(QStringLiteral("historico")).toString()),
            new QStandardItem(amount(r.value(QStringLiteral("credito")))),
            new QStandardItem(amount(r.value(QStringLiteral("debito"))))};
        items[5]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items[6]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    // The width is set after the rows are added, because clear() resets the columns.
    DBGrid1->setColumnWidth(4, 360);
    showRow(at);
}

void TFrmFinanceiro::showRow(int row)
{
    m_current = row;
    if (row < 0 || row >= m_rows.size()) {
        clearFields();
        return;
    }
    const Row& r = m_rows[row];
    lbcodigo->setText(r.value(QStringLiteral("codigo")).toString());
    const QString conta = r.value(QStringLiteral("conta")).toString();
    edconta->setText(conta);
    // The account name comes from a lookup per shown row; when the lookup fails or finds nothing,
    // the name shows blank.
    auto account = findBankAccount(m_db, conta);
    cbconta->setEditText(account && account->has_value()
                             ? (**account).value(QStringLiteral("descricao")).toString()
                             : QString());
    medata->setText(r.value(QStringLiteral("data")).toDate().toString(kDateFormat));
    eddoc->setText(r.value(QStringLiteral("doc")).toString());
    eddocorigem->setText(r.value(QStringLiteral("docorigem")).toString());
    edhistorico->setEditText(r.value(QStringLiteral("historico")).toString());
    edplanoconta->setText(r.value(QStringLiteral("planoconta")).toString());
    lbplanoconta->clear();
    // The chart description is read directly from planocontas; when the query fails, the label
    // stays cleared.
    if (!edplanoconta->text().isEmpty())
        if (auto chart = m_db.scalar(QStringLiteral("SELECT descricao FROM planocontas "
                                                    "WHERE codigo = :c"),
                                     {{QStringLiteral("c"), edplanoconta->text()}});
            chart)
            lbplanoconta->setText(chart->toString());
    // tipo "C" selects Entrada and shows credito; any other value selects Saída and shows debito.
    const bool credit = r.value(QStringLiteral("tipo")).toString() == QLatin1String("C");
    (credit ? rbentrada : rbsaida)->setChecked(true);
    edvalor->setText(moneyForDisplay(
        r.value(credit ? QStringLiteral("credito") : QStringLiteral("debito")).toDouble()));
    // The counter account is cleared on every shown row, so it only ever holds what was typed for
    // a new transfer.
    edcontrapartida->clear();
    cbcontrapartida->setEditText(QString());
    // Selecting the grid row keeps the grid in step when the arrow buttons move.
    DBGrid1->selectRow(row);
}

void TFrmFinanceiro::clearFields()
{
    // Clearing lbcodigo makes shownCode return 0, so Alterar and Excluir refuse until a row is
    // shown.
    lbcodigo->clear();
    for (QLineEdit* e : {edconta, medata, eddoc, eddocorigem, edplanoconta, edvalor, edcontrapartida})
        e->clear();
    for (QComboBox* c : {cbconta, edhistorico, cbcontrapartida})
        c->setEditText(QString());
    lbplanoconta->clear();
    rbentrada->setChecked(true);
}

void TFrmFinanceiro::setState(State state)
{
    m_state = state;
    const bool editing = state != State::Browse;
    P_Dados->setEnabled(editing);
    // A change rewrites one row; the counter account belongs to new transfers only.
    edcontrapartida->setEnabled(state == State::New);
    cbcontrapartida->setEnabled(state == State::New);
    m_buttons->setEditing(editing);
    // While editing, the grid is disabled so a click cannot replace the fields being edited.
    DBGrid1->setEnabled(!editing);
}

void TFrmFinanceiro::DBGrid1Click()
{
    if (m_state == State::Browse)
        showRow(DBGrid1->currentIndex().row());
}

// Returns true only when the typed code names an existing account, after copying its description
// into names. A blank code returns false without a message; an unknown code is cleared and
// refocused.
bool TFrmFinanceiro::accountCodeLeft(QLineEdit* code, QComboBox* names)
{
    if (code->text().trimmed().isEmpty())
        return false;
    auto found = findBankAccount(m_db, code->text().trimmed());
    if (!found) {
        showError(found.error());
        return false;
    }
    if (!found->has_value()) {
        inform(QStringLiteral("Conta não Cadastrada"), kCaption);
        code->clear();
        refocusLater(code);
        return false;
    }
    names->setEditText((**found).value(QStringLiteral("descricao")).toString());
    return true;
}

// The same as accountCodeLeft in the other direction: it finds the account by its description and
// copies its code into code.
bool TFrmFinanceiro::accountNameLeft(QComboBox* names, QLineEdit* code)
{
    if (names->currentText().trimmed().isEmpty())
        return false;
    auto found = findBankAccountByName(m_db, names->currentText().trimmed());
    if (!found) {
        showError(found.error());
        return false;
    }
    if (!found->has_value()) {
        inform(QStringLiteral("Conta não Cadastrada"), kCaption);
        names->setEditText(QString());
        refocusLater(names);
        return false;
    }
    code->setText((**found).value(QStringLiteral("conta")).toString());
    return true;
}

void TFrmFinanceiro::edcontaExit()
{
    // Focus moves on to the date only when the code was found.
    if (m_state != State::Browse && accountCodeLeft(edconta, cbconta))
        refocusLater(medata);
}

void TFrmFinanceiro::cbcontaExit()
{
    if (m_state != State::Browse)
        accountNameLeft(cbconta, edconta);
}

void TFrmFinanceiro::counterAccountLeft()
{
    // A transfer with no document gets a number built from today's date and the current time, so
    // the document check in btgravarClick passes.
    if (eddoc->text().trimmed().isEmpty())
        eddoc->setText(generatedDocNumber(QDateTime(screenToday(), QTime::currentTime())));
    refocusLater(m_buttons->gravar);
}

void TFrmFinanceiro::edcontrapartidaExit()
{
    if (m_state == State::New && accountCodeLeft(edcontrapartida, cbcontrapartida))
        counterAccountLeft();
}

void TFrmFinanceiro::cbcontrapartidaExit()
{
    if (m_state == State::New && accountNameLeft(cbcontrapartida, edcontrapartida))
        counterAccountLeft();
}

void TFrmFinanceiro::btnovoClick()
{
    clearFields();
    setState(State::New);
    edconta->setFocus();
}

void TFrmFinanceiro::btalterarClick()
{
    if (shownCode() <= 0) {
        inform(QStringLiteral("Selecione um Registro"), kCaption);
        return;
    }
    setState(State::Change);
    edconta->setFocus();
}

// Checks run in order: account, date, value above zero, then for transfers the document and a
// counter account that differs from the account and exists. The first failure focuses its field
// and stops.
void TFrmFinanceiro::btgravarClick()
{
    if (m_state == State::Browse)
        return;
    CashMovement m;
    m.conta = edconta->text().trimmed();
    m.doc = eddoc->text().trimmed();
    m.docorigem = eddocorigem->text().trimmed();
    m.historico = edhistorico->currentText().trimmed().toUpper();
    m.planoconta = edplanoconta->text().trimmed();
    m.entrada = rbentrada->isChecked();
    // A change never sends a counter account, matching setState, which enables those fields only
    // for New.
    m.contraPartida = m_state == State::New ? edcontrapartida->text().trimmed() : QString();
    if (m.conta.isEmpty() || !knownAccount(m_db, m.conta)) {
        inform(QStringLiteral("Conta não Cadastrada"), kCaption);
        edconta->setFocus();
        return;
    }
    const auto date = m_date->date();
    if (!date) {
        inform(QStringLiteral("Data Inválida!"), kCaption);
        medata->setFocus();
        return;
    }
    m.data = *date;
    const auto value = moneyFromText(edvalor->text());
    if (!value || *value <= 0) {
        inform(QStringLiteral("Preencha o Valor"), kCaption);
        edvalor->setFocus();
        return;
    }
    m.valor = *value;
    if (!m.contraPartida.isEmpty()) {
        if (m.doc.isEmpty()) {
            inform(transferNeedsDocMessage(), kCaption);
            eddoc->setFocus();
            return;
        }
        if (m.contraPartida == m.conta || !knownAccount(m_db, m.contraPartida)) {
            inform(QStringLiteral("Contra Partida Inválida"), kCaption);
            edcontrapartida->setFocus();
            return;
        }
    }
    // For a change the code is the shown movement's; for a new movement it is replaced by the one
    // recordMovement returns.
    qint64 code = shownCode();
    if (m_state == State::New) {
        auto saved = recordMovement(m_db, m, m_user);
        if (!saved) {
            inform(QStringLiteral("Erro ao Inserir Registro!"), kCaption, MsgIcon::Error);
            // On an insert failure the fields are cleared and the dialog stays in New.
            clearFields();
            return;
        }
        code = *saved;
    } else if (auto changed = changeMovement(m_db, code, m, m_user); !changed) {
        showError(changed.error());
        return;
    }
    setState(State::Browse);
    // Lists are refilled so a newly typed history appears in edhistorico, then the grid is
    // refiltered and positioned on the saved code.
    fillLists();
    refilter(code);
}

void TFrmFinanceiro::btexcluirClick()
{
    const qint64 code = shownCode();
    if (code <= 0) {
        inform(QStringLiteral("Selecione um Registro"), kCaption);
        return;
    }
    if (!ask(QStringLiteral("Deseja excluir o registro?")))
        return;
    const auto reason =
        askReason(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Título"));
    if (!reason)
        return;
    if (auto done = deleteMovement(m_db, code, *reason, m_user); !done) {
        showError(done.error());
        return;
    }
    // After a deletion the list is refiltered with 0, so the first row is shown.
    refilter(0);
}

void TFrmFinanceiro::btcentrocustoClick()
{
    // The button toggles the panel; closing it moves focus back to Novo.
    if (p_centrocusto->isVisible()) {
        p_centrocusto->hide();
        m_buttons->novo->setFocus();
        return;
    }
    const auto value = moneyFromText(edvalor->text());
    // The panel opens only when edvalor holds a non-zero amount; blank or unparsable text does
    // nothing.
    if (!value || *value == 0)
        return;
    CostCentreHost host;
    host.documento = eddoc->text().trimmed();
    host.data = m_date->date().value_or(QDate());
    // Saída maps to "P" and Entrada to "R"; an invalid date is passed as a null QDate.
    host.tipo = rbsaida->isChecked() ? QStringLiteral("P") : QStringLiteral("R");
    host.historico = edhistorico->currentText().trimmed();
    host.auditName = host.historico;
    p_centrocusto->open(host);
}

void TFrmFinanceiro::btrelatorioClick()
{
    finance::openFinanceReport(finance::FinanceReport::AccountStatement, this);
}

void TFrmFinanceiro::btsairClick()
{
    if (m_state == State::Browse) {
        reject();
        return;
    }
    setState(State::Browse);
    // btnovoClick clears the fields without changing m_current, so leaving an edit shows again the
    // row that was shown before, clamped to the last row.
    showRow(std::min(m_current, int(m_rows.size()) - 1));
}
