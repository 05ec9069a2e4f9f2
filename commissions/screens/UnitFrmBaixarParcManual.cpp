/*
 * Lets the user find a proposal, pick it in the grid and then write off, anticipate or pay one of
 * its commission installments by hand. search() fills DBGrid1 from writeOffProposals, keeping the
 * proposal code on column 0 and the raw commissioned value on column 6 as item data. Clicking a
 * row copies that value into the installment value field. run() checks the fields, asks for
 * confirmation, builds a ManualWriteOffRequest and passes it to writeOffInstallment, clearing the
 * entry fields on success.
 */
#include "commissions/screens/UnitFrmBaixarParcManual.h"

#include "commissions/ManualWriteOff.h"
#include "commissions/StatementSources.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kTitle = QStringLiteral("Baixar Parcela Manual");
const QString kAnticipate = QStringLiteral("Antecipar Comissão");
const QString kPay = QStringLiteral("Pagar Comissão");

// Auto-default is turned off so a focused button never becomes the dialog's default, which keeps
// Enter in a field from pressing it.
QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* field(const QString& name, int width = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

// Shows a message box with only an OK button, with a warning icon unless another is given.
void say(const QString& text, const QString& caption, MsgIcon icon = MsgIcon::Warning)
{
    messages().show(text, caption, icon, MsgButtons::Ok);
}

// Money columns are shown through moneyForDisplay and right-aligned; the others show the raw value
// as text.
struct GridColumn
{
    const char* heading;
    const char* field;
    bool money;
};

// The order is relied on by position: index 0 carries the proposal code, index 1 is the column
// edparcelaExit checks for a blank proposal, and index 6 carries the commissioned value, so
// reordering breaks currentProposal, edparcelaExit and DBGrid1CellClick.
const GridColumn kColumns[] = {
    {"Nome Segurado", "nomesegurado", false}, {"Proposta", "proposta", false},
    {"Apólice", "contrato", false},           {"Vendedor(a)", "apelido", false},
    {"Seguradora", "fantasia", false},        {"Produto", "produto", false},
    {"Vlr. Comiss.", "vlrcomissionado", true}, {"Com. 1ª", "com1", true},
    {"Com. 2ª", "com2", true},                {"Com. 3ª", "com3", true},
    {"Com. 4ª", "com4", true},                {"Com. 5ª", "com5", true},
    {"Com. 6ª", "com6", true},                {"Desc. Com.", "desccom", true},
    {"Vendedor", "vendedor", false},          {"Produtor", "produtor", false},
};

} // namespace

TFrmBaixarParcManual::TFrmBaixarParcManual(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(kTitle);
    resize(1000, 560);

    rbProposta = new QRadioButton(QStringLiteral("Proposta"));
    rbProposta->setObjectName(QStringLiteral("rbProposta"));
    rbnome = new QRadioButton(QStringLiteral("Nome"));
    rbnome->setObjectName(QStringLiteral("rbnome"));
    // Search by name is the default; search() also falls back to Name whenever neither of the
    // other two options is checked.
    rbnome->setChecked(true);
    rbContrato = new QRadioButton(QStringLiteral("Contrato"));
    rbContrato->setObjectName(QStringLiteral("rbContrato"));
    auto* option = new QGroupBox(QStringLiteral("Opção"));
    auto* optionLayout = new QHBoxLayout(option);
    optionLayout->addWidget(rbProposta);
    optionLayout->addWidget(rbnome);
    optionLayout->addWidget(rbContrato);
    edpesquisa = field(QStringLiteral("edpesquisa"));

    // The column count comes from kColumns, so the headings and the cells filled in search()
    // always line up.
    DBGrid1 = new QTableWidget(0, int(std::size(kColumns)));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList headings;
    for (const GridColumn& c : kColumns)
        headings << QString::fromUtf8(c.heading);
    DBGrid1->setHorizontalHeaderLabels(headings);
    // The grid is read-only and selects a single whole row, so the current row always stands for
    // one proposal.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    edparcela = field(QStringLiteral("edparcela"), 60);
    makeNumeric(edparcela);
    // Only one character is accepted, so the installment number is a single character.
    edparcela->setMaxLength(1);
    edvlrparcela = field(QStringLiteral("edvlrparcela"), 120);
    makeMoneyField(edvlrparcela, kTitle);
    cbconta = new QComboBox;
    cbconta->setObjectName(QStringLiteral("cbconta"));
    cbconta->setMinimumWidth(200);
    mepagto = field(QStringLiteral("mepagto"), 110);
    mepagto->setInputMask(QString::fromLatin1(masks::kDate));
    m_date = new DateField(mepagto, false);
    ednfatura = field(QStringLiteral("ednfatura"), 150);
    ednfatura->setMaxLength(50);

    btgravar = button(QStringLiteral("btgravar"), QStringLiteral("Baixar"));
    btAntecipar = button(QStringLiteral("btAntecipar"), kAnticipate);
    btAntecipar->setToolTip(kAnticipate);
    chantecipar = new QCheckBox(kPay);
    chantecipar->setObjectName(QStringLiteral("chantecipar"));
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("Sair"));

    auto* top = new QHBoxLayout;
    top->addWidget(option);
    top->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    top->addWidget(edpesquisa, 1);

    auto* fields = new QGridLayout;
    const QStringList captions{QStringLiteral("Nº da Parcela"), QStringLiteral("Valor da Parcela"),
                               QStringLiteral("Conta Corrente"), QStringLiteral("Data Recto."),
                               QStringLiteral("Nº da Fatura")};
    const QList<QWidget*> editors{edparcela, edvlrparcela, cbconta, mepagto, ednfatura};
    for (int i = 0; i < captions.size(); ++i) {
        fields->addWidget(new QLabel(captions[i]), 0, i);
        fields->addWidget(editors[i], 1, i);
    }
    // The empty column after the editors takes the spare width, keeping the editors packed at the
    // left.
    fields->setColumnStretch(captions.size(), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chantecipar);
    buttons->addWidget(btAntecipar);
    buttons->addStretch();
    buttons->addWidget(btgravar);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Changing the search option empties the search text, so an old search term is not read under
    // the new option.
    for (QRadioButton* rb : {rbProposta, rbnome, rbContrato})
        connect(rb, &QRadioButton::clicked, this, [this] {
            edpesquisa->clear();
            edpesquisa->setFocus();
        });
    connect(edpesquisa, &QLineEdit::editingFinished, this, &TFrmBaixarParcManual::edpesquisaExit);
    connect(edparcela, &QLineEdit::editingFinished, this, &TFrmBaixarParcManual::edparcelaExit);
    connect(DBGrid1, &QTableWidget::cellClicked, this, &TFrmBaixarParcManual::DBGrid1CellClick);
    connect(chantecipar, &QCheckBox::toggled, this, &TFrmBaixarParcManual::chanteciparClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmBaixarParcManual::btgravarClick);
    connect(btAntecipar, &QPushButton::clicked, this, &TFrmBaixarParcManual::btAnteciparClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    // The blank first entry is what clearFields() goes back to with index 0; if the accounts fail
    // to load, the list stays empty and the error is shown.
    if (auto accounts = accountDescriptions(m_db)) {
        cbconta->addItem(QString());
        cbconta->addItems(*accounts);
    } else {
        showError(accounts.error());
    }
    FieldConventions::install(this);
}

TFrmBaixarParcManual::~TFrmBaixarParcManual() = default;

// With no current row it falls back to row 0, so the first listed proposal is used; an empty grid
// gives 0, which run() reads as no proposal chosen.
int TFrmBaixarParcManual::currentProposal() const
{
    const int row = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : 0;
    if (DBGrid1->rowCount() == 0)
        return 0;
    return DBGrid1->item(row, 0)->data(Qt::UserRole).toInt();
}

// A blank search is ignored, leaving the grid as the last search filled it.
void TFrmBaixarParcManual::edpesquisaExit()
{
    if (!edpesquisa->text().trimmed().isEmpty())
        search();
}

// On a lookup failure the error is shown and the grid keeps its previous rows; otherwise the rows
// are replaced completely.
void TFrmBaixarParcManual::search()
{
    const ProposalSearch by = rbProposta->isChecked()   ? ProposalSearch::Proposal
                              : rbContrato->isChecked() ? ProposalSearch::Contract
                                                        : ProposalSearch::Name;
    auto rows = writeOffProposals(m_db, by, edpesquisa->text());
    if (!rows) {
        showError(rows.error());
        return;
    }
    DBGrid1->setRowCount(int(rows->size()));
    for (int r = 0; r < rows->size(); ++r) {
        const Row& row = (*rows)[r];
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            // Each cell is looked up in the row by the column's field name, so a name missing from
            // the query result gives an empty cell.
            const QVariant v = row[QString::fromLatin1(kColumns[c].field)];
            auto* item = new QTableWidgetItem(kColumns[c].money ? moneyForDisplay(v.toDouble())
                                                                : v.toString());
            if (kColumns[c].money)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The proposal code and the raw commissioned value are kept as item data, so later
            // reads do not have to parse the formatted text.
            if (c == 0)
                item->setData(Qt::UserRole, row["codigo"]);
            if (c == 6)
                item->setData(Qt::UserRole, row["vlrcomissionado"]);
            DBGrid1->setItem(r, c, item);
        }
    }
    DBGrid1->resizeColumnsToContents();
    // Making the first cell current gives currentProposal a row, but it does not fire cellClicked,
    // so the value field is only filled when a row is clicked.
    if (!rows->isEmpty())
        DBGrid1->setCurrentCell(0, 0);
}

// Takes the value from column 6's stored number rather than its text, whichever column was
// clicked.
void TFrmBaixarParcManual::DBGrid1CellClick(int row, int)
{
    if (row < 0 || row >= DBGrid1->rowCount())
        return;
    edvlrparcela->setText(moneyForDisplay(DBGrid1->item(row, 6)->data(Qt::UserRole).toDouble()));
}

// Only warns and moves focus to the grid when the chosen row has a blank Proposta; the typed
// installment is kept.
void TFrmBaixarParcManual::edparcelaExit()
{
    if (edparcela->text().isEmpty() || DBGrid1->rowCount() == 0)
        return;
    const int row = std::max(0, DBGrid1->currentRow());
    if (DBGrid1->item(row, 1)->text().trimmed().isEmpty()) {
        say(QStringLiteral("Escolha um Produto com Proposta!"), kTitle);
        DBGrid1->setFocus();
    }
}

// When checked, the checkbox reads "Antecipar Comissão" and the button "Pagar Comissão", so the
// button always names the action run(false) will take: checked means Pay, unchecked means
// Anticipate.
void TFrmBaixarParcManual::chanteciparClick()
{
    const bool pay = chantecipar->isChecked();
    chantecipar->setText(pay ? kAnticipate : kPay);
    btAntecipar->setText(pay ? kPay : kAnticipate);
    btAntecipar->setToolTip(btAntecipar->text());
}

// The search text and the grid are kept, so another installment of the same proposal can be
// entered at once.
void TFrmBaixarParcManual::clearFields()
{
    edparcela->clear();
    edvlrparcela->clear();
    cbconta->setCurrentIndex(0);
    mepagto->clear();
    ednfatura->clear();
    edparcela->setFocus();
}

void TFrmBaixarParcManual::btgravarClick()
{
    run(true);
}

void TFrmBaixarParcManual::btAnteciparClick()
{
    run(false);
}

// writeOff is true for "Baixar" and false for the anticipate/pay button; only a write-off needs an
// account and a payment date.
void TFrmBaixarParcManual::run(bool writeOff)
{
    const QString caption = writeOff ? kTitle : kAnticipate;
    if (currentProposal() == 0) {
        say(QStringLiteral("Consulte um Seguro!"), caption, MsgIcon::Error);
        edpesquisa->setFocus();
        return;
    }
    // An empty account means the blank first entry is selected.
    const bool empty = edparcela->text().trimmed().isEmpty() ||
                       edvlrparcela->text().trimmed().isEmpty() ||
                       (writeOff && (cbconta->currentText().trimmed().isEmpty() || m_date->isEmpty()));
    if (empty) {
        say(writeOff ? QStringLiteral("Preencha: Parcela, Vlr. da Parcela e a Conta!")
                     : QStringLiteral("Preencha: Parcela e o Vlr. da Parcela!"),
            caption);
        edparcela->setFocus();
        return;
    }
    // Declining clears only the installment number; the other fields stay as typed.
    if (messages().show(QStringLiteral("Confirma Procedimento?"), caption, MsgIcon::Question,
                        MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes) {
        edparcela->clear();
        edparcela->setFocus();
        return;
    }

    ManualWriteOffRequest req;
    req.proposal = currentProposal();
    req.installment = edparcela->text();
    // The value is parsed only after confirmation, so a badly typed value is reported after the
    // user has already said yes.
    const auto value = moneyFromText(edvlrparcela->text());
    if (!value) {
        say(value.error().message, caption);
        edvlrparcela->setFocus();
        return;
    }
    req.value = *value;
    req.invoice = ednfatura->text();
    req.user = m_user;
    // The enc parameters are read again on every run; if they cannot be loaded, nothing is
    // written.
    if (auto params = loadParameters(m_db)) {
        req.encPme = params->encPme;
        req.encInd = params->encInd;
    } else {
        showError(params.error());
        return;
    }
    if (writeOff) {
        auto code = accountCode(m_db, cbconta->currentText().trimmed());
        if (!code) {
            showError(code.error());
            return;
        }
        // accountCode can fail as a lookup (error shown) or find no such account (empty result),
        // and each case is reported differently.
        if (!code->has_value()) {
            say(QStringLiteral("Conta não Cadastrada"), caption);
            cbconta->setFocus();
            return;
        }
        req.account = **code;
        const auto date = m_date->date();
        if (!date) {
            say(QStringLiteral("Data Inválida!"), caption);
            mepagto->setFocus();
            return;
        }
        req.paymentDate = *date;
    }
    // Write-off wins; otherwise the checkbox chooses between Pay (checked) and Anticipate
    // (unchecked), as its caption swap shows.
    const ManualAction action = writeOff                   ? ManualAction::WriteOff
                                : chantecipar->isChecked() ? ManualAction::Pay
                                                           : ManualAction::Anticipate;
    auto out = writeOffInstallment(m_db, req, action);
    if (!out) {
        say(out.error().message, caption, MsgIcon::Error);
        edpesquisa->setFocus();
        return;
    }
    // The fields are cleared only on success; on failure they keep their values so the user can
    // correct them and retry.
    clearFields();
}
