/*
 * Builds the producer account ledger screen. btfiltrarClick turns the filter fields into a
 * LedgerFilter, listLedger answers it, and the result is kept in m_listing and drawn into DBGrid1
 * through m_model. Selecting a row copies it into the entry panel, which is only editable in
 * adding mode: "Novo" enters that mode, and "Gravar" posts with postLedgerEntry and filters again.
 * Deletes and edits from the button and context menu also filter again when they succeed. F10
 * swaps in DBGrid2 with every raw entry of the producer. The statement, payment report, receipt
 * and e-mail build their output from m_listing, m_start and m_end and the producer's account.
 * m_choices, loaded at the first show, maps combo names to codes.
 */
#include "commissions/screens/UnitFrmContaVendedor.h"

#include "commissions/StatementFiles.h"
#include "commissions/LedgerStatementMail.h"
#include "commissions/screens/LedgerReceiptPrint.h"
#include "commissions/screens/LedgerStatementReport.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/mail/Mail.h"
#include "platform/report/Report.h"
#include "production/InsuredSearch.h"
#include "production/screens/UnitFrmConsSegurado.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");
// The one format used to show and parse every date on this screen.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// These texts are the payment combo items. payment() and showRow compare against them, so all
// three places must stay equal.
const char* const kCash = "DINHEIRO";
const char* const kTransfer = "TRANSFERÊNCIA";
const char* const kCheque = "CHEQUE";

// A maxLength of 0 keeps QLineEdit's default limit.
QLineEdit* edit(const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The combo is editable, but typed names are never added as items. The exit handlers check the
// text against m_choices instead.
QComboBox* combo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(150);
    return c;
}

QPushButton* button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The blank first entry is selected, so nothing is chosen until the user picks or types a name.
void fillCombo(QComboBox* box, const QList<NamedCode>& list)
{
    box->clear();
    box->addItem(QString());
    for (const NamedCode& n : list)
        box->addItem(n.name);
    box->setCurrentIndex(0);
}

// Names are matched after trimming and ignoring case, so " allianz " finds "Allianz". A blank name
// gives nothing, and when names repeat the first match wins.
std::optional<QString> codeOf(const QList<NamedCode>& list, const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const NamedCode& n : list) {
        if (n.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return n.code;
    }
    return std::nullopt;
}

// Codes are compared as strings. A null or unknown code gives an empty name, which leaves the
// combo blank.
QString nameOf(const QList<NamedCode>& list, const QVariant& code)
{
    if (code.isNull())
        return {};
    const QString wanted = code.toString();
    for (const NamedCode& n : list) {
        if (n.code == wanted)
            return n.name;
    }
    return {};
}

// Focus moves only when a field is given. Exit handlers pass nullptr, so the user is not pulled
// back to the field they just left.
void refuse(const QString& text, QWidget* field)
{
    messages().show(text, kCaption, MsgIcon::Information, MsgButtons::Ok);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

/// A numeric field: nothing when empty; false (after the message) when it holds no number.
bool readNumber(QLineEdit* field, std::optional<double>& out)
{
    // Cleared first, so an empty field and a failed parse both leave no value.
    out.reset();
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return true;
    // Rates, discounts and amounts all go through moneyFromText.
    auto value = moneyFromText(text);
    if (!value) {
        messages().show(value.error().message, kCaption, MsgIcon::Error, MsgButtons::Ok);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    out = *value;
    return true;
}

/// A rate shown "0.00", empty when not above 0.
QString rateText(const QVariant& value)
{
    return value.toDouble() > 0 ? twoDecimals(value) : QString();
}

// The amount of an entry on whichever side it sits: credit when positive, otherwise debit. With
// credito 0 and debito 150 it gives 150.
double amountOf(const Row& r)
{
    const double credit = r["credito"].toDouble();
    return credit > 0 ? credit : r["debito"].toDouble();
}

// One grid column: its heading, the row field it shows, and how that field is formatted.
struct GridColumn
{
    const char* heading;
    const char* field;
    enum Kind { Text, Date, Rate, Money, Integer } kind;
};

// The order here is the column order of DBGrid1. fillGrid stretches columns 1 and 2 (Segurado and
// Histórico) by index.
const GridColumn kGrid[] = {
    {"Data", "data", GridColumn::Date},         {"Segurado", "nome", GridColumn::Text},
    {"Histórico", "historico", GridColumn::Text}, {"CIA", "fantasia", GridColumn::Text},
    {"Com.%", "comissao", GridColumn::Rate},    {"Desc.", "desconto", GridColumn::Rate},
    {"Prêmio", "premio", GridColumn::Money},    {"Taxa", "taxa", GridColumn::Rate},
    {"Parc.", "parcelas", GridColumn::Integer}, {"Crédito", "credito", GridColumn::Money},
    {"Débito", "debito", GridColumn::Money},
};

// Text columns fall through the switch to a plain toString.
QString cellText(const QVariant& v, GridColumn::Kind kind)
{
    switch (kind) {
    case GridColumn::Date: return report::formatValue(v, report::Mask::Date);
    case GridColumn::Rate: return twoDecimals(v);
    case GridColumn::Money: return report::formatValue(v, report::Mask::Money);
    case GridColumn::Integer: return report::formatValue(v, report::Mask::Integer);
    case GridColumn::Text: break;
    }
    return v.toString();
}

} // namespace

TFrmContaVendedor::TFrmContaVendedor(Db& db, const QString& currentUser, AppConfig config,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_config(std::move(config))
{
    setObjectName(QStringLiteral("FrmContaVendedor"));
    setWindowTitle(QStringLiteral("Conta Produtor"));
    resize(1240, 700);
    // setAdding and btcancelarClick work with this guard through its static helpers on this
    // dialog.
    new DiscardGuard(this);
    // The default prompt returns nothing when the user cancels. AlterarDataClick and
    // AlterarDebitoClick call it through m_inputAsker.
    m_inputAsker = [this](const QString& title, const QString& prompt,
                          const QString& initial) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, title, prompt, QLineEdit::Normal, initial, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // setAdding uses widgets that buildForm creates, so the order of these calls matters.
    buildForm();
    setAdding(false);
    FieldConventions::install(this);
}

TFrmContaVendedor::~TFrmContaVendedor() = default;

void TFrmContaVendedor::buildForm()
{
    // Filters.
    medatainicial = edit(QStringLiteral("medatainicial"));
    medatafinal = edit(QStringLiteral("medatafinal"));
    m_startField = new DateField(medatainicial, true);
    m_endField = new DateField(medatafinal, true, medatainicial);
    cbvendedor = combo(QStringLiteral("cbvendedor"));
    // The combo's line edit finishing an edit serves as the "exit" check for typed names.
    connect(cbvendedor->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmContaVendedor::cbvendedorExit);
    edsegurado = edit(QStringLiteral("edsegurado"), 70);
    edhistoricoI = edit(QStringLiteral("edhistoricoI"), 50);
    edpropostaI = edit(QStringLiteral("edpropostaI"), 15);
    edapoliceI = edit(QStringLiteral("edapoliceI"), 15);
    btfiltrar = button(QStringLiteral("btfiltrar"), QStringLiteral("&Filtrar"));
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmContaVendedor::btfiltrarClick);

    auto* filters = new QGroupBox;
    auto* fl = new QGridLayout(filters);
    fl->addWidget(new QLabel(QStringLiteral("Período")), 0, 0);
    fl->addWidget(medatainicial, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("à")), 0, 2);
    fl->addWidget(medatafinal, 0, 3);
    fl->addWidget(new QLabel(QStringLiteral("Repasse")), 0, 4);
    fl->addWidget(cbvendedor, 0, 5);
    fl->addWidget(new QLabel(QStringLiteral("Segurado")), 0, 6);
    fl->addWidget(edsegurado, 0, 7);
    fl->addWidget(new QLabel(QStringLiteral("Histórico")), 1, 0);
    fl->addWidget(edhistoricoI, 1, 1, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("Proposta")), 1, 4);
    fl->addWidget(edpropostaI, 1, 5);
    fl->addWidget(new QLabel(QStringLiteral("Apólice")), 1, 6);
    fl->addWidget(edapoliceI, 1, 7);
    fl->addWidget(btfiltrar, 0, 8, 2, 1);

    // Grids.
    m_model = new QStandardItemModel(this);
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->installEventFilter(this);
    // The selection model exists only after setModel. Rows copy into the panel only outside adding
    // mode, so a new entry being typed is not overwritten.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_adding && current.isValid())
                    showRow(current.row());
            });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("Excuir baixa: data e seguradora"), this,
                          &TFrmContaVendedor::ExcluirBaixaClick);
    PopupMenu1->addAction(QStringLiteral("Excluir a consulta filtrada"), this,
                          &TFrmContaVendedor::ExcluirConsultaClick);
    PopupMenu1->addAction(QStringLiteral("Alterar Data do Lançamento"), this,
                          &TFrmContaVendedor::AlterarDataClick);
    PopupMenu1->addAction(QStringLiteral("Alterar Débito"), this,
                          &TFrmContaVendedor::AlterarDebitoClick);
    // The menu is blocked while adding, because its actions write to the database and filter
    // again.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_adding)
            PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });

    m_rawModel = new QStandardItemModel(this);
    DBGrid2 = new QTableView;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(m_rawModel);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->installEventFilter(this);
    // Stays hidden until F10 on DBGrid1 calls showRawView(true).
    DBGrid2->hide();
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFrmContaVendedor::DBGrid2DblClick);

    // Entry panel.
    medata = edit(QStringLiteral("medata"));
    m_dateField = new DateField(medata, false);
    edcliente = edit(QStringLiteral("edcliente"), 9);
    makeNumeric(edcliente);
    connect(edcliente, &QLineEdit::editingFinished, this, &TFrmContaVendedor::edclienteExit);
    // F10 on the insured field asks m_insuredPicker when one is set; otherwise it opens the
    // insured search screen.
    installPickerKey(edcliente, [this]() -> std::optional<qint64> {
        if (m_insuredPicker)
            return m_insuredPicker();
        return TFrmConsSegurado::pick(m_db, this);
    });
    lbcliente = new QLabel;
    lbcliente->setObjectName(QStringLiteral("lbcliente"));
    lbcliente->setMinimumWidth(220);
    cbseguradora = combo(QStringLiteral("cbseguradora"));
    connect(cbseguradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmContaVendedor::cbseguradoraExit);
    edparc = edit(QStringLiteral("edparc"), 3);
    makeNumeric(edparc);
    edcomissao = edit(QStringLiteral("edcomissao"), 10);
    makeNumeric(edcomissao);
    eddesc = edit(QStringLiteral("eddesc"), 12);
    makeNumeric(eddesc);
    edtaxa = edit(QStringLiteral("edtaxa"), 10);
    makeNumeric(edtaxa);
    edpremio = edit(QStringLiteral("edpremio"), 16);
    makeMoneyField(edpremio, kCaption);
    connect(edpremio, &QLineEdit::editingFinished, this, &TFrmContaVendedor::edpremioExit);
    edapolice = edit(QStringLiteral("edapolice"), 15);
    edobs = edit(QStringLiteral("edobs"), 100);
    rbcredito = new QRadioButton(QStringLiteral("Crédito"));
    rbcredito->setObjectName(QStringLiteral("rbcredito"));
    rbdebito = new QRadioButton(QStringLiteral("Débito"));
    rbdebito->setObjectName(QStringLiteral("rbdebito"));
    // A new entry defaults to a debit, and clearEntry restores that.
    rbdebito->setChecked(true);
    edvalor = edit(QStringLiteral("edvalor"), 16);
    makeMoneyField(edvalor, kCaption);
    cbcorretora = combo(QStringLiteral("cbcorretora"));
    connect(cbcorretora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmContaVendedor::cbcorretoraExit);
    edproposta = edit(QStringLiteral("edproposta"), 15);
    cbpagamento = new QComboBox;
    cbpagamento->setObjectName(QStringLiteral("cbpagamento"));
    // The blank first item corresponds to LedgerPayment::None.
    cbpagamento->addItems({QString(), QString::fromUtf8(kCash), QString::fromUtf8(kTransfer),
                           QString::fromUtf8(kCheque)});
    edncheque = edit(QStringLiteral("edncheque"), 9);
    makeNumeric(edncheque);
    connect(edncheque, &QLineEdit::editingFinished, this, &TFrmContaVendedor::ednchequeExit);
    cbconta = combo(QStringLiteral("cbconta"));
    connect(cbconta->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmContaVendedor::cbcontaExit);
    lbproducao = new QLabel;
    lbproducao->setObjectName(QStringLiteral("lbproducao"));
    lbProdutor = new QLabel;
    lbProdutor->setObjectName(QStringLiteral("lbProdutor"));
    lbRepasse = new QLabel;
    lbRepasse->setObjectName(QStringLiteral("lbRepasse"));
    for (QLabel* l : {lbproducao, lbProdutor, lbRepasse})
        l->setMinimumWidth(160);
    for (QLineEdit* e : {medatainicial, medatafinal, medata})
        e->setMaximumWidth(110);

    auto* panel = new QGroupBox;
    p_dados = panel;
    p_dados->setObjectName(QStringLiteral("p_dados"));
    auto* pl = new QGridLayout(panel);
    // Puts the label in column col and the widget in col + 1, spanning span columns.
    auto put = [pl](const QString& label, QWidget* w, int row, int col, int span = 1) {
        pl->addWidget(new QLabel(label), row, col);
        pl->addWidget(w, row, col + 1, 1, span);
    };
    put(QStringLiteral("Data"), medata, 0, 0);
    put(QStringLiteral("Segurado"), edcliente, 0, 2);
    pl->addWidget(lbcliente, 0, 4, 1, 3);
    put(QStringLiteral("Seguradora"), cbseguradora, 0, 7);
    put(QStringLiteral("Parcelas"), edparc, 1, 0);
    put(QStringLiteral("Com %"), edcomissao, 1, 2);
    put(QStringLiteral("Desconto"), eddesc, 1, 4);
    put(QStringLiteral("Taxa"), edtaxa, 1, 7);
    put(QStringLiteral("P. Liq."), edpremio, 2, 0);
    put(QStringLiteral("Apólice"), edapolice, 2, 2);
    put(QStringLiteral("Proposta"), edproposta, 2, 4);
    put(QStringLiteral("Corretora"), cbcorretora, 2, 7);
    put(QStringLiteral("Histórico"), edobs, 3, 0, 5);
    auto* kind = new QHBoxLayout;
    kind->addWidget(rbcredito);
    kind->addWidget(rbdebito);
    pl->addLayout(kind, 3, 7, 1, 2);
    put(QStringLiteral("Valor"), edvalor, 4, 0);
    put(QStringLiteral("Pagamento"), cbpagamento, 4, 2);
    put(QStringLiteral("Nº Cheque"), edncheque, 4, 4);
    put(QStringLiteral("Conta Corrente"), cbconta, 4, 7);
    auto* labels = new QHBoxLayout;
    labels->addWidget(new QLabel(QStringLiteral("Produção:")));
    labels->addWidget(lbproducao);
    labels->addSpacing(20);
    labels->addWidget(new QLabel(QStringLiteral("Produtor:")));
    labels->addWidget(lbProdutor);
    labels->addSpacing(20);
    labels->addWidget(new QLabel(QStringLiteral("Repasse:")));
    labels->addWidget(lbRepasse);
    labels->addStretch();
    pl->addLayout(labels, 5, 0, 1, 9);

    // Buttons.
    btnovo = button(QStringLiteral("btnovo"), QStringLiteral("&Novo"));
    btgravar = button(QStringLiteral("btgravar"), QStringLiteral("&Gravar"));
    btexcluir = button(QStringLiteral("btexcluir"), QStringLiteral("Excluir"));
    btrelatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("Extrato de Conta"));
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("Recibo"));
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("Pagamento"));
    BitBtn3 = button(QStringLiteral("BitBtn3"), QStringLiteral("E-mail"));
    btcancelar = button(QStringLiteral("btcancelar"), QStringLiteral("Sair"));
    connect(btnovo, &QPushButton::clicked, this, &TFrmContaVendedor::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmContaVendedor::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmContaVendedor::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmContaVendedor::btrelatorioClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmContaVendedor::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmContaVendedor::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmContaVendedor::BitBtn3Click);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmContaVendedor::btcancelarClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btgravar, btexcluir, btrelatorio, BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btcancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(p_dados);
    layout->addWidget(keyHintLine({QStringLiteral("F10 no Segurado: consultar segurado"),
                                   QStringLiteral("F10 na grade: todos os lançamentos do Repasse"),
                                   QStringLiteral("Botão direito na grade: excluir e alterar")}));
    layout->addLayout(buttons);

    // With m_listing still empty, this only sets the column headings.
    fillGrid();
}

void TFrmContaVendedor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; later shows, such as after a restore, keep the filters
    // and listing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmContaVendedor::FormShow()
{
    const QDate today = screenToday();
    // The default period is the whole current month, from day 1 to daysInMonth (28 to 31).
    m_start = QDate(today.year(), today.month(), 1);
    m_end = QDate(today.year(), today.month(), today.daysInMonth());
    medatainicial->setText(m_start.toString(kDateFormat));
    medatafinal->setText(m_end.toString(kDateFormat));
    // A housekeeping failure is reported, but the form still loads its combos.
    if (auto st = ledgerHousekeeping(m_db, m_start, m_end); !st)
        showError(st.error());
    fillCombos();
    medatainicial->setFocus(Qt::OtherFocusReason);
}

void TFrmContaVendedor::fillCombos()
{
    // On failure m_choices and the combos stay as they were.
    auto choices = loadLedgerChoices(m_db);
    if (!choices) {
        showError(choices.error());
        return;
    }
    m_choices = std::move(*choices);
    fillCombo(cbseguradora, m_choices.insurers);
    fillCombo(cbconta, m_choices.accounts);
    fillCombo(cbvendedor, m_choices.producers);
    fillCombo(cbcorretora, m_choices.branches);
}

// 0 stands for "no producer": the name is blank, or it is not in the producer list.
int TFrmContaVendedor::producerCode() const
{
    const auto code = codeOf(m_choices.producers, cbvendedor->currentText());
    return code ? code->toInt() : 0;
}

QString TFrmContaVendedor::producerNickname() const
{
    const int code = producerCode();
    // Falls back to the typed text when the code has no nickname entry.
    return code > 0 ? m_choices.nicknames.value(code, cbvendedor->currentText().trimmed())
                    : QString();
}

LedgerPayment TFrmContaVendedor::payment() const
{
    const QString p = cbpagamento->currentText();
    if (p == QString::fromUtf8(kCash))
        return LedgerPayment::Cash;
    if (p == QString::fromUtf8(kTransfer))
        return LedgerPayment::Transfer;
    if (p == QString::fromUtf8(kCheque))
        return LedgerPayment::Cheque;
    return LedgerPayment::None;
}

bool TFrmContaVendedor::rawViewShown() const
{
    return !DBGrid2->isHidden();
}

void TFrmContaVendedor::btfiltrarClick()
{
    // Each date field checks itself and shows its own message before anything is read.
    if (!m_startField->check() || !m_endField->check())
        return;
    LedgerFilter f;
    f.start = m_startField->date().value_or(QDate());
    f.end = m_endField->date().value_or(QDate());
    f.producer = producerCode();
    f.insured = edsegurado->text().trimmed();
    f.historico = edhistoricoI->text().trimmed();
    f.proposta = edpropostaI->text().trimmed();
    f.apolice = edapoliceI->text().trimmed();
    // A filter always returns to the main grid, even from the raw F10 view.
    showRawView(false);
    auto listing = listLedger(m_db, f);
    if (!listing) {
        // The grid must not keep showing rows the database no longer agrees with.
        m_listing = LedgerListing();
        m_listed = false;
        fillGrid();
        clearEntry();
        showError(listing.error());
        return;
    }
    m_listing = std::move(*listing);
    // The period is stored only on success; the statement, payment list and e-mail use it.
    m_start = f.start;
    m_end = f.end;
    m_listed = true;
    fillGrid();
    // Selecting the last row fires currentRowChanged, which copies that row into the panel.
    if (!m_listing.rows.isEmpty()) {
        const QModelIndex last = m_model->index(int(m_listing.rows.size()) - 1, 0);
        DBGrid1->setCurrentIndex(last);
        DBGrid1->scrollTo(last);
        DBGrid1->setFocus(Qt::OtherFocusReason);
    } else {
        clearEntry();
    }
}

void TFrmContaVendedor::fillGrid()
{
    // clear() also drops the headings and the selection, so the headings are set again below.
    m_model->clear();
    QStringList headings;
    for (const GridColumn& c : kGrid)
        headings << QString::fromUtf8(c.heading);
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_listing.rows) {
        QList<QStandardItem*> items;
        for (const GridColumn& c : kGrid) {
            auto* item = new QStandardItem(cellText(r[QString::fromLatin1(c.field)], c.kind));
            // Numeric columns are right-aligned; dates and text stay left.
            if (c.kind != GridColumn::Text && c.kind != GridColumn::Date)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        m_model->appendRow(items);
    }
    DBGrid1->resizeColumnsToContents();
    // The two text columns take the room that is left.
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

std::optional<Row> TFrmContaVendedor::currentRow() const
{
    const QModelIndex index = DBGrid1->currentIndex();
    // Returns a copy. It returns nothing when there is no current index or the model has more rows
    // than m_listing.
    if (!index.isValid() || index.row() >= m_listing.rows.size())
        return std::nullopt;
    return m_listing.rows[index.row()];
}

void TFrmContaVendedor::showRow(int index)
{
    if (index < 0 || index >= m_listing.rows.size())
        return;
    const Row& r = m_listing.rows[index];
    const auto date = readDate(r["data"]);
    medata->setText(date ? date->toString(kDateFormat) : QString());
    edcliente->setText(r["segurado"].isNull() ? QString() : r["segurado"].toString());
    lbcliente->setText(r["nome"].toString());
    cbcorretora->setEditText(nameOf(m_choices.branches, r["corretora"]));
    cbseguradora->setEditText(r["fantasia"].toString());
    edcomissao->setText(rateText(r["comissao"]));
    eddesc->setText(rateText(r["desconto"]));
    edtaxa->setText(rateText(r["taxa"]));
    edpremio->setText(moneyForDisplay(r["premio"].toDouble()));
    edparc->setText(r["parcelas"].isNull() ? QString() : r["parcelas"].toString());
    edproposta->setText(r["proposta"].toString());
    edapolice->setText(r["apolice"].toString());
    edobs->setText(r["historico"].toString());
    const double credit = r["credito"].toDouble();
    const double debit = r["debito"].toDouble();
    // An entry shows as a credit when credito is positive, and otherwise as a debit; a debit of 0
    // or less shows as 0.
    if (credit > 0) {
        rbcredito->setChecked(true);
        edvalor->setText(moneyForDisplay(credit));
    } else {
        rbdebito->setChecked(true);
        edvalor->setText(moneyForDisplay(debit > 0 ? debit : 0));
    }
    const QString pgto = r["pgtoem"].toString();
    // The stored payment codes D, T and C map to cash, transfer and cheque. Any other value leaves
    // the combo blank.
    cbpagamento->setCurrentText(pgto == QStringLiteral("D")   ? QString::fromUtf8(kCash)
                                : pgto == QStringLiteral("T") ? QString::fromUtf8(kTransfer)
                                : pgto == QStringLiteral("C") ? QString::fromUtf8(kCheque)
                                                              : QString());
    edncheque->setText(r["ncheque"].isNull() ? QString() : r["ncheque"].toString());
    cbconta->setEditText(nameOf(m_choices.accounts, r["conta"]));
    lbproducao->setText(r["producao"].isNull() ? QString() : zeroPadded(r["producao"].toLongLong()));
    lbProdutor->setText(m_choices.nicknames.value(r["vendedor"].toInt()));
    lbRepasse->setText(m_choices.nicknames.value(r["repasse"].toInt()));
    // The producer filter is only filled when it is blank, so a chosen filter producer is never
    // replaced.
    if (cbvendedor->currentText().trimmed().isEmpty())
        cbvendedor->setEditText(m_choices.nicknames.value(r["vendedor"].toInt()));
}

void TFrmContaVendedor::clearEntry()
{
    for (QLineEdit* e : {medata, edcliente, edparc, edcomissao, eddesc, edtaxa, edpremio,
                         edapolice, edobs, edvalor, edproposta, edncheque})
        e->clear();
    for (QLabel* l : {lbcliente, lbproducao, lbProdutor, lbRepasse})
        l->clear();
    cbseguradora->setEditText(QString());
    cbcorretora->setEditText(QString());
    cbconta->setEditText(QString());
    cbpagamento->setCurrentIndex(0);
    // Resets to a blank payment and a debit, the same as a new form.
    rbdebito->setChecked(true);
}

void TFrmContaVendedor::setAdding(bool adding)
{
    m_adding = adding;
    // The panel and Gravar are enabled only while adding, and the grid and other buttons only
    // while not, so both modes cannot mix.
    p_dados->setEnabled(adding);
    btgravar->setEnabled(adding);
    for (QWidget* w : std::initializer_list<QWidget*>{btnovo, btexcluir, btrelatorio, btfiltrar,
                                                      BitBtn1, BitBtn2, BitBtn3, DBGrid1})
        w->setEnabled(!adding);
    btcancelar->setText(adding ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
    DiscardGuard::setEditing(this, adding);
}

void TFrmContaVendedor::btnovoClick()
{
    // A new entry belongs to the producer in the filter combo, so one must be chosen first.
    if (producerCode() == 0) {
        refuse(QStringLiteral("Escolha um Produtor!"), cbvendedor);
        return;
    }
    setAdding(true);
    medata->setText(screenToday().toString(kDateFormat));
    // The other panel fields keep whatever the selected row put in them, so a new entry starts as
    // a copy of it. Only the production number is cleared.
    lbproducao->clear();
    medata->setFocus(Qt::OtherFocusReason);
}

void TFrmContaVendedor::btcancelarClick()
{
    // Outside adding mode the button is "Sair" and closes the dialog. In adding mode it leaves the
    // mode only if the guard allows the typed data to be dropped.
    if (!m_adding) {
        reject();
        return;
    }
    if (!DiscardGuard::mayDiscard(this))
        return;
    setAdding(false);
    clearEntry();
}

std::optional<LedgerEntry> TFrmContaVendedor::readEntry()
{
    LedgerEntry e;
    // Dereferenced without a check: btgravarClick has already refused an empty or invalid date.
    e.data = *m_dateField->date();
    e.producer = producerCode();
    e.producerNickname = producerNickname();

    // An entry without an insured belongs to insured 0 ("N/I").
    const QString cliente = edcliente->text().trimmed();
    bool ok = true;
    // "abc" fails toInt and is refused; a blank field becomes insured 0.
    e.segurado = cliente.isEmpty() ? 0 : cliente.toInt(&ok);
    if (!ok) {
        refuse(QStringLiteral("Segurado não Localizado"), edcliente);
        return std::nullopt;
    }
    // An insurer or branch name that does not match leaves that field unset instead of refusing
    // the entry.
    if (const auto insurer = codeOf(m_choices.insurers, cbseguradora->currentText()))
        e.seguradora = insurer->toInt();
    e.proposta = edproposta->text().trimmed();
    if (!readNumber(edcomissao, e.comissao) || !readNumber(eddesc, e.desconto) ||
        !readNumber(edtaxa, e.taxa))
        return std::nullopt;
    if (!edparc->text().trimmed().isEmpty()) {
        const int parc = edparc->text().trimmed().toInt(&ok);
        if (!ok) {
            messages().show(QStringLiteral("Parcela Inválida!"), kCaption, MsgIcon::Error,
                            MsgButtons::Ok);
            edparc->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        e.parcelas = parc;
    }
    std::optional<double> premio, valor;
    if (!readNumber(edpremio, premio) || !readNumber(edvalor, valor))
        return std::nullopt;
    e.premio = premio.value_or(0);
    e.valor = valor.value_or(0);
    e.apolice = edapolice->text().trimmed();
    e.historico = edobs->text().trimmed();
    if (const auto branch = codeOf(m_choices.branches, cbcorretora->currentText()))
        e.corretora = branch->toInt();
    e.credit = rbcredito->isChecked();
    e.payment = payment();
    const auto account = codeOf(m_choices.accounts, cbconta->currentText());
    if (account)
        e.conta = *account;
    // The field checks again, for a form left with the mouse.
    if (e.payment == LedgerPayment::Transfer || e.payment == LedgerPayment::Cheque) {
        if (!account) {
            refuse(QStringLiteral("Escolha a Conta Corrente"), cbconta);
            return std::nullopt;
        }
    }
    // A cheque number that is not a number is dropped, and then counts as missing for a cheque
    // payment.
    if (!edncheque->text().trimmed().isEmpty()) {
        const int cheque = edncheque->text().trimmed().toInt(&ok);
        if (ok)
            e.ncheque = cheque;
    }
    if (e.payment == LedgerPayment::Cheque && !e.ncheque) {
        refuse(QStringLiteral("Digite o Nº do Cheque"), edncheque);
        return std::nullopt;
    }
    return e;
}

void TFrmContaVendedor::btgravarClick()
{
    // Returns without a message when not adding, with no producer, or with an empty date.
    if (!m_adding || producerCode() == 0 || m_dateField->isEmpty())
        return;
    if (!m_dateField->check())
        return;
    const auto entry = readEntry();
    if (!entry)
        return;
    auto code = postLedgerEntry(m_db, *entry, m_user);
    if (!code) {
        showError(code.error());
        return;
    }
    setAdding(false);
    // Leaves adding mode and filters again, so the new entry shows up in the grid.
    btfiltrarClick();
}

void TFrmContaVendedor::btexcluirClick()
{
    const auto row = currentRow();
    if (!row)
        return;
    if (!ask(QStringLiteral("Deseja excluir o registro?")))
        return;
    // Along with the code, the row's side, insured name, insured code, amount and history go to
    // deleteLedgerRow.
    LedgerRowInfo info;
    info.code = (*row)["codigo"].toInt();
    info.credit = (*row)["credito"].toDouble() > 0;
    info.insuredName = (*row)["nome"].toString();
    info.favorecido = (*row)["segurado"].toLongLong();
    info.valor = amountOf(*row);
    info.obs = (*row)["historico"].toString();
    if (auto st = deleteLedgerRow(m_db, info, m_user); !st) {
        showError(st.error());
        return;
    }
    btfiltrarClick();
}

void TFrmContaVendedor::ExcluirBaixaClick()
{
    const auto row = currentRow();
    // Only rows tied to an insurer can delete the whole statement day for that insurer and date.
    if (!row || (*row)["seguradora"].isNull())
        return;
    if (!ask(QStringLiteral("Deseja excluir o registro?")))
        return;
    const auto date = readDate((*row)["data"]);
    // A row whose date cannot be read stops here without a message.
    if (!date)
        return;
    auto done = deleteStatementDay(m_db, (*row)["seguradora"].toInt(), *date,
                                   (*row)["fantasia"].toString(), m_user);
    if (!done) {
        showError(done.error());
        return;
    }
    btfiltrarClick();
}

void TFrmContaVendedor::ExcluirConsultaClick()
{
    if (m_listing.rows.isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja excluir o(s) registro(s)?")))
        return;
    // Every listed row is sent with its code, its date (an invalid QDate when unreadable) and its
    // insurer name.
    QList<ListedRow> rows;
    for (const Row& r : m_listing.rows)
        rows.append({r["codigo"].toInt(), readDate(r["data"]).value_or(QDate()),
                     r["fantasia"].toString()});
    if (auto st = deleteListedRows(m_db, rows, m_user); !st) {
        showError(st.error());
        return;
    }
    btfiltrarClick();
}

void TFrmContaVendedor::AlterarDataClick()
{
    const auto row = currentRow();
    if (!row)
        return;
    const QDate old = readDate((*row)["data"]).value_or(QDate());
    const auto typed = m_inputAsker(QStringLiteral("Confirme a Data do Lançamento"),
                                    QStringLiteral("Data do Lançamento"), old.toString(kDateFormat));
    if (!typed)
        return;
    // The typed text must match dd/MM/yyyy exactly after trimming.
    const QDate date = QDate::fromString(typed->trimmed(), kDateFormat);
    if (!date.isValid()) {
        messages().show(QStringLiteral("Data Inválida!"), kCaption, MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (auto st = changeLedgerDate(m_db, (*row)["codigo"].toInt(), date, old,
                                   (*row)["segurado"].toLongLong(), amountOf(*row), m_user);
        !st) {
        showError(st.error());
        return;
    }
    btfiltrarClick();
}

void TFrmContaVendedor::AlterarDebitoClick()
{
    const auto row = currentRow();
    if (!row)
        return;
    const double old = (*row)["debito"].toDouble();
    const auto typed = m_inputAsker(QStringLiteral("Digite o Valor do Débito"),
                                    QStringLiteral("Alterar Débito"), moneyForDisplay(old));
    // Cancelling or leaving the answer blank changes nothing. The old debit goes to
    // changeLedgerDebit along with the new one.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const auto value = moneyFromText(*typed);
    if (!value) {
        messages().show(value.error().message, kCaption, MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (auto st = changeLedgerDebit(m_db, (*row)["codigo"].toInt(), *value, old,
                                    m_choices.nicknames.value((*row)["repasse"].toInt()),
                                    (*row)["segurado"].toLongLong(), m_user);
        !st) {
        showError(st.error());
        return;
    }
    btfiltrarClick();
}

void TFrmContaVendedor::showRawView(bool shown)
{
    DBGrid2->setVisible(shown);
    DBGrid1->setVisible(!shown);
    (shown ? DBGrid2 : DBGrid1)->setFocus(Qt::OtherFocusReason);
}

void TFrmContaVendedor::DBGrid1KeyF10()
{
    // The raw view needs a chosen producer; without one, F10 does nothing.
    const int producer = producerCode();
    if (producer == 0)
        return;
    auto rows = rawLedger(m_db, producer);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_raw = std::move(*rows);
    m_rawModel->clear();
    m_rawModel->setHorizontalHeaderLabels(m_raw.columns);
    for (const Row& r : m_raw) {
        QList<QStandardItem*> items;
        for (const QVariant& v : r.values()) {
            // Dates are formatted as on the main grid; every other value shows as plain text.
            const bool date = v.metaType().id() == QMetaType::QDate;
            items << new QStandardItem(date ? report::formatValue(v, report::Mask::Date)
                                            : v.toString());
        }
        m_rawModel->appendRow(items);
    }
    DBGrid2->resizeColumnsToContents();
    showRawView(true);
}

void TFrmContaVendedor::DBGrid2DblClick()
{
    const QModelIndex index = DBGrid2->currentIndex();
    if (!index.isValid() || index.row() >= m_raw.size())
        return;
    if (!ask(QStringLiteral("Deseja excluir o registro?")))
        return;
    const Row& r = m_raw[index.row()];
    if (auto st = deleteRawLedgerRow(m_db, r["codigo"].toInt(), r["credito"].toDouble() > 0,
                                     r["segurado"].toLongLong(), amountOf(r), m_user);
        !st) {
        showError(st.error());
        return;
    }
    // Reloads the raw view so the deleted row disappears.
    DBGrid1KeyF10();
}

bool TFrmContaVendedor::eventFilter(QObject* watched, QEvent* event)
{
    // F10 toggles between the grids and is consumed there. Every other event goes on to QDialog.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
        if (watched == DBGrid1) {
            DBGrid1KeyF10();
            return true;
        }
        if (watched == DBGrid2) {
            showRawView(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<report::Report> TFrmContaVendedor::statement(const QDate& printed)
{
    // The statement belongs to the repasse of the first listed row, or to the chosen producer when
    // nothing is listed.
    const int owner = m_listing.rows.isEmpty() ? producerCode()
                                               : m_listing.rows[0]["repasse"].toInt();
    auto account = loadProducerAccount(m_db, owner);
    if (!account) {
        showError(account.error());
        return std::nullopt;
    }
    LedgerStatementHeader h;
    h.start = m_start;
    h.end = m_end;
    // With no account found, the header goes out without nickname or bank data.
    if (*account) {
        h.producerNickname = (*account)->apelido;
        h.banco = (*account)->banco;
        h.agencia = (*account)->agencia;
        h.conta = (*account)->cc;
    }
    // The print date is combined with the current time of day.
    return ledgerStatement(h, m_listing.rows, QDateTime(printed, QTime::currentTime()));
}

void TFrmContaVendedor::btrelatorioClick()
{
    if (m_listing.rows.isEmpty()) {
        inform(QStringLiteral("Registros Inexistentes"));
        return;
    }
    // The preview is used only when no viewer was set.
    if (const auto report = statement(QDate::currentDate())) {
        if (m_reportViewer)
            m_reportViewer(*report);
        else
            report->preview(this);
    }
}

void TFrmContaVendedor::BitBtn2Click()
{
    if (m_listing.rows.isEmpty()) {
        inform(QStringLiteral("Registros Inexistentes"));
        return;
    }
    const int producer = producerCode();
    auto rows = ledgerPayments(m_db, m_start, m_end, producer);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // The listing is replaced by the payment rows with balanced set to false, so the grid and
    // later statements, deletes and e-mails work on the payments until the next filter.
    m_listing.rows = std::move(*rows);
    m_listing.balanced = false;
    fillGrid();
    if (m_listing.rows.isEmpty()) {
        inform(QStringLiteral("Registros Inexistentes"));
        return;
    }
    auto account = loadProducerAccount(m_db, producer);
    if (!account) {
        showError(account.error());
        return;
    }
    LedgerPaymentHeader h;
    // The payment date is the panel's date text as typed, with no parsing.
    h.paymentDate = medata->text();
    if (*account) {
        h.producerName = (*account)->nome;
        h.banco = (*account)->banco;
        h.agencia = (*account)->agencia;
        h.tipocc = (*account)->tipocc;
        h.conta = (*account)->cc;
    }
    const report::Report report(ledgerPaymentReport(h), m_listing.rows);
    if (m_reportViewer)
        m_reportViewer(report);
    else
        report.preview(this);
}

void TFrmContaVendedor::BitBtn1Click()
{
    const LedgerPayment pay = payment();
    if (pay == LedgerPayment::None) {
        refuse(QStringLiteral("Escolha a Forma de Pagamento!"), cbpagamento);
        return;
    }
    int producer = producerCode();
    // Without a producer in the filter, the selected row's repasse is used.
    if (producer == 0) {
        if (const auto row = currentRow())
            producer = (*row)["repasse"].toInt();
    }
    if (producer == 0) {
        refuse(QStringLiteral("Escolha um Produtor!"), cbvendedor);
        return;
    }
    std::optional<double> amount;
    // A blank amount is allowed and becomes 0 below.
    if (!readNumber(edvalor, amount))
        return;
    auto params = loadParameters(m_db);
    if (!params) {
        showError(params.error());
        return;
    }
    auto account = loadProducerAccount(m_db, producer);
    if (!account) {
        showError(account.error());
        return;
    }
    LedgerReceiptInput in;
    in.razaoSocial = params->razaoSocial;
    in.amount = amount.value_or(0);
    in.payment = pay;
    in.chequeNumber = edncheque->text().trimmed();
    in.historico = edobs->text().trimmed();
    in.producerNickname = *account ? (*account)->apelido : QString();
    in.producerCpf = *account ? (*account)->cpf : QString();
    in.city = m_config.receiptCity;
    in.date = screenToday();
    // An amount that cannot be written in words must not use up a receipt number.
    if (auto probe = ledgerReceipt(in); !probe) {
        messages().show(probe.error().message, kCaption, MsgIcon::Error, MsgButtons::Ok);
        edvalor->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto number = nextReceiptNumber(m_db);
    if (!number) {
        showError(number.error());
        return;
    }
    in.number = *number;
    // The receipt is built again with the number it was given.
    auto receipt = ledgerReceipt(in);
    if (!receipt) {
        showError(receipt.error());
        return;
    }
    // The receipt number is already taken here; a failed audit stops before the receipt is shown.
    if (auto st = auditLedgerReceipt(m_db, in.producerNickname, in.amount, in.historico, m_user);
        !st) {
        showError(st.error());
        return;
    }
    if (m_receiptViewer)
        m_receiptViewer(*receipt);
    else
        previewLedgerReceipt(*receipt, this);
}

void TFrmContaVendedor::BitBtn3Click()
{
    // E-mail needs a successful filter, as m_listed shows; a failed filter clears it.
    if (!m_listed) {
        refuse(QStringLiteral("Filtre um Período e um Repasse!!!"), medatainicial);
        return;
    }
    if (producerCode() == 0) {
        refuse(QStringLiteral("Filtre um Repasse!!!"), cbvendedor);
        return;
    }
    const auto row = currentRow();
    // The account comes from the selected row's repasse when a row is selected, and otherwise from
    // the chosen producer.
    const int owner = row ? (*row)["repasse"].toInt() : producerCode();
    auto account = loadProducerAccount(m_db, owner);
    if (!account) {
        showError(account.error());
        return;
    }
    if (!*account || (*account)->email.isEmpty()) {
        refuse(QStringLiteral("Repasse sem E-mail!!!"), nullptr);
        return;
    }
    const QDate today = screenToday();
    const auto report = statement(today);
    if (!report)
        return;
    if (auto st = ensureStatementFolder(m_config.statementPdfFolder); !st) {
        showError(st.error());
        return;
    }
    const QString path =
        statementPdfPath(m_config.statementPdfFolder, (*account)->apelido, today);
    if (auto st = report->writePdf(path); !st) {
        showError(st.error());
        return;
    }
    LedgerMailInput in;
    // The sender falls back to the SMTP user when no from address is set.
    in.from = m_config.smtpFrom.isEmpty() ? m_config.smtpUser : m_config.smtpFrom;
    in.producerEmail = (*account)->email;
    in.financeMailbox = m_config.financeMailbox;
    in.producerNickname = (*account)->apelido;
    in.start = m_start;
    in.end = m_end;
    in.pdfPath = path;
    SmtpSettings smtp;
    smtp.host = m_config.smtpHost;
    smtp.port = m_config.smtpPort;
    smtp.user = m_config.smtpUser;
    smtp.password = m_config.smtpPassword;
    smtp.security = SmtpSettings::securityFor(m_config.smtpPort, m_config.smtpTls);

    // The wait cursor covers the blocking send and is restored before any message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto sent = sendMail(smtp, ledgerStatementMail(in));
    QApplication::restoreOverrideCursor();
    if (!sent) {
        const QString why = sent.error().detail.isEmpty() ? sent.error().message
                                                          : sent.error().detail;
        messages().show(QStringLiteral("Falha ao enviar o E-mail. Erros: ") + why, kCaption,
                        MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // Each attachment problem gets its own warning, but the send still counts as a success.
    for (const QString& failure : sent->attachmentErrors)
        messages().show(QStringLiteral("Failed to add attachment with error: ") + failure,
                        kCaption, MsgIcon::Warning, MsgButtons::Ok);
    inform(QStringLiteral("E-mail enviado com Sucesso!"));
}

void TFrmContaVendedor::cbvendedorExit()
{
    const QString text = cbvendedor->currentText().trimmed();
    // Only warns; the unknown name stays in the field, and later lookups find no code for it.
    if (!text.isEmpty() && !codeOf(m_choices.producers, text))
        refuse(QStringLiteral("Vendedor(a) não Localizado(a)"), nullptr);
}

void TFrmContaVendedor::edclienteExit()
{
    // A blank field becomes 0, the insured used for entries with no insured.
    if (edcliente->text().trimmed().isEmpty())
        edcliente->setText(QStringLiteral("0"));
    bool ok = false;
    const qint64 code = edcliente->text().trimmed().toLongLong(&ok);
    std::optional<QString> name;
    // Text that is not a number skips the lookup and is reported as not found.
    if (ok) {
        auto found = insuredName(m_db, code);
        if (!found) {
            showError(found.error());
            return;
        }
        name = *found;
    }
    if (!name) {
        lbcliente->clear();
        refuse(QStringLiteral("Segurado não Localizado"), nullptr);
        return;
    }
    lbcliente->setText(*name);
}

void TFrmContaVendedor::cbseguradoraExit()
{
    const QString text = cbseguradora->currentText().trimmed();
    if (!text.isEmpty() && !codeOf(m_choices.insurers, text))
        refuse(QStringLiteral("Seguradora não Localizada"), nullptr);
}

void TFrmContaVendedor::cbcorretoraExit()
{
    const QString text = cbcorretora->currentText().trimmed();
    if (!text.isEmpty() && !codeOf(m_choices.branches, text))
        refuse(QStringLiteral("Corretora não Localizada"), nullptr);
}

void TFrmContaVendedor::cbcontaExit()
{
    const QString text = cbconta->currentText().trimmed();
    if (text.isEmpty()) {
        const LedgerPayment p = payment();
        if (p == LedgerPayment::Transfer || p == LedgerPayment::Cheque)
            refuse(QStringLiteral("Escolha a Conta Corrente"), nullptr);
        return;
    }
    // An unknown account is cleared as well as refused, so it cannot be saved as if chosen.
    if (!codeOf(m_choices.accounts, text)) {
        cbconta->setEditText(QString());
        refuse(QStringLiteral("Conta não Cadastrada"), nullptr);
    }
}

void TFrmContaVendedor::ednchequeExit()
{
    // Only warns; readEntry refuses the save itself if the number is still missing.
    if (payment() == LedgerPayment::Cheque && edncheque->text().trimmed().isEmpty())
        refuse(QStringLiteral("Digite o Nº do Cheque"), nullptr);
}

void TFrmContaVendedor::edpremioExit()
{
    if (edcomissao->text().trimmed().isEmpty() || edpremio->text().trimmed().isEmpty())
        return;
    const auto rate = moneyFromText(edcomissao->text());
    const auto premium = moneyFromText(edpremio->text());
    // The value becomes premium × rate ÷ 100, overwriting the amount: a premium of 1.000,00 at 15
    // gives 150,00. Nothing changes unless both fields are filled and parse.
    if (rate && premium)
        edvalor->setText(moneyForDisplay(*premium * *rate / 100.0));
}
