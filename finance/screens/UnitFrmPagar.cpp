/*
 * The accounts-payable dialog has two tabs: a document tab where a bill is entered, changed,
 * deleted or settled, and a consult tab that filters bills into a coloured grid with totals and a
 * report. The screen's state lives in m_mode (0 browsing, 1 new, 2 change, 3 settling), m_cod (the
 * open bill, 0 for none), m_valor, m_settled and m_fixa. openDocument refreshes all of these by
 * reloading a bill and returning the screen to browsing. Each button handler reads the widgets,
 * calls a finance function on m_db, then reopens the bill or reruns the consult so the widgets
 * match what is stored. The grid model reads m_consult.rows by pointer, and a valid
 * m_consult.today marks that a consult has run and may be refreshed after a change.
 */
#include "finance/screens/UnitFrmPagar.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/screens/CostCentrePanel.h"
#include "finance/screens/DocumentScreenKit.h"
#include "finance/screens/PayablesReport.h"
#include "finance/screens/UnitFrmPlanoContasCons.h"
#include "platform/report/Report.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;
using namespace arvo::docscreen;

namespace {

// Default caption for yes() when the caller gives none.
const QString kCaption = QStringLiteral("Atenção");

// A null database value becomes an empty cell rather than a zero amount; any other value is
// formatted by moneyForDisplay.
QString moneyText(const QVariant& v)
{
    return v.isNull() ? QString() : moneyForDisplay(v.toDouble());
}

// Percentages are shown with two decimals, so 2.5 becomes "2.50"; a null value stays empty.
QString percentText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// Asks a yes/no question through the shared message service; any answer other than Yes counts as
// no.
bool yes(const QString& text, const QString& caption = kCaption)
{
    return messages().show(text, caption, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

// Document types offered until FormShow loads them from the database; FormShow replaces them only
// when the database returns at least one type.
const QStringList kPresetTypes{
    QStringLiteral("CC - CARTÃO DE CRÉDITO"), QStringLiteral("CH - CHEQUE PRÉ-DATADO"),
    QStringLiteral("DA - DÉBITO AUTOMÁTICO"), QStringLiteral("DP - DUPLICATA"),
    QStringLiteral("EM - EMPENHO"),           QStringLiteral("NF - NOTA FISCAL"),
    QStringLiteral("NP - NOTA PROMISSÓRIA"),  QStringLiteral("OU - OUTRO")};

// Payment means. btconfirmarClick stores only the first character of the chosen text, and
// openDocument selects the entry whose text starts with the stored value.
const QStringList kPaymentMeans{
    QStringLiteral("0-DINHEIRO"),        QStringLiteral("1-SAQUE"),
    QStringLiteral("2-CHEQUE"),          QStringLiteral("3-DOC"),
    QStringLiteral("4-INTERNET"),        QStringLiteral("5-CARTÃO CRÉDITO"),
    QStringLiteral("6-CARTÃO DÉBITO"),   QStringLiteral("7-DÉBITO AUTOMÁTICO")};

} // namespace

/// The consult grid: overdue open rows red, open rows black, paid rows blue; authorised bold.
class PayablesModel : public docscreen::ConsultModel
{
public:
    // Thirteen column captions. The column indexes in data() follow this order, so adding a column
    // here means changing the switch and the alignment range too.
    explicit PayablesModel(QObject* parent)
        : ConsultModel({QStringLiteral("Fornecedor"), QStringLiteral("Documento"),
                        QStringLiteral("Emissão"), QStringLiteral("Valor"),
                        QStringLiteral("Vencto"), QStringLiteral("Pagamento"),
                        QStringLiteral("Vlr Pago"), QStringLiteral("Atraso"),
                        QStringLiteral("Juros"), QStringLiteral("Multa"),
                        QStringLiteral("Autorizado"), QStringLiteral("Data Autorização"),
                        QStringLiteral("Autorizado Por")},
                       parent)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Row* row = rowAt(index);
        // An index with no backing row gives an empty variant for every role.
        if (!row)
            return {};
        const auto v = [&](const char* name) { return row->value(QString::fromLatin1(name)); };
        if (role == Qt::ForegroundRole) {
            // Payment is checked first: a row with a payment date is blue whatever its due date,
            // so only unpaid rows can turn red.
            if (!v("pgto").isNull())
                return QColor(Qt::blue);
            // The comparison is strict: an unpaid bill due yesterday is red, while one due today
            // is still black.
            return v("vencto").toDate() < today() ? QColor(Qt::red) : QColor(Qt::black);
        }
        // Bold applies to every column of a row whose Autorizado field is exactly "S"; any other
        // value keeps the normal font.
        if (role == Qt::FontRole && v("Autorizado").toString() == QLatin1String("S")) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // Right alignment covers column 3 and columns 6 to 9 (amounts and delay). Columns 4 and 5
        // are dates, so they are excluded even though they lie inside the 3–9 range.
        if (role == Qt::TextAlignmentRole && index.column() >= 3 && index.column() <= 9 &&
            index.column() != 4 && index.column() != 5)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return v("nome");
        case 1: return v("doc");
        case 2: return dmy(v("emissao").toDate());
        case 3: return moneyText(v("valor"));
        case 4: return dmy(v("vencto").toDate());
        case 5: return dmy(v("pgto").toDate());
        case 6: return moneyText(v("valorpago"));
        // The delay is shown as a whole number; the qint64 cast drops the fraction, so 3.9 shows
        // as 3.
        case 7: return v("atraso").isNull() ? QVariant() : QVariant(qint64(v("atraso").toDouble()));
        case 8: return moneyText(v("juros1"));
        case 9: return moneyText(v("multa1"));
        case 10: return v("Autorizado");
        case 11: return dmy(v("DataAutorizacao").toDate());
        case 12: return v("AutorizadoPor");
        }
        return {};
    }
};

// Both tabs are built first because the money fields, date fields and signal connections below use
// widgets that only the build methods create.
TFrmPagar::TFrmPagar(Db& db, const QString& currentUser, PagarHooks hooks, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmPagar"));
    setWindowTitle(QStringLiteral("Financeiro - Contas a Pagar"));
    resize(1280, 720);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* general = new QWidget;
    auto* consult = new QWidget;
    m_tabs->addTab(general, QStringLiteral("Dados Gerais"));
    m_tabs->addTab(consult, QStringLiteral("&Consulta"));
    layout->addWidget(m_tabs);
    buildDocumentPage(general);
    buildConsultPage(consult);

    FieldConventions::install(this);
    // These seven fields get money formatting; the two percentage fields were made numeric only
    // during the build.
    for (QLineEdit* f : {edvalor, EdJurosVlr, eddesc, EdJuros, EdDesconto, edvalorpago, edvlrdoc})
        makeMoneyField(f);
    // Each DateField wraps one line edit. The second argument is true only for the payment date,
    // and each final-date field of the consult gets its start field as a third argument, which
    // pairs the three ranges.
    m_dates = {new DateField(meemissao, false),   new DateField(mevencto, false),
               new DateField(mepgtoate, false),   new DateField(mepagto, true),
               new DateField(MeDataInicial, false),
               new DateField(MeDataFinal, false, MeDataInicial),
               new DateField(medtinicial, false), new DateField(medtfinal, false, medtinicial),
               new DateField(meinicial, false),   new DateField(mefinal, false, meinicial)};

    connect(btnovo, &QPushButton::clicked, this, &TFrmPagar::btnovoClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmPagar::btalterarClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmPagar::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmPagar::btexcluirClick);
    connect(btbaixar, &QPushButton::clicked, this, &TFrmPagar::btbaixarClick);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmPagar::btconfirmarClick);
    connect(btsair, &QPushButton::clicked, this, &TFrmPagar::btsairClick);
    connect(btconsultar, &QPushButton::clicked, this, &TFrmPagar::btconsultarClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmPagar::btrelatorioClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmPagar::DBGrid1DblClick);

    // Leaving either supplier code field, on either tab, puts the supplier's name in the label
    // beside it.
    onFieldExit(edfornecedor, [this] { creditorExit(edfornecedor, lbfornecedor); });
    onFieldExit(edfornecedorI, [this] { creditorExit(edfornecedorI, lbfornecedorI); });
    onFieldExit(EdDocumento, [this] { EdDocumentoExit(); });
    // Recomputed from the fields each time: leaving a field twice changes nothing.
    onFieldExit(EdJuros, [this] { recomputePaid(); });
    onFieldExit(EdDesconto, [this] { recomputePaid(); });
    onFieldExit(edccger, [this] { edccgerExit(); });
    // F10 on either supplier field asks the pickSupplier hook for a code; without the hook the key
    // yields no code.
    for (QLineEdit* f : {edfornecedor, edfornecedorI})
        installPickerKey(f, [this] {
            return m_hooks.pickSupplier ? m_hooks.pickSupplier() : std::optional<qint64>();
        });
    // The chart-account code of the settlement box gets a lookup that writes the account name into
    // lbplanoconta.
    finance::attachChartLookup(edplanoconta, m_db, m_user, lbplanoconta);
    // The dialog starts in browsing mode with both the document and settlement boxes locked.
    setBrowsing();
}

TFrmPagar::~TFrmPagar() = default;

// Builds the document box, then the settlement box beside the cost-centre panel, then the action
// buttons. All the widgets are kept in members that the handlers read directly.
void TFrmPagar::buildDocumentPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    P_dados = new QGroupBox(QStringLiteral("Documento"));
    P_dados->setObjectName(QStringLiteral("P_dados"));
    auto* g = new QGridLayout(P_dados);
    edfornecedor = field(QStringLiteral("edfornecedor"), 9, 90);
    makeNumeric(edfornecedor);
    edfornecedor->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedor = valueLabel(QStringLiteral("lbfornecedor"));
    EdDocumento = upperCaseField(QStringLiteral("EdDocumento"), 15);
    cbtipo = new QComboBox;
    cbtipo->setObjectName(QStringLiteral("cbtipo"));
    cbtipo->addItems(kPresetTypes);
    rbsim = new QRadioButton(QStringLiteral("&Sim"));
    rbnao = new QRadioButton(QStringLiteral("&Não"));
    rbsim->setObjectName(QStringLiteral("rbsim"));
    rbnao->setObjectName(QStringLiteral("rbnao"));
    // A new document defaults to "not fixed"; clearDocument resets it the same way.
    rbnao->setChecked(true);
    auto* fixa = new QGroupBox(QStringLiteral("Despesa Fixa"));
    auto* fh = new QHBoxLayout(fixa);
    fh->addWidget(rbsim);
    fh->addWidget(rbnao);
    meemissao = dateField(QStringLiteral("meemissao"));
    mevencto = dateField(QStringLiteral("mevencto"));
    edvalor = field(QStringLiteral("edvalor"), 18, 120);
    EdLocal = upperCaseField(QStringLiteral("EdLocal"), 30);
    EdJurosVlr = field(QStringLiteral("EdJurosVlr"), 18, 120);
    EdJurosPerc = field(QStringLiteral("EdJurosPerc"), 8, 70);
    EdMultaPerc = field(QStringLiteral("EdMultaPerc"), 8, 70);
    makeNumeric(EdJurosPerc);
    makeNumeric(EdMultaPerc);
    eddesc = field(QStringLiteral("eddesc"), 18, 120);
    mepgtoate = dateField(QStringLiteral("mepgtoate"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(46);
    Edbanco = field(QStringLiteral("Edbanco"), 4, 60);
    makeNumeric(Edbanco);
    edagencia = field(QStringLiteral("edagencia"), 10, 90);
    EdCC = field(QStringLiteral("EdCC"), 5, 80);
    Edcheque = field(QStringLiteral("Edcheque"), 9, 100);
    makeNumeric(Edcheque);
    chvale = new QCheckBox(QStringLiteral("VALE"));
    chvale->setObjectName(QStringLiteral("chvale"));

    int row = 0;
    // put places the caption at column col and the widget at col + 1 on the current row, so col 2
    // uses grid columns 2 and 3.
    auto put = [&](const QString& caption, QWidget* w, int col = 0, int span = 1) {
        g->addWidget(new QLabel(caption), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    put(QStringLiteral("Fornecedor (F10)"), edfornecedor);
    g->addWidget(lbfornecedor, row, 2, 1, 4);
    g->addWidget(chvale, row, 6);
    ++row;
    put(QStringLiteral("Documento"), EdDocumento);
    put(QStringLiteral("Tipo Documento"), cbtipo, 2);
    // The fixed-expense box starts at column 4 and spans two rows, sitting beside the document and
    // issue-date rows.
    g->addWidget(fixa, row, 4, 2, 2);
    ++row;
    put(QStringLiteral("Emissão"), meemissao);
    put(QStringLiteral("Vencimento"), mevencto, 2);
    ++row;
    put(QStringLiteral("Valor R$"), edvalor);
    put(QStringLiteral("Local Cobrança"), EdLocal, 2, 3);
    ++row;
    put(QStringLiteral("Juros R$"), EdJurosVlr);
    put(QStringLiteral("Juros %"), EdJurosPerc, 2);
    put(QStringLiteral("Multa %"), EdMultaPerc, 4);
    ++row;
    put(QStringLiteral("Desconto R$"), eddesc);
    put(QStringLiteral("Pgto Até"), mepgtoate, 2);
    ++row;
    put(QStringLiteral("Banco"), Edbanco);
    put(QStringLiteral("Ag."), edagencia, 2);
    put(QStringLiteral("C / C"), EdCC, 4);
    ++row;
    put(QStringLiteral("Cheque"), Edcheque);
    ++row;
    // The observation memo spans six columns. btconfirmarClick also stores its text with the
    // settlement.
    put(QStringLiteral("Observação"), Memo1, 0, 6);
    v->addWidget(P_dados);

    auto* lower = new QHBoxLayout;
    P_Baixar = new QGroupBox(QStringLiteral("Baixa"));
    P_Baixar->setObjectName(QStringLiteral("P_Baixar"));
    auto* b = new QGridLayout(P_Baixar);
    // Filled by FormShow with an empty first entry followed by account descriptions; the selected
    // description is mapped back to a code by accountCode.
    cbconta = new QComboBox;
    cbconta->setObjectName(QStringLiteral("cbconta"));
    cbconta->setMinimumWidth(200);
    eddocorigem = upperCaseField(QStringLiteral("eddocorigem"), 10);
    mepagto = dateField(QStringLiteral("mepagto"));
    EdJuros = field(QStringLiteral("EdJuros"), 18, 120);
    EdDesconto = field(QStringLiteral("EdDesconto"), 18, 120);
    edvalorpago = field(QStringLiteral("edvalorpago"), 18, 120);
    cbpagtoem = new QComboBox;
    cbpagtoem->setObjectName(QStringLiteral("cbpagtoem"));
    cbpagtoem->addItems(kPaymentMeans);
    edplanoconta = field(QStringLiteral("edplanoconta"), 8, 100);
    lbplanoconta = valueLabel(QStringLiteral("lbplanoconta"));
    b->addWidget(new QLabel(QStringLiteral("Conta")), 0, 0);
    b->addWidget(cbconta, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("Doc Origem")), 0, 2);
    b->addWidget(eddocorigem, 0, 3);
    b->addWidget(new QLabel(QStringLiteral("Data Pgto")), 1, 0);
    b->addWidget(mepagto, 1, 1);
    b->addWidget(new QLabel(QStringLiteral("Pagto em")), 1, 2);
    b->addWidget(cbpagtoem, 1, 3);
    b->addWidget(new QLabel(QStringLiteral("Juros R$")), 2, 0);
    b->addWidget(EdJuros, 2, 1);
    b->addWidget(new QLabel(QStringLiteral("Desconto")), 2, 2);
    b->addWidget(EdDesconto, 2, 3);
    b->addWidget(new QLabel(QStringLiteral("Vlr Pgto R$")), 3, 0);
    b->addWidget(edvalorpago, 3, 1);
    b->addWidget(new QLabel(QStringLiteral("Plano Contas (F10)")), 4, 0);
    b->addWidget(edplanoconta, 4, 1);
    b->addWidget(lbplanoconta, 4, 2, 1, 2);
    lower->addWidget(P_Baixar, 1);
    // The cost-centre panel stays hidden until a confirmed settlement asks for allocations;
    // clearDocument hides it again.
    m_costCentres = new finance::CostCentrePanel(m_db, m_user);
    m_costCentres->hide();
    lower->addWidget(m_costCentres, 1);
    v->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    btnovo = button(QStringLiteral("btnovo"), QStringLiteral("&Novo"));
    btalterar = button(QStringLiteral("btalterar"), QStringLiteral("&Alterar"));
    btgravar = button(QStringLiteral("btgravar"), QStringLiteral("&Gravar"));
    btexcluir = button(QStringLiteral("btexcluir"), QStringLiteral("E&xcluir Doc."));
    btbaixar = button(QStringLiteral("btbaixar"), QStringLiteral("&Baixar"));
    btconfirmar = button(QStringLiteral("btconfirmar"), QStringLiteral("C&onfirmar"));
    btsair = button(QStringLiteral("btsair"), QStringLiteral("&Sair"));
    for (QPushButton* x : {btnovo, btalterar, btgravar, btexcluir, btbaixar, btconfirmar, btsair})
        buttons->addWidget(x);
    v->addLayout(buttons);
    v->addStretch();
}

// Builds the consult tab: the status options, the filter fields, the Consultar/Relatório buttons,
// the totals row and the grid.
void TFrmPagar::buildConsultPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The four status radio buttons come from a shared option box. readFilter tests them in the
    // order overdue, due, open, and treats any other state as all.
    const ConsultOptions options = consultOptions();
    rb1 = options.overdue;
    rb2 = options.due;
    rb5 = options.open;
    rbgeral = options.all;
    top->addWidget(options.box);

    auto* g = new QGridLayout;
    edfornecedorI = field(QStringLiteral("edfornecedorI"), 9, 90);
    makeNumeric(edfornecedorI);
    edfornecedorI->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedorI = valueLabel(QStringLiteral("lbfornecedorI"));
    MeDataInicial = dateField(QStringLiteral("MeDataInicial"));
    MeDataFinal = dateField(QStringLiteral("MeDataFinal"));
    medtinicial = dateField(QStringLiteral("medtinicial"));
    medtfinal = dateField(QStringLiteral("medtfinal"));
    meinicial = dateField(QStringLiteral("meinicial"));
    mefinal = dateField(QStringLiteral("mefinal"));
    cbtipoI = new QComboBox;
    cbtipoI->setObjectName(QStringLiteral("cbtipoI"));
    // The empty first entry means "no type filter"; FormShow keeps it when it replaces the list.
    cbtipoI->addItem(QString());
    cbtipoI->addItems(kPresetTypes);
    eddoc = upperCaseField(QStringLiteral("eddoc"), 15);
    edvlrdoc = field(QStringLiteral("edvlrdoc"), 18, 120);
    edautorizacao = upperCaseField(QStringLiteral("edautorizacao"), 20);
    edccger = field(QStringLiteral("edccger"), 8, 100);
    makeNumeric(edccger);
    lbccger = valueLabel(QStringLiteral("lbccger"));
    chVALEI = new QCheckBox(QStringLiteral("VALE"));
    chVALEI->setObjectName(QStringLiteral("chVALEI"));
    // Lays out a from–to pair of date fields joined by "à".
    auto range = [](QLineEdit* a, QLineEdit* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(QStringLiteral("à")));
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    auto* creditor = new QHBoxLayout;
    creditor->addWidget(edfornecedorI);
    creditor->addWidget(lbfornecedorI, 1);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor (F10)")), 0, 0);
    g->addLayout(creditor, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Emissão")), 1, 0);
    g->addLayout(range(MeDataInicial, MeDataFinal), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo Documento")), 1, 2);
    g->addWidget(cbtipoI, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vencimento")), 2, 0);
    g->addLayout(range(medtinicial, medtfinal), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Documento")), 2, 2);
    g->addWidget(eddoc, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Pagamento")), 3, 0);
    g->addLayout(range(meinicial, mefinal), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Vlr. Doc.")), 3, 2);
    g->addWidget(edvlrdoc, 3, 3);
    auto* account = new QHBoxLayout;
    account->addWidget(edccger);
    account->addWidget(lbccger, 1);
    g->addWidget(new QLabel(QStringLiteral("Conta Gerencial")), 4, 0);
    g->addLayout(account, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Autorização")), 4, 2);
    g->addWidget(edautorizacao, 4, 3);
    g->addWidget(chVALEI, 5, 1);
    top->addLayout(g, 1);

    auto* actions = new QVBoxLayout;
    btconsultar = button(QStringLiteral("btconsultar"), QStringLiteral("Con&sultar"));
    btrelatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("Re&latório"));
    actions->addWidget(btconsultar);
    actions->addWidget(btrelatorio);
    actions->addStretch();
    top->addLayout(actions);
    v->addLayout(top);

    lbvencidos = valueLabel(QStringLiteral("lbvencidos"));
    lbavencer = valueLabel(QStringLiteral("lbavencer"));
    lbaberto = valueLabel(QStringLiteral("lbaberto"));
    lbliquidados = valueLabel(QStringLiteral("lbliquidados"));
    lbtotal = valueLabel(QStringLiteral("lbtotal"));
    // btconsultarClick clears these labels and fills them from each consult's totals.
    v->addLayout(totalsRow(lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal));

    auto* gridCaption = new QLabel(QStringLiteral("Pressione F5 para autorizar pagamento"));
    gridCaption->setObjectName(QStringLiteral("lbgrid"));
    v->addWidget(gridCaption);
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model is parented to the grid, so the grid's lifetime ends the model's too.
    m_model = new PayablesModel(DBGrid1);
    DBGrid1->setModel(m_model);
    setUpConsultGrid(DBGrid1);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(90); // a bold (authorised) date fits
    // Extra width for the authorisation date and authoriser columns.
    DBGrid1->setColumnWidth(11, 125);
    DBGrid1->setColumnWidth(12, 110);
    v->addWidget(DBGrid1, 1);
}

// FormShow runs only on the first show; showing the dialog again keeps the loaded lists and the
// current state.
void TFrmPagar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmPagar::keyPressEvent(QKeyEvent* event)
{
    // Enter and F5 have a meaning only while the grid has focus; everywhere else keys go to the
    // dialog's normal handling.
    if (focusWidget() == DBGrid1) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            DBGrid1DblClick();
            return;
        }
        if (event->key() == Qt::Key_F5) {
            authoriseCurrentRow();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Loads the document types and bank accounts, then drops any earlier consult and returns to
// browsing on the first tab. A failed query shows the error and returns early, skipping the rest
// of the reset.
void TFrmPagar::FormShow()
{
    auto types = payableTypes(m_db);
    if (!types) {
        showError(types.error());
        return;
    }
    // An empty type list from the database leaves the preset types in place.
    if (!types->isEmpty()) {
        cbtipo->clear();
        cbtipo->addItems(*types);
        cbtipoI->clear();
        cbtipoI->addItem(QString());
        cbtipoI->addItems(*types);
    }
    auto accounts = m_db.select(QStringLiteral("SELECT conta, descricao FROM contascorrente "
                                               "ORDER BY descricao"));
    if (!accounts) {
        showError(accounts.error());
        return;
    }
    // m_accounts holds code and description pairs in query order, while cbconta has an extra empty
    // first entry. accountCode matches by description, not by index, so the offset does not
    // matter.
    m_accounts.clear();
    cbconta->clear();
    cbconta->addItem(QString());
    for (const Row& r : *accounts) {
        m_accounts.append({r.value(0).toString(), r.value(1).toString()});
        cbconta->addItem(r.value(1).toString());
    }
    // Emptying m_consult leaves today invalid, which later handlers read as "no consult to
    // refresh". The model is detached from the rows.
    m_consult = {};
    m_model->reset(nullptr, {});
    setBrowsing();
    m_tabs->setCurrentIndex(0);
}

// Mode 0: both boxes are locked, Gravar and Confirmar are disabled, and Sair closes the dialog
// again instead of cancelling.
void TFrmPagar::setBrowsing()
{
    m_mode = 0;
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);
    btnovo->setEnabled(true);
    btalterar->setEnabled(true);
    btgravar->setEnabled(false);
    btexcluir->setEnabled(true);
    btbaixar->setEnabled(true);
    btconfirmar->setEnabled(false);
    btsair->setText(QStringLiteral("&Sair"));
}

// Resets the document fields and the state describing the open bill. m_cod of 0 means no bill,
// which btalterarClick, btexcluirClick and btbaixarClick test.
void TFrmPagar::clearDocument()
{
    m_cod = 0;
    m_valor = 0;
    m_settled = false;
    m_fixa = false;
    for (QLineEdit* f : {edfornecedor, EdDocumento, meemissao, mevencto, edvalor, EdLocal,
                         EdJurosVlr, EdJurosPerc, EdMultaPerc, eddesc, mepgtoate, Edbanco,
                         edagencia, EdCC, Edcheque})
        f->clear();
    lbfornecedor->clear();
    Memo1->clear();
    rbnao->setChecked(true);
    chvale->setChecked(false);
    m_costCentres->hide();
}

// Empties the settlement box; index 0 of cbconta is the empty entry added by FormShow.
void TFrmPagar::clearSettlement()
{
    cbconta->setCurrentIndex(0);
    for (QLineEdit* f : {eddocorigem, mepagto, EdJuros, EdDesconto, edvalorpago, edplanoconta})
        f->clear();
    cbpagtoem->setCurrentIndex(0);
    lbplanoconta->clear();
}

// Loads a bill by code. A query error or a missing bill leaves the current fields and state
// untouched. Otherwise both boxes are cleared, filled from the row, and the screen returns to
// browsing on the document tab.
void TFrmPagar::openDocument(qint64 cod)
{
    auto found = loadPayable(m_db, cod);
    if (!found) {
        showError(found.error());
        return;
    }
    if (!found->has_value()) {
        say(QStringLiteral("Documento não encontrado."));
        return;
    }
    const Row& r = **found;
    const auto v = [&](const char* name) { return r.value(QString::fromLatin1(name)); };
    const auto money = [&](const char* name) { return moneyText(v(name)); };
    clearDocument();
    clearSettlement();
    m_cod = cod;
    m_valor = v("valor").toDouble();
    m_settled = !v("pgto").isNull();
    m_fixa = v("fixa").toString() == QLatin1String("S");
    edfornecedor->setText(v("fornecedor").toString());
    lbfornecedor->setText(v("fnome").toString());
    EdDocumento->setText(v("doc").toString());
    // A stored full type entry is matched exactly. Without one, the stored short type is matched
    // as a prefix, so "NF" selects "NF - NOTA FISCAL". No match selects the first item.
    const QString entry = v("tipoentry").toString();
    const int at = cbtipo->findText(entry.isEmpty() ? v("tipo").toString() : entry,
                                    entry.isEmpty() ? Qt::MatchStartsWith : Qt::MatchExactly);
    cbtipo->setCurrentIndex(std::max(at, 0));
    (m_fixa ? rbsim : rbnao)->setChecked(true);
    meemissao->setText(dmy(v("emissao").toDate()));
    mevencto->setText(dmy(v("vencto").toDate()));
    edvalor->setText(money("valor"));
    EdLocal->setText(v("localcob").toString());
    EdJurosVlr->setText(money("vlrjuros"));
    EdJurosPerc->setText(percentText(v("percjuros")));
    EdMultaPerc->setText(percentText(v("multa")));
    eddesc->setText(money("descontopgto"));
    mepgtoate->setText(dmy(v("pgtoI").toDate()));
    Memo1->setPlainText(v("obs").toString());
    // Keeps a null bank or cheque number as an empty field rather than a converted value.
    const auto text = [&](const char* name) {
        return v(name).isNull() ? QString() : v(name).toString();
    };
    Edbanco->setText(text("banco"));
    edagencia->setText(v("ag").toString());
    EdCC->setText(v("ContaCorrente").toString());
    Edcheque->setText(text("cheque"));
    chvale->setChecked(v("vale").toString() == QLatin1String("S"));
    // The account is selected by its description; an unknown description selects the empty first
    // entry.
    cbconta->setCurrentIndex(std::max(cbconta->findText(v("contanome").toString()), 0));
    eddocorigem->setText(v("docorigem").toString());
    mepagto->setText(dmy(v("pgto").toDate()));
    EdJuros->setText(money("juros"));
    EdDesconto->setText(money("desconto"));
    edvalorpago->setText(money("valorpago"));
    // Selects the payment means whose text starts with the stored code, so "2" selects "2-CHEQUE".
    // The loop does not stop, so the last match wins. An empty code keeps index 0 set by
    // clearSettlement.
    const QString means = v("pagtoem").toString();
    for (int i = 0; i < cbpagtoem->count(); ++i)
        if (!means.isEmpty() && cbpagtoem->itemText(i).startsWith(means))
            cbpagtoem->setCurrentIndex(i);
    edplanoconta->setText(v("planoconta").toString());
    lbplanoconta->setText(v("planonome").toString());
    setBrowsing();
    m_tabs->setCurrentIndex(0);
}

// Returns the consult row under the grid cursor, or null when no cell is current or the row index
// is past the end of the rows.
static const Row* currentRowOf(const QTableView* grid, const Rows& rows)
{
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid() || index.row() >= rows.size())
        return nullptr;
    return &rows[index.row()];
}

// A double-click, or Enter on the grid, opens the bill of the current row by its cod.
void TFrmPagar::DBGrid1DblClick()
{
    if (const Row* r = currentRowOf(DBGrid1, m_consult.rows))
        openDocument(r->value(QStringLiteral("cod")).toLongLong());
}

void TFrmPagar::creditorExit(QLineEdit* f, QLabel* label)
{
    showPartyName(m_db, DocumentKind::payable(), f, label,
                  QStringLiteral("Fornecedor não Cadastrado!"));
}

// Runs only when entering a new bill that has a supplier code and a document number. It warns when
// that document is already recorded for the supplier and puts focus back on the field; changing an
// existing bill skips the check.
void TFrmPagar::EdDocumentoExit()
{
    const auto code = codeOf(edfornecedor);
    if (m_mode != 1 || !code || EdDocumento->text().trimmed().isEmpty())
        return;
    auto hit = payableExists(m_db, EdDocumento->text().trimmed(), *code);
    if (!hit) {
        showError(hit.error());
        return;
    }
    if (*hit) {
        say(QStringLiteral("Documento já Lançado"));
        refocusLater(EdDocumento);
    }
}

// Acts only while settling (mode 3). The paid amount is recomputed from the loaded bill value with
// the typed interest and discount, and an empty or unreadable field counts as zero.
void TFrmPagar::recomputePaid()
{
    if (m_mode != 3)
        return;
    edvalorpago->setText(moneyForDisplay(payableAmountPaid(
        m_valor, moneyOf(EdJuros).value_or(0), moneyOf(EdDesconto).value_or(0))));
}

// Shows the description of the chart account typed in the consult filter, or "Conta não
// Localizada" when no row matches. btrelatorioClick compares against that exact text.
void TFrmPagar::edccgerExit()
{
    lbccger->clear();
    const QString code = edccger->text().trimmed();
    if (code.isEmpty())
        return;
    auto name = m_db.scalar(QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!name) {
        showError(name.error());
        return;
    }
    lbccger->setText(name->isNull() ? QStringLiteral("Conta não Localizada") : name->toString());
}

// Maps a bank-account description back to its code. A blank name or an unknown description gives
// no value, and btconfirmarClick then stores an empty account code.
std::optional<QString> TFrmPagar::accountCode(const QString& name) const
{
    for (const auto& [conta, description] : m_accounts)
        if (!name.trimmed().isEmpty() && description == name.trimmed())
            return conta;
    return std::nullopt;
}

// Reads the user's finance level as text; a failed query gives an empty string, which
// authoriseCurrentRow treats as any level other than "5".
QString TFrmPagar::level()
{
    auto l = m_db.scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = :n"),
                         {{QStringLiteral("n"), m_user}});
    return l ? l->toString() : QString();
}

// Uses the askText hook when one is set, otherwise an input dialog. Cancelling gives no value,
// while an accepted empty text still counts as an answer.
std::optional<QString> TFrmPagar::askText(const QString& title, const QString& prompt)
{
    if (m_hooks.askText)
        return m_hooks.askText(title, prompt);
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, {}, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

// Mode 1: blank document and settlement, only the document box open, and Sair turned into
// Cancelar.
void TFrmPagar::btnovoClick()
{
    clearDocument();
    clearSettlement();
    m_mode = 1;
    P_dados->setEnabled(true);
    for (QPushButton* b : {btnovo, btalterar, btexcluir, btbaixar})
        b->setEnabled(false);
    btgravar->setEnabled(true);
    btsair->setText(QStringLiteral("&Cancelar"));
    m_tabs->setCurrentIndex(0);
    edfornecedor->setFocus();
}

// Mode 2 needs a loaded bill. The fields keep the loaded values for editing, and the settlement
// box stays locked.
void TFrmPagar::btalterarClick()
{
    if (m_cod == 0) {
        say(QStringLiteral("Selecione um Fornecedor"));
        return;
    }
    m_mode = 2;
    P_dados->setEnabled(true);
    for (QPushButton* b : {btnovo, btalterar, btexcluir, btbaixar})
        b->setEnabled(false);
    btgravar->setEnabled(true);
    btsair->setText(QStringLiteral("&Cancelar"));
    edfornecedor->setFocus();
}

// Gathers the document box into a PayableInput. The bank number is set only when the text parses
// as an integer, so "abc" leaves it unset. The percentage fields are read with moneyOf like the
// amounts.
PayableInput TFrmPagar::readDocument() const
{
    PayableInput in;
    in.fornecedor = codeOf(edfornecedor);
    in.fixa = rbsim->isChecked();
    in.tipo = cbtipo->currentText();
    in.doc = EdDocumento->text().trimmed();
    in.emissao = dateOf(meemissao);
    in.vencto = dateOf(mevencto);
    in.valor = moneyOf(edvalor);
    in.localcob = EdLocal->text();
    in.vlrjuros = moneyOf(EdJurosVlr);
    in.percjuros = moneyOf(EdJurosPerc);
    in.multa = moneyOf(EdMultaPerc);
    in.descontopgto = moneyOf(eddesc);
    in.pgtoI = dateOf(mepgtoate);
    in.obs = Memo1->toPlainText();
    bool ok = false;
    const int banco = Edbanco->text().trimmed().toInt(&ok);
    if (ok)
        in.banco = banco;
    in.ag = edagencia->text();
    in.contaCorrente = EdCC->text();
    in.cheque = Edcheque->text();
    in.vale = chvale->isChecked();
    return in;
}

// Supplier, issue date, due date and amount are required. An insert failure clears the form; an
// update failure reloads the stored bill. On success the bill is reloaded so the form shows the
// stored values.
void TFrmPagar::btgravarClick()
{
    const PayableInput in = readDocument();
    if (!in.fornecedor || !in.emissao.isValid() || !in.vencto.isValid() || !in.valor) {
        say(payableRequiredMessage());
        edfornecedor->setFocus();
        return;
    }
    if (m_mode == 1) {
        auto cod = insertPayable(m_db, in, m_user);
        if (!cod) {
            say(QStringLiteral("Erro ao Inserir o Registro"), MsgIcon::Error);
            clearDocument();
            setBrowsing();
            return;
        }
        openDocument(*cod);
    } else if (m_mode == 2) {
        if (auto st = updatePayable(m_db, m_cod, in, m_user); !st) {
            say(QStringLiteral("Erro ao Atualizar Registro!"), MsgIcon::Error);
            openDocument(m_cod);
            return;
        }
        openDocument(m_cod);
    }
    setBrowsing();
    btnovo->setFocus();
}

// Needs a loaded bill whose supplier name is shown. Declining the confirmation or cancelling the
// reason prompt stops with nothing deleted. After the delete, the consult is rerun only if one has
// already run.
void TFrmPagar::btexcluirClick()
{
    if (m_cod == 0 || lbfornecedor->text().isEmpty()) {
        say(QStringLiteral("Selecione um Fornecedor"));
        return;
    }
    if (!yes(QStringLiteral("Deseja excluir o registro?")))
        return;
    const auto reason =
        askText(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Título"));
    if (!reason)
        return;
    if (auto st = deletePayable(m_db, m_cod, *reason, m_user); !st) {
        showError(st.error());
        return;
    }
    clearDocument();
    clearSettlement();
    if (m_consult.today.isValid())
        btconsultarClick();
}

// An unsettled bill enters mode 3 with the paid amount prefilled to the bill's value. A settled
// bill instead offers to cancel the settlement, which also needs a reason and passes the user's
// finance level.
void TFrmPagar::btbaixarClick()
{
    if (m_cod == 0)
        return;
    if (!m_settled) {
        clearSettlement();
        m_mode = 3;
        edvalorpago->setText(moneyForDisplay(m_valor));
        P_Baixar->setEnabled(true);
        btconfirmar->setEnabled(true);
        for (QPushButton* b : {btbaixar, btnovo, btalterar, btexcluir})
            b->setEnabled(false);
        btsair->setText(QStringLiteral("&Cancelar"));
        cbconta->setFocus();
        return;
    }
    if (!yes(QStringLiteral("Deseja cancelar baixa?"), QStringLiteral("Título Já Baixado")))
        return;
    const auto reason = askText(QStringLiteral("Digite Motivo do Cancelamento"),
                                QStringLiteral("Cancelamento da Baixa"));
    if (!reason)
        return;
    auto done = cancelSettlement(m_db, DocumentKind::payable(), m_cod, *reason, level(), m_user);
    if (!done) {
        say(done.error().message, MsgIcon::Error);
        return;
    }
    const qint64 cod = m_cod;
    if (m_consult.today.isValid())
        btconsultarClick();
    // Reloading refreshes m_settled from the bill's payment date, so Baixar next time reflects the
    // cancelled settlement.
    openDocument(cod);
}

// Acts only in mode 3. Declining restores the screen by reloading the bill, which also returns to
// browsing.
void TFrmPagar::btconfirmarClick()
{
    if (m_mode != 3)
        return;
    if (!yes(QStringLiteral("Confirma Baixa?"))) {
        btbaixar->setEnabled(true);
        if (m_consult.today.isValid())
            btconsultarClick();
        clearSettlement();
        openDocument(m_cod);
        return;
    }
    PayableSettlement s;
    s.cod = m_cod;
    s.conta = accountCode(cbconta->currentText()).value_or(QString());
    s.planoconta = edplanoconta->text().trimmed();
    s.pgto = dateOf(mepagto);
    s.valorpago = moneyOf(edvalorpago).value_or(0);
    s.juros = moneyOf(EdJuros).value_or(0);
    s.desconto = moneyOf(EdDesconto).value_or(0);
    s.docorigem = eddocorigem->text().trimmed();
    s.obs = Memo1->toPlainText();
    // Only the first character of the payment means is stored, so "5-CARTÃO CRÉDITO" is saved as
    // "5".
    s.pagtoem = cbpagtoem->currentText().left(1);
    // A payment that leaves part of the value open; interest paid on top does not pay it off.
    const qint64 paidOff = qRound64(s.valorpago * 100) - qRound64(s.juros * 100) +
                           qRound64(s.desconto * 100);
    // Compared in cents. For example, a 100.00 bill paid with 80.00, of which 5.00 is interest,
    // plus 10.00 discount gives 8000 − 500 + 1000 = 8500. That is below 10000, so the user is
    // asked whether to record the remainder.
    if (qRound64(m_valor * 100) > paidOff)
        s.writeRemainder =
            yes(QStringLiteral("Confirma Lançamento?"), QStringLiteral("Pagamento por Conta"));
    // Read before settlePayable and openDocument reload the fields, so the cost-centre data and
    // the next occurrence come from what was on screen at confirmation.
    const PayableInput settledDocument = readDocument();
    auto out = settlePayable(m_db, s, m_user);
    if (!out) {
        say(out.error().message, MsgIcon::Error);
        return;
    }
    // When a remainder bill was written, that bill is selected and shown; otherwise the settled
    // bill is.
    const qint64 cod = out->remainderCod.value_or(m_cod);
    // Captured before openDocument, which may load the remainder bill and overwrite the label and
    // m_fixa.
    const QString creditor = lbfornecedor->text();
    const bool recurring = m_fixa;
    if (m_consult.today.isValid()) {
        btconsultarClick();
        selectCod(cod);
    }
    openDocument(cod);
    // Cost-centre allocation is optional. When accepted, the panel opens prefilled with the
    // document number, type "P", the supplier, the payment date and a history text naming the
    // supplier.
    if (yes(QStringLiteral("Deseja Inserir Registros?"), QStringLiteral("Centro de Custo"))) {
        CostCentreHost host;
        host.documento = settledDocument.doc.toUpper();
        host.tipo = QStringLiteral("P");
        host.favorecido = settledDocument.fornecedor;
        host.data = s.pgto;
        host.historico = QStringLiteral("Pagto ") + creditor;
        host.auditName = creditor;
        m_costCentres->open(host);
    }
    // Only a fixed bill that was fully settled, with no remainder, rolls forward.
    if (!recurring || out->remainderCod)
        return;
    // The next month of a recurring bill: shown as a new entry, stored only by "Gravar".
    const PayableInput next = nextOccurrence(settledDocument);
    // Only the due date is taken from next. The other fields keep the settled bill's values loaded
    // by openDocument, so Gravar inserts them as a new bill with the new due date.
    clearSettlement();
    m_mode = 1;
    m_cod = 0;
    m_settled = false;
    mevencto->setText(dmy(next.vencto));
    P_dados->setEnabled(true);
    for (QPushButton* b : {btnovo, btalterar, btexcluir, btbaixar})
        b->setEnabled(false);
    btgravar->setEnabled(true);
    btsair->setText(QStringLiteral("&Cancelar"));
}

// In an editing mode this cancels: a new entry, or any mode with no bill, clears the form, while
// any other mode reloads the stored bill and drops the edits. In browsing it closes the dialog.
void TFrmPagar::btsairClick()
{
    if (m_mode != 0) {
        const qint64 cod = m_cod;
        if (m_mode == 1 || cod == 0) {
            clearDocument();
            clearSettlement();
            setBrowsing();
        } else {
            openDocument(cod);
        }
        return;
    }
    reject();
}

// Each date range is used only when its final date is valid, so a start date without an end is
// ignored. The status radios, supplier, type, account, document, value, authorisation and VALE
// flag are always copied.
PayableFilter TFrmPagar::readFilter() const
{
    PayableFilter f;
    f.option = rb1->isChecked()   ? PayableOption::Overdue
               : rb2->isChecked() ? PayableOption::Due
               : rb5->isChecked() ? PayableOption::Open
                                  : PayableOption::All;
    f.fornecedor = codeOf(edfornecedorI);
    if (dateOf(MeDataFinal).isValid()) {
        f.issuedFrom = dateOf(MeDataInicial);
        f.issuedTo = dateOf(MeDataFinal);
    }
    if (dateOf(medtfinal).isValid()) {
        f.dueFrom = dateOf(medtinicial);
        f.dueTo = dateOf(medtfinal);
    }
    if (dateOf(mefinal).isValid()) {
        f.paidFrom = dateOf(meinicial);
        f.paidTo = dateOf(mefinal);
    }
    f.tipo = cbtipoI->currentText();
    f.plconta = edccger->text();
    f.doc = eddoc->text();
    f.valor = moneyOf(edvlrdoc);
    f.autorizacao = edautorizacao->text();
    f.vale = chVALEI->isChecked();
    return f;
}

void TFrmPagar::btconsultarClick()
{
    // Totals are cleared first, so a failed query leaves them blank while the grid keeps the
    // previous rows.
    for (QLabel* l : {lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal})
        l->clear();
    const PayableFilter f = readFilter();
    auto out = consultPayables(m_db, f);
    if (!out) {
        showError(out.error());
        return;
    }
    // The last filter is kept with the date returned by the query, so the report uses the same
    // filter and date as the grid.
    m_lastFilter = f;
    m_lastFilter.today = out->today;
    m_consult = std::move(*out);
    // The rows are moved into m_consult before the model is reset, so the model points at the new
    // vector.
    m_model->reset(&m_consult.rows, m_consult.today);
    showTotals(m_consult.totals, lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal);
}

// Selects the first consult row with the given cod; when no row matches, the selection stays as it
// was.
void TFrmPagar::selectCod(qint64 cod)
{
    for (int i = 0; i < m_consult.rows.size(); ++i)
        if (m_consult.rows[i].value(QStringLiteral("cod")).toLongLong() == cod) {
            DBGrid1->selectRow(i);
            return;
        }
}

// Only users at finance level "5" may toggle a bill's authorisation, and only after a
// confirmation. Afterwards the consult reruns and the same bill is reselected.
void TFrmPagar::authoriseCurrentRow()
{
    const Row* r = currentRowOf(DBGrid1, m_consult.rows);
    if (!r)
        return;
    const QString lvl = level();
    if (lvl != QLatin1String("5")) {
        say(authorisationRefusedMessage(), MsgIcon::Warning,
            QStringLiteral("Operação não Autorizada"));
        return;
    }
    if (!yes(QStringLiteral("Confirma Operação?"), QStringLiteral("Autorização de Pagamento")))
        return;
    // The cod is read before btconsultarClick replaces the rows that r points into.
    const qint64 cod = r->value(QStringLiteral("cod")).toLongLong();
    auto done = toggleAuthorisation(m_db, cod, lvl, m_user);
    if (!done) {
        showError(done.error());
        return;
    }
    btconsultarClick();
    selectCod(cod);
}

void TFrmPagar::btrelatorioClick()
{
    // Rerunning the consult makes the rows and m_lastFilter match the current filter fields; if
    // the query fails, the previous rows and filter are used.
    btconsultarClick();
    PayablesReportRequest request;
    request.filter = m_lastFilter;
    // The account name goes to the report only when the lookup found an account.
    if (lbccger->text() != QLatin1String("Conta não Localizada"))
        request.accountName = lbccger->text();
    report::Report report(payablesReport(request), m_consult.rows);
    // The showReport hook replaces the preview when it is set.
    if (m_hooks.showReport)
        m_hooks.showReport(report);
    else
        report.preview(this);
}
