/*
 * Contas a Receber dialog with three tabs: document entry and settlement, a filtered consult grid
 * with totals, reports and batch actions, and a chart of due totals. m_mode holds the screen state
 * (0 browsing, 1 new, 2 edit, 3 settlement); the button handlers move between these states and
 * setBrowsing returns to 0. A loaded document is held in the fields with its key in m_cod, and 0
 * there means none. The last consult result lives in m_consult, whose rows the grid model reads by
 * pointer, so every replacement of m_consult is followed by a model reset. Functions in m_hooks
 * replace pickers, prompts and viewers when they are set.
 */
#include "finance/screens/UnitFrmReceber.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/Settlement.h"
#include "finance/screens/DocumentScreenKit.h"
#include "finance/screens/UnitFrmRecibo.h"
#include "platform/report/Report.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;
using namespace arvo::docscreen;

namespace {

const QString kCaption = QStringLiteral("Atenção");
const QColor kOverdue(Qt::red);
const QColor kOpen(0x80, 0x00, 0x00); // maroon
const QColor kPaid(Qt::blue);
const QColor kBoleto(0x00, 0x80, 0x00);

} // namespace

/// The consult grid over the rows of the list statement, each painted by its state.
class ReceivablesModel : public docscreen::ConsultModel
{
public:
    // Header order defines the grid columns that data() switches on below.
    explicit ReceivablesModel(QObject* parent)
        : ConsultModel({QStringLiteral("Seguradora"), QStringLiteral("Proposta"),
                        QStringLiteral("Apólice"), QStringLiteral("Produção"),
                        QStringLiteral("Emissão"), QStringLiteral("Valor"),
                        QStringLiteral("Vencto"), QStringLiteral("Pagamento"),
                        QStringLiteral("Vlr Pago")},
                       parent)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // rowAt gives no row for indexes outside the current rows, and those cells show nothing.
        const Row* row = rowAt(index);
        if (!row)
            return {};
        const Row& r = *row;
        // Colour is read from the row's fields by position (6 for the payment date, 3 for the
        // comparison date), not by the names used for display: a valid payment date paints blue,
        // otherwise an earlier date than today() paints red and the rest maroon.
        if (role == Qt::ForegroundRole) {
            const QDate pgto = r.value(6).toDate();
            if (pgto.isValid())
                return kPaid;
            return r.value(3).toDate() < today() ? kOverdue : kOpen;
        }
        // The two money columns, Valor and Vlr Pago, are right-aligned.
        if (role == Qt::TextAlignmentRole && (index.column() == 5 || index.column() == 8))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return r.value(QStringLiteral("nome"));
        case 1: return r.value(QStringLiteral("doc"));
        case 2: return r.value(QStringLiteral("nf"));
        case 3: return r.value(QStringLiteral("producao"));
        case 4: return dmy(r.value(QStringLiteral("emissao")).toDate());
        case 5: return moneyForDisplay(r.value(QStringLiteral("valor")).toDouble());
        case 6: return dmy(r.value(QStringLiteral("vencto")).toDate());
        case 7: return dmy(r.value(QStringLiteral("pgto")).toDate());
        case 8:
            // A null paid value gives an empty cell instead of a formatted zero, so unpaid rows
            // show a blank Vlr Pago.
            return r.value(QStringLiteral("valorpago")).isNull()
                       ? QVariant()
                       : QVariant(moneyForDisplay(r.value(QStringLiteral("valorpago")).toDouble()));
        }
        return {};
    }
};

TFrmReceber::TFrmReceber(Db& db, const QString& currentUser, ReceberHooks hooks, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmReceber"));
    setWindowTitle(QStringLiteral("Contas a Receber"));
    resize(1280, 700);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* launch = new QWidget;
    auto* consult = new QWidget;
    auto* chart = new QWidget;
    m_tabs->addTab(launch, QStringLiteral("Lançamento"));
    m_tabs->addTab(consult, QStringLiteral("&Consulta"));
    m_tabs->addTab(chart, QStringLiteral("&Gráfico"));
    layout->addWidget(m_tabs);
    // The pages must be built before any connection below, since they create every widget the
    // constructor touches.
    buildDocumentPage(launch);
    buildConsultPage(consult);
    buildChartPage(chart);

    FieldConventions::install(this);
    // The money formatting is applied after FieldConventions::install, so these three fields end
    // up with the money-field treatment.
    for (QLineEdit* f : {edvalor, edliquido, edvalorpago})
        makeMoneyField(f);
    // The end field of each of the four ranges gets its start field as third argument; the start
    // fields and the single dates get none.
    m_dates = {new DateField(meemissao, false), new DateField(mevencto, false),
               new DateField(mepagto, false),   new DateField(MeDataInicial, false),
               new DateField(MeDataFinal, false, MeDataInicial),
               new DateField(medtinicial, false),
               new DateField(medtfinal, false, medtinicial),
               new DateField(meinicial, false),
               new DateField(mefinal, false, meinicial),
               new DateField(mevenctoinicial, false),
               new DateField(mevenctofinal, false, mevenctoinicial)};

    connect(btnovo, &QPushButton::clicked, this, &TFrmReceber::btnovoClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmReceber::btalterarClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmReceber::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmReceber::btexcluirClick);
    connect(btbaixar, &QPushButton::clicked, this, &TFrmReceber::btbaixarClick);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmReceber::btconfirmarClick);
    connect(btrecibo, &QPushButton::clicked, this, &TFrmReceber::btreciboClick);
    connect(btsair, &QPushButton::clicked, this, &TFrmReceber::btsairClick);
    connect(btconsultar, &QPushButton::clicked, this, &TFrmReceber::btconsultarClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmReceber::btrelatorioClick);
    connect(btgerar, &QPushButton::clicked, this, &TFrmReceber::btgerarClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmReceber::DBGrid1DblClick);

    onFieldExit(edcliente, [this] { edclienteExit(edcliente, lbcliente); });
    onFieldExit(edclienteI, [this] { edclienteExit(edclienteI, lbclienteI); });
    onFieldExit(edclienteII, [this] { edclienteExit(edclienteII, lbclienteII); });
    onFieldExit(EdDocumento, [this] { EdDocumentoExit(); });
    onFieldExit(mevencto, [this] { mevenctoExit(); });
    // In new or edit mode, leaving Valor copies it into Líquido and overwrites any net typed
    // before: typing 150,00 in Valor sets Líquido to 150,00.
    onFieldExit(edvalor, [this] {
        if (m_mode == 1 || m_mode == 2)
            edliquido->setText(edvalor->text());
    });
    onFieldExit(cbconta, [this] { cbcontaExit(); });
    onFieldExit(mepagto, [this] { mepagtoExit(); });
    onFieldExit(mefinal, [this] { mefinalExit(); });
    onFieldExit(edimposto, [this] { edimpostoExit(); });
    onFieldExit(edplanoconta, [this] { edplanocontaExit(); });
    // F10 on the three insurer fields asks the pickInsurer hook; without the hook the picker gets
    // an empty optional.
    for (QLineEdit* f : {edcliente, edclienteI, edclienteII})
        installPickerKey(f, [this] {
            return m_hooks.pickInsurer ? m_hooks.pickInsurer() : std::optional<qint64>();
        });
    // The chart-code field handles F10 through eventFilter rather than installPickerKey, because
    // the chart picker returns a text code.
    edplanoconta->installEventFilter(this);
    // The dialog starts in browsing mode with both group boxes disabled.
    setBrowsing();
}

TFrmReceber::~TFrmReceber() = default;

void TFrmReceber::buildDocumentPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    P_dados = new QGroupBox(QStringLiteral("Documento"));
    P_dados->setObjectName(QStringLiteral("P_dados"));
    auto* g = new QGridLayout(P_dados);
    edcliente = field(QStringLiteral("edcliente"), 9);
    makeNumeric(edcliente);
    edcliente->setMaximumWidth(90);
    lbcliente = valueLabel(QStringLiteral("lbcliente"));
    EdDocumento = upperCaseField(QStringLiteral("EdDocumento"), 20);
    meemissao = dateField(QStringLiteral("meemissao"));
    mevencto = dateField(QStringLiteral("mevencto"));
    edvalor = field(QStringLiteral("edvalor"), 18);
    edliquido = field(QStringLiteral("edliquido"), 18);
    ednf = upperCaseField(QStringLiteral("ednf"), 20);
    lbparcela = valueLabel(QStringLiteral("lbparcela"));
    lbvendedor = valueLabel(QStringLiteral("lbvendedor"));
    lbrepasse = valueLabel(QStringLiteral("lbrepasse"));
    lbadm = valueLabel(QStringLiteral("lbadm"));
    lbsegurado = valueLabel(QStringLiteral("lbsegurado"));
    int row = 0;
    // row is captured by reference, so each ++row moves the following put calls down; a caption
    // goes at col and its widget at col+1, for example put(..., ednf, 2) puts the caption in
    // column 2 and the field in column 3.
    auto put = [&](const QString& caption, QWidget* w, int col = 0, int span = 1) {
        g->addWidget(new QLabel(caption), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    put(QStringLiteral("Seguradora (F10)"), edcliente);
    // The insurer name label spans columns 2–5 next to the code field.
    g->addWidget(lbcliente, row, 2, 1, 4);
    ++row;
    put(QStringLiteral("Proposta"), EdDocumento);
    put(QStringLiteral("Apólice"), ednf, 2);
    g->addWidget(lbparcela, row, 4, 1, 2);
    ++row;
    put(QStringLiteral("Emissão"), meemissao);
    put(QStringLiteral("Vencimento"), mevencto, 2);
    ++row;
    put(QStringLiteral("Valor R$"), edvalor);
    put(QStringLiteral("Liquido R$"), edliquido, 2);
    ++row;
    put(QStringLiteral("Segurado"), lbsegurado);
    put(QStringLiteral("Adm"), lbadm, 2);
    ++row;
    put(QStringLiteral("Vendedor(a)"), lbvendedor);
    put(QStringLiteral("Repasse"), lbrepasse, 2);
    v->addWidget(P_dados);

    P_Baixar = new QGroupBox(QStringLiteral("Baixa"));
    P_Baixar->setObjectName(QStringLiteral("P_Baixar"));
    auto* b = new QGridLayout(P_Baixar);
    cbconta = new QComboBox;
    cbconta->setObjectName(QStringLiteral("cbconta"));
    cbconta->setEditable(true);
    cbconta->setInsertPolicy(QComboBox::NoInsert);
    cbconta->setMinimumWidth(220);
    eddocorigem = upperCaseField(QStringLiteral("eddocorigem"), 10);
    edvalorpago = field(QStringLiteral("edvalorpago"), 18);
    mepagto = dateField(QStringLiteral("mepagto"));
    edplanoconta = field(QStringLiteral("edplanoconta"), 8);
    keepTypedCase(edplanoconta, false);
    lbplanoconta = valueLabel(QStringLiteral("lbplanoconta"));
    b->addWidget(new QLabel(QStringLiteral("Conta Corrente")), 0, 0);
    b->addWidget(cbconta, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("Fatura")), 0, 2);
    b->addWidget(eddocorigem, 0, 3);
    b->addWidget(new QLabel(QStringLiteral("Data Pgto")), 1, 0);
    b->addWidget(mepagto, 1, 1);
    b->addWidget(new QLabel(QStringLiteral("Valor Pagto R$")), 1, 2);
    b->addWidget(edvalorpago, 1, 3);
    b->addWidget(new QLabel(QStringLiteral("Plano Contas (F10)")), 2, 0);
    b->addWidget(edplanoconta, 2, 1);
    b->addWidget(lbplanoconta, 2, 2, 1, 2);
    v->addWidget(P_Baixar);

    auto* buttons = new QHBoxLayout;
    btnovo = button(QStringLiteral("btnovo"), QStringLiteral("&Novo"));
    btalterar = button(QStringLiteral("btalterar"), QStringLiteral("&Alterar"));
    btgravar = button(QStringLiteral("btgravar"), QStringLiteral("&Gravar"));
    btexcluir = button(QStringLiteral("btexcluir"), QStringLiteral("E&xcluir Doc."));
    btbaixar = button(QStringLiteral("btbaixar"), QStringLiteral("&Baixar"));
    btconfirmar = button(QStringLiteral("btconfirmar"), QStringLiteral("C&onfirmar"));
    btrecibo = button(QStringLiteral("btrecibo"), QStringLiteral("&Recibo"));
    btsair = button(QStringLiteral("btsair"), QStringLiteral("&Sair"));
    for (QPushButton* x : {btnovo, btalterar, btgravar, btexcluir, btbaixar, btconfirmar, btrecibo,
                           btsair})
        buttons->addWidget(x);
    v->addLayout(buttons);
    v->addStretch();
}

void TFrmReceber::buildConsultPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The option box's radio buttons are kept as rb1/rb2/rb5/rbgeral for readFilter.
    const ConsultOptions options = consultOptions();
    rb1 = options.overdue;
    rb2 = options.due;
    rb5 = options.open;
    rbgeral = options.all;
    top->addWidget(options.box);

    auto* g = new QGridLayout;
    cbtipoI = new QComboBox;
    cbtipoI->setObjectName(QStringLiteral("cbtipoI"));
    // The first item is empty, so the type combo can start with no type chosen; readFilter passes
    // the current text as it is.
    cbtipoI->addItems({QString(), QStringLiteral("CC - CARTÃO DE CRÉDITO"),
                       QStringLiteral("CP - CHEQUE PRÉ-DATADO"), QStringLiteral("DP - DUPLICATA"),
                       QStringLiteral("EM - EMPENHO"), QStringLiteral("NF - NOTA FISCAL"),
                       QStringLiteral("NP - NOTA PROMISSÓRIA"), QStringLiteral("OU - OUTRO")});
    MeDataInicial = dateField(QStringLiteral("MeDataInicial"));
    MeDataFinal = dateField(QStringLiteral("MeDataFinal"));
    medtinicial = dateField(QStringLiteral("medtinicial"));
    medtfinal = dateField(QStringLiteral("medtfinal"));
    meinicial = dateField(QStringLiteral("meinicial"));
    mefinal = dateField(QStringLiteral("mefinal"));
    edclienteI = field(QStringLiteral("edclienteI"), 9);
    makeNumeric(edclienteI);
    edclienteI->setMaximumWidth(90);
    lbclienteI = valueLabel(QStringLiteral("lbclienteI"));
    cbadministradora = new QComboBox;
    cbadministradora->setObjectName(QStringLiteral("cbadministradora"));
    cbadministradora->setEditable(true);
    cbadministradora->setInsertPolicy(QComboBox::NoInsert);
    eddoc = upperCaseField(QStringLiteral("eddoc"), 20);
    edapolice = upperCaseField(QStringLiteral("edapolice"), 20);
    edimposto = field(QStringLiteral("edimposto"), 6);
    makeNumeric(edimposto);
    edimposto->setMaximumWidth(60);
    cbdocorigem = new QComboBox;
    cbdocorigem->setObjectName(QStringLiteral("cbdocorigem"));
    cbdocorigem->setMinimumWidth(140);
    // Builds the "from à to" row that the emission, due and payment ranges share.
    auto range = [](QLineEdit* a, QLineEdit* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(QStringLiteral("à")));
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    g->addWidget(new QLabel(QStringLiteral("Tipo do Documento")), 0, 0);
    g->addWidget(cbtipoI, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Seguradora (F10)")), 0, 2);
    auto* ins = new QHBoxLayout;
    ins->addWidget(edclienteI);
    ins->addWidget(lbclienteI, 1);
    g->addLayout(ins, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Emissão")), 1, 0);
    g->addLayout(range(MeDataInicial, MeDataFinal), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Administradora")), 1, 2);
    g->addWidget(cbadministradora, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vencimento")), 2, 0);
    g->addLayout(range(medtinicial, medtfinal), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Documento/Proposta")), 2, 2);
    g->addWidget(eddoc, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Pagamento")), 3, 0);
    g->addLayout(range(meinicial, mefinal), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Apólice")), 3, 2);
    g->addWidget(edapolice, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Documento de Origem")), 4, 0);
    g->addWidget(cbdocorigem, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Imposto (%)")), 4, 2);
    g->addWidget(edimposto, 4, 3, Qt::AlignLeft);
    top->addLayout(g, 1);

    auto* checks = new QVBoxLayout;
    chquebrar = new QCheckBox(QStringLiteral("Quebrar/Seguradora"));
    chagrupar = new QCheckBox(QStringLiteral("Agrupar/Seguradora"));
    chexcel = new QCheckBox(QStringLiteral("Excel"));
    ch180 = new QCheckBox(QStringLiteral("Vencidas a 180 dias"));
    chquebrar->setObjectName(QStringLiteral("chquebrar"));
    chagrupar->setObjectName(QStringLiteral("chagrupar"));
    chexcel->setObjectName(QStringLiteral("chexcel"));
    ch180->setObjectName(QStringLiteral("ch180"));
    for (QCheckBox* c : {chquebrar, chagrupar, chexcel, ch180})
        checks->addWidget(c);
    btconsultar = button(QStringLiteral("btconsultar"), QStringLiteral("Con&sultar"));
    btrelatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("Re&latório"));
    checks->addWidget(btconsultar);
    checks->addWidget(btrelatorio);
    top->addLayout(checks);
    v->addLayout(top);

    lbvencidos = valueLabel(QStringLiteral("lbvencidos"));
    lbavencer = valueLabel(QStringLiteral("lbavencer"));
    lbaberto = valueLabel(QStringLiteral("lbaberto"));
    lbliquidados = valueLabel(QStringLiteral("lbliquidados"));
    lbtotal = valueLabel(QStringLiteral("lbtotal"));
    v->addLayout(totalsRow(lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal));

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model is parented to the grid and starts with no rows until a consult or FormShow resets
    // it.
    m_model = new ReceivablesModel(DBGrid1);
    DBGrid1->setModel(m_model);
    setUpConsultGrid(DBGrid1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popup = new QMenu(this);
    // The popup actions work either on m_consult.rows, on the current row, or on a fresh filter,
    // depending on the handler.
    m_popup->addAction(QStringLiteral("Excluir Titulos Consultados"), this,
                       &TFrmReceber::ExcluirTitulosClick);
    m_popup->addAction(QStringLiteral("Processar Parcelas Pagas"), this,
                       &TFrmReceber::ProcessarParcelasClick);
    m_popup->addAction(QStringLiteral("Apagar Registros Inexistentes"), this,
                       &TFrmReceber::ApagarInexistentesClick);
    m_popup->addAction(QStringLiteral("Vincular Contas aos Seguros"), this,
                       &TFrmReceber::VincularContasClick);
    m_popup->addAction(QStringLiteral("Vincular Conta ao Seguro"), this,
                       &TFrmReceber::VincularContaClick);
    m_popup->addAction(QStringLiteral("Vincular Conta ao Seguro por Proposta"), this,
                       &TFrmReceber::VincularPorPropostaClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    v->addWidget(DBGrid1, 1);

    auto* legend = new QHBoxLayout;
    const QList<QPair<QString, QColor>> entries{{QStringLiteral("Títulos Vencidos"), kOverdue},
                                                {QStringLiteral("Títulos Pagos"), kPaid},
                                                {QStringLiteral("Títulos à Vencer"), kOpen},
                                                {QStringLiteral("Boletos Gerados"), kBoleto}};
    // Each legend entry is a coloured square followed by its caption.
    for (const auto& [text, colour] : entries) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(14, 14);
        swatch->setStyleSheet(QStringLiteral("background:%1;").arg(colour.name()));
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(text));
        legend->addSpacing(16);
    }
    legend->addStretch();
    v->addLayout(legend);
}

void TFrmReceber::buildChartPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    mevenctoinicial = dateField(QStringLiteral("mevenctoinicial"));
    mevenctofinal = dateField(QStringLiteral("mevenctofinal"));
    edclienteII = field(QStringLiteral("edclienteII"), 9);
    makeNumeric(edclienteII);
    edclienteII->setMaximumWidth(90);
    lbclienteII = valueLabel(QStringLiteral("lbclienteII"));
    btgerar = button(QStringLiteral("btgerar"), QStringLiteral("G&erar"));
    h->addWidget(new QLabel(QStringLiteral("Vencimento")));
    h->addWidget(mevenctoinicial);
    h->addWidget(new QLabel(QStringLiteral("à")));
    h->addWidget(mevenctofinal);
    h->addSpacing(20);
    h->addWidget(new QLabel(QStringLiteral("Seguradora (F10)")));
    h->addWidget(edclienteII);
    h->addWidget(lbclienteII, 1);
    h->addWidget(btgerar);
    v->addLayout(h);
    m_chartView = new QChartView;
    m_chartView->setObjectName(QStringLiteral("DBChart1"));
    // The chart itself is only set by btgerarClick; until then the view is empty.
    m_chartView->setRenderHint(QPainter::Antialiasing);
    v->addWidget(m_chartView, 1);
}

bool TFrmReceber::eventFilter(QObject* watched, QEvent* event)
{
    // F10 is consumed whether or not a code is picked, so the key never reaches the line edit.
    if (watched == edplanoconta && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
        if (m_hooks.pickChartCode)
            if (auto code = m_hooks.pickChartCode()) {
                // A code set from code does not trigger the exit handler, so edplanocontaExit is
                // called by hand to refresh the chart name label.
                edplanoconta->setText(*code);
                edplanocontaExit();
            }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmReceber::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so hiding and re-showing the dialog keeps the loaded
    // document and consult.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmReceber::keyPressEvent(QKeyEvent* event)
{
    // Enter on the grid opens the current row as a double click does, instead of going to
    // QDialog's default Enter handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() == DBGrid1) {
        DBGrid1DblClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmReceber::FormShow()
{
    // Loads the start data (tax percent, accounts and administrators) once; on error the combos
    // stay empty.
    auto start = startReceivablesScreen(m_db);
    if (!start) {
        showError(start.error());
        return;
    }
    m_start = std::move(*start);
    // A tax percent of 0 or below is shown as "0".
    edimposto->setText(m_start.percImp > 0 ? QString::number(m_start.percImp) : QStringLiteral("0"));
    cbconta->clear();
    // Both combos get an empty first entry and then names only; codes are found again by name in
    // accountCode and readFilter.
    cbconta->addItem(QString());
    for (const auto& [conta, name] : m_start.accounts)
        cbconta->addItem(name);
    cbadministradora->clear();
    cbadministradora->addItem(QString());
    for (const auto& [code, name] : m_start.administrators)
        cbadministradora->addItem(name);
    // Clearing m_consult without resetting the model would leave the grid pointing at freed rows,
    // so the model is reset to no rows right after.
    m_consult = {};
    m_model->reset(nullptr, {});
    setBrowsing();
    m_tabs->setCurrentIndex(0);
}

void TFrmReceber::setBrowsing()
{
    // Mode 0: both groups are locked, the editing buttons are available, and Gravar and Confirmar
    // are disabled.
    m_mode = 0;
    enableDocument(false);
    enableSettlement(false);
    btnovo->setEnabled(true);
    btalterar->setEnabled(true);
    btgravar->setEnabled(false);
    btexcluir->setEnabled(true);
    btbaixar->setEnabled(true);
    btconfirmar->setEnabled(false);
    btrecibo->setEnabled(true);
    btsair->setText(QStringLiteral("&Sair"));
}

void TFrmReceber::enableDocument(bool on)
{
    P_dados->setEnabled(on);
}

void TFrmReceber::enableSettlement(bool on)
{
    P_Baixar->setEnabled(on);
}

void TFrmReceber::clearDocument()
{
    // m_cod 0 marks "no document", which the Alterar, Excluir, Baixar and Recibo handlers check.
    m_cod = 0;
    for (QLineEdit* f : {edcliente, EdDocumento, meemissao, mevencto, edvalor, edliquido, ednf})
        f->clear();
    for (QLabel* l : {lbcliente, lbparcela, lbvendedor, lbrepasse, lbadm, lbsegurado})
        l->clear();
}

void TFrmReceber::clearSettlement()
{
    // The combo is editable, so the typed text is cleared as well as the index.
    cbconta->setCurrentIndex(0);
    cbconta->setEditText(QString());
    for (QLineEdit* f : {eddocorigem, edvalorpago, mepagto, edplanoconta})
        f->clear();
    lbplanoconta->clear();
}

void TFrmReceber::showDocument(const ReceivableView& v)
{
    m_cod = v.cod;
    // A code of 0 or less shows as an empty field.
    edcliente->setText(v.cliente > 0 ? QString::number(v.cliente) : QString());
    lbcliente->setText(v.clienteNome);
    EdDocumento->setText(v.doc);
    eddocorigem->setText(v.docorigem);
    ednf->setText(v.nf);
    meemissao->setText(dmy(v.emissao));
    mevencto->setText(dmy(v.vencto));
    // Optional money values that are absent show as empty fields, not 0,00.
    edvalor->setText(v.valor ? moneyForDisplay(*v.valor) : QString());
    edliquido->setText(v.liquido ? moneyForDisplay(*v.liquido) : QString());
    cbconta->setEditText(v.contaNome);
    mepagto->setText(dmy(v.pgto));
    edvalorpago->setText(v.valorpago ? moneyForDisplay(*v.valorpago) : QString());
    edplanoconta->setText(v.planoconta);
    // The chart name is looked up only when the hook exists and a code is present.
    lbplanoconta->setText(m_hooks.chartName && !v.planoconta.isEmpty() ? m_hooks.chartName(v.planoconta)
                                                                        : QString());
    // The parcel label is shown only for parcel numbers 1 and up.
    lbparcela->setText(v.parc >= 1 ? QStringLiteral("Parcela Nº: %1").arg(v.parc) : QString());
    lbsegurado->setText(v.segurado);
    lbadm->setText(v.adm);
    lbvendedor->setText(v.vendedor);
    lbrepasse->setText(v.repasse);
}

void TFrmReceber::openDocument(qint64 cod)
{
    // The result carries an optional document: an error is shown as such, while a missing document
    // gives the "not found" message.
    auto view = loadReceivable(m_db, cod);
    if (!view) {
        showError(view.error());
        return;
    }
    if (!view->has_value()) {
        say(QStringLiteral("Documento não encontrado."));
        return;
    }
    // Settlement fields are cleared first so the combo index and chart label left by a previous
    // document do not stay on screen.
    clearSettlement();
    showDocument(**view);
    // Loading a document always ends any new, edit or settlement mode.
    setBrowsing();
    m_tabs->setCurrentIndex(0);
}

const Row* TFrmReceber::currentRow() const
{
    const QModelIndex index = DBGrid1->currentIndex();
    // The row is checked against m_consult.rows, so a stale grid index after a new consult returns
    // null; the pointer holds only until m_consult is replaced.
    if (!index.isValid() || index.row() >= m_consult.rows.size())
        return nullptr;
    return &m_consult.rows[index.row()];
}

void TFrmReceber::DBGrid1DblClick()
{
    // The document key comes from the row's "cod" field.
    if (const Row* r = currentRow())
        openDocument(r->value(QStringLiteral("cod")).toLongLong());
}

std::optional<qint64> TFrmReceber::insurerCode(QLineEdit* f) const
{
    return codeOf(f);
}

void TFrmReceber::edclienteExit(QLineEdit* f, QLabel* label)
{
    showPartyName(m_db, DocumentKind::receivable(), f, label,
                  QStringLiteral("Cliente não Cadastrado!"));
}

std::optional<QString> TFrmReceber::accountCode(const QString& name) const
{
    // The name is trimmed and compared case-insensitively; with duplicate names the first
    // account's code wins.
    for (const auto& [conta, description] : m_start.accounts)
        if (description.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return conta;
    return std::nullopt;
}

QString TFrmReceber::level()
{
    auto l = financeLevel(m_db, m_user);
    // A failed level lookup gives an empty level, which the "5" checks treat as not privileged.
    return l ? *l : QString();
}

std::optional<QString> TFrmReceber::askText(const QString& title, const QString& prompt,
                                            const QString& initial)
{
    // The hook, when set, takes over the prompt entirely; it is used instead of the dialog.
    if (m_hooks.askText)
        return m_hooks.askText(title, prompt, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt, while OK with no text gives an empty string, so callers can tell the
    // two apart.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

void TFrmReceber::btnovoClick()
{
    clearDocument();
    clearSettlement();
    // Mode 1: the document group opens empty, settlement stays locked, and Sair turns into
    // Cancelar.
    m_mode = 1;
    enableDocument(true);
    btnovo->setEnabled(false);
    btalterar->setEnabled(false);
    btexcluir->setEnabled(false);
    btbaixar->setEnabled(false);
    btrecibo->setEnabled(false);
    btgravar->setEnabled(true);
    btsair->setText(QStringLiteral("&Cancelar"));
    m_tabs->setCurrentIndex(0);
    edcliente->setFocus();
}

void TFrmReceber::btalterarClick()
{
    // With no document loaded the user is sent to the consult tab to pick one.
    if (m_cod == 0) {
        say(QStringLiteral("Selecione um Documento"));
        m_tabs->setCurrentIndex(1);
        return;
    }
    // Mode 2 keeps m_cod so btgravarClick updates that document.
    m_mode = 2;
    enableDocument(true);
    btnovo->setEnabled(false);
    btalterar->setEnabled(false);
    btexcluir->setEnabled(false);
    btbaixar->setEnabled(false);
    btrecibo->setEnabled(false);
    btgravar->setEnabled(true);
    btsair->setText(QStringLiteral("&Cancelar"));
    edcliente->setFocus();
}

void TFrmReceber::EdDocumentoExit()
{
    // The duplicate check runs only for new documents with a non-empty proposal, keyed by proposal
    // and insurer.
    if (m_mode != 1 || EdDocumento->text().trimmed().isEmpty())
        return;
    auto hit = receivableExists(m_db, EdDocumento->text().trimmed(), insurerCode(edcliente));
    if (!hit) {
        showError(hit.error());
        return;
    }
    if (*hit) {
        say(QStringLiteral("Documento já Lançado"));
        // A duplicate keeps the focus on the field but does not clear it.
        refocusLater(EdDocumento);
    }
}

void TFrmReceber::mevenctoExit()
{
    const QDate due = dateOf(mevencto);
    const QDate issued = dateOf(meemissao);
    // The warning is given only when both dates are valid and the due date is before the issue
    // date; equal dates pass.
    if (due.isValid() && issued.isValid() && due < issued) {
        say(QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"), MsgIcon::Warning);
        refocusLater(mevencto);
    }
}

void TFrmReceber::btgravarClick()
{
    const auto valor = moneyOf(edvalor);
    // A valid due date and a parsable value are both required before anything is written.
    if (!dateOf(mevencto).isValid() || !valor) {
        say(dueAndValueRequiredMessage());
        edcliente->setFocus();
        return;
    }
    ReceivableInput in;
    in.cliente = insurerCode(edcliente);
    in.doc = EdDocumento->text().trimmed();
    in.emissao = dateOf(meemissao);
    in.vencto = dateOf(mevencto);
    in.valor = *valor;
    in.liquido = moneyOf(edliquido);
    in.nf = ednf->text().trimmed();
    in.empresa = m_hooks.company;
    if (m_mode == 1) {
        // In new mode the parcel number is asked with "1" as default; cancelling, leaving it empty
        // or typing a non-number ("x") leaves in.parc unset, while "2" sets 2.
        if (auto parc = askText(QStringLiteral("Digite N. da Parcela"), QStringLiteral("N. da Parcela"),
                                QStringLiteral("1"));
            parc && !parc->trimmed().isEmpty()) {
            bool ok = false;
            const int n = parc->trimmed().toInt(&ok);
            if (ok)
                in.parc = n;
        }
        auto cod = insertReceivable(m_db, in, m_user);
        if (!cod) {
            // A failed insert drops the typed data and goes back to browsing.
            messages().show(QStringLiteral("Erro ao Inserir Registro!"), kCaption, MsgIcon::Error,
                            MsgButtons::Ok);
            clearDocument();
            setBrowsing();
            return;
        }
        // On success the new key is loaded, which also puts the screen back into browsing.
        openDocument(*cod);
    } else if (m_mode == 2) {
        if (auto st = updateReceivable(m_db, m_cod, in, m_user); !st) {
            messages().show(QStringLiteral("Erro ao Atualizar Registro!"), kCaption, MsgIcon::Error,
                            MsgButtons::Ok);
            // A failed update reloads the stored document, so the unsaved edits are discarded.
            openDocument(m_cod);
            return;
        }
        openDocument(m_cod);
    }
    setBrowsing();
    btnovo->setFocus();
}

void TFrmReceber::btexcluirClick()
{
    if (m_cod == 0) {
        say(QStringLiteral("Selecione um Documento"));
        m_tabs->setCurrentIndex(1);
        return;
    }
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Only cancelling the prompt stops the deletion; an empty reason is passed on.
    const auto reason = askText(QStringLiteral("Digite Motivo da Exclusão"),
                                QStringLiteral("Exclusão do Título"), QString());
    if (!reason)
        return;
    if (auto st = deleteReceivable(m_db, m_cod, *reason, m_user); !st) {
        showError(st.error());
        return;
    }
    clearDocument();
    clearSettlement();
    // m_consult.today is valid only after a consult has run, so the grid is refreshed only when it
    // shows something.
    if (m_consult.today.isValid())
        btconsultarClick();
}

void TFrmReceber::btbaixarClick()
{
    // Without a loaded document, a valid due date and a net value, the button does nothing.
    if (m_cod == 0 || !dateOf(mevencto).isValid() || edliquido->text().trimmed().isEmpty())
        return;
    if (!dateOf(mepagto).isValid()) {
        // An unpaid document enters mode 3, pre-filled with today's date and the net value as paid
        // amount.
        m_mode = 3;
        mepagto->setText(dmy(screenToday()));
        edvalorpago->setText(edliquido->text());
        enableSettlement(true);
        btconfirmar->setEnabled(true);
        btbaixar->setEnabled(false);
        btnovo->setEnabled(false);
        btalterar->setEnabled(false);
        btexcluir->setEnabled(false);
        btsair->setText(QStringLiteral("&Cancelar"));
        cbconta->setFocus();
        return;
    }
    const QString lvl = level();
    // An already settled document can only have its settlement cancelled at level "5"; other
    // levels get the refusal message.
    if (lvl != QLatin1String("5")) {
        say(cancelRefusedMessage(), MsgIcon::Information, QStringLiteral("Título Já Baixado"));
        return;
    }
    if (messages().show(QStringLiteral("Deseja cancelar baixa?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const auto reason = askText(QStringLiteral("Digite Motivo do Cancelamento"),
                                QStringLiteral("Cancelamento da Baixa"), QString());
    if (!reason)
        return;
    // The level is passed on to the cancellation, together with the reason.
    auto done = cancelSettlement(m_db, DocumentKind::receivable(), m_cod, *reason, lvl, m_user);
    if (!done) {
        say(done.error().message, MsgIcon::Error);
        return;
    }
    openDocument(m_cod);
    if (m_consult.today.isValid())
        btconsultarClick();
}

void TFrmReceber::cbcontaExit()
{
    const QString name = cbconta->currentText().trimmed();
    // Any non-empty name that matches no account is rejected and cleared; an empty name is allowed
    // here but fails later at confirmation.
    if (name.isEmpty() || accountCode(name))
        return;
    say(QStringLiteral("Conta não Cadastrada"));
    cbconta->setEditText(QString());
}

void TFrmReceber::mepagtoExit()
{
    // The date check runs only while settling and with a valid date.
    if (m_mode != 3 || !dateOf(mepagto).isValid())
        return;
    const QString lvl = level();
    // settlementDateRefusal decides from level, chosen date and today; a refusal message keeps the
    // focus on the date.
    if (auto refusal = settlementDateRefusal(lvl, dateOf(mepagto), screenToday())) {
        say(*refusal, MsgIcon::Warning);
        refocusLater(mepagto);
        return;
    }
    // At level "5" an accepted date also resets the paid amount to the net value.
    if (lvl == QLatin1String("5"))
        edvalorpago->setText(edliquido->text());
}

void TFrmReceber::edplanocontaExit()
{
    lbplanoconta->setText(m_hooks.chartName && !edplanoconta->text().trimmed().isEmpty()
                              ? m_hooks.chartName(edplanoconta->text().trimmed())
                              : QString());
}

void TFrmReceber::btconfirmarClick()
{
    if (m_mode != 3)
        return;
    const auto conta = accountCode(cbconta->currentText());
    const auto paid = moneyOf(edvalorpago);
    // The account, chart code, payment date and paid value are all required; a missing one clears
    // the settlement fields and re-enables Baixar so the pre-fill can be done again.
    if (!conta || edplanoconta->text().trimmed().isEmpty() || !dateOf(mepagto).isValid() || !paid) {
        say(settlementFieldsMessage(), MsgIcon::Error);
        clearSettlement();
        btbaixar->setEnabled(true);
        return;
    }
    if (messages().show(QStringLiteral("Confirma Baixa?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes) {
        // Declining reloads the document, which drops mode 3 and the typed settlement.
        clearSettlement();
        openDocument(m_cod);
        return;
    }
    SettlementRequest r;
    r.cod = m_cod;
    r.conta = *conta;
    r.planoconta = edplanoconta->text().trimmed();
    r.pgto = dateOf(mepagto);
    r.valorpago = *paid;
    r.docorigem = eddocorigem->text().trimmed();
    r.financeLevel = level();
    r.today = screenToday();
    const auto net = moneyOf(edliquido).value_or(0);
    // Compares in whole cents to avoid floating-point noise: net 100,00 and paid 60,00 give 10000
    // > 6000, so the user is asked whether to write the remaining 40,00; paid 100,00 asks nothing.
    if (qRound64(net * 100) > qRound64(*paid * 100))
        r.writeRemainder = messages().show(QStringLiteral("Confirma Lançamento?"),
                                           QStringLiteral("Pagamento por Conta"), MsgIcon::Question,
                                           MsgButtons::YesNo) == MsgAnswer::Yes;
    auto out = settleDocument(m_db, DocumentKind::receivable(), r, m_user);
    if (!out) {
        say(out.error().message, MsgIcon::Error);
        openDocument(m_cod);
        return;
    }
    // The settled document is reloaded first so the fields show its stored state before any
    // remainder number is put in.
    openDocument(m_cod);
    if (out->remainderDoc)
        EdDocumento->setText(*out->remainderDoc);
    if (m_consult.today.isValid()) {
        btconsultarClick();
        // After refreshing the grid, the row of the settled document is selected again by its
        // "cod".
        for (int i = 0; i < m_consult.rows.size(); ++i)
            if (m_consult.rows[i].value(QStringLiteral("cod")).toLongLong() == r.cod) {
                DBGrid1->selectRow(i);
                break;
            }
    }
}

void TFrmReceber::btreciboClick()
{
    if (m_cod == 0) {
        say(QStringLiteral("Selecione um Documento"));
        return;
    }
    // The receipt uses the net value, or 0 when the net field does not parse, together with the
    // insurer name and a text built from the proposal.
    const double value = moneyOf(edliquido).value_or(0);
    const QString text = QStringLiteral("Quitação do documento ") + EdDocumento->text();
    // With the openReceipt hook set, the built-in receipt dialog is not opened.
    if (m_hooks.openReceipt) {
        m_hooks.openReceipt(value, lbcliente->text(), text);
        return;
    }
    TFrmRecibo receipt(m_db, m_user, this);
    receipt.fill(value, lbcliente->text(), text);
    receipt.exec();
}

void TFrmReceber::btsairClick()
{
    if (m_mode != 0) {
        const qint64 cod = m_cod;
        // Cancelling a new document, or any mode without a loaded document, clears the fields;
        // editing and settling reload the stored document, dropping the changes.
        if (m_mode == 1 || cod == 0) {
            clearDocument();
            clearSettlement();
            setBrowsing();
        } else {
            openDocument(cod);
        }
        return;
    }
    // In browsing mode the button closes the dialog.
    reject();
}

std::optional<ReceivableFilter> TFrmReceber::readFilter()
{
    ReceivableFilter f;
    // The first checked option wins in the order overdue, due, open; with none of them checked the
    // filter is All.
    f.option = rb1->isChecked()   ? ReceivableOption::Overdue
               : rb2->isChecked() ? ReceivableOption::Due
               : rb5->isChecked() ? ReceivableOption::Open
                                  : ReceivableOption::All;
    // The 180-day limit applies only together with the "all" option.
    f.overdue180 = rbgeral->isChecked() && ch180->isChecked();
    f.doc = eddoc->text();
    f.policy = edapolice->text();
    f.tipo = cbtipoI->currentText();
    // A range counts once its end date is filled.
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
    f.insurer = insurerCode(edclienteI);
    const QString adm = cbadministradora->currentText().trimmed();
    // There is no break, so with duplicate names the last matching administrator code is used; an
    // empty combo text sets none.
    for (const auto& [code, name] : m_start.administrators)
        if (!adm.isEmpty() && name.compare(adm, Qt::CaseInsensitive) == 0)
            f.administrator = code;
    f.breakByInsurer = chquebrar->isChecked();
    return f;
}

void TFrmReceber::btconsultarClick()
{
    // Totals are cleared first, so a failed consult leaves them blank rather than stale.
    for (QLabel* l : {lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal})
        l->clear();
    auto f = readFilter();
    if (!f)
        return;
    auto out = consultReceivables(m_db, *f);
    if (!out) {
        showError(out.error());
        return;
    }
    m_lastFilter = *f;
    // The date the consult ran on is kept with the filter.
    m_lastFilter.today = out->today;
    m_consult = std::move(*out);
    // The model is reset after the move so it points at the rows now owned by m_consult.
    m_model->reset(&m_consult.rows, m_consult.today);
    showTotals(m_consult.totals, lbvencidos, lbavencer, lbaberto, lbliquidados, lbtotal);
}

std::optional<ReceivablesReportRequest> TFrmReceber::readReportRequest()
{
    auto f = readFilter();
    if (!f)
        return std::nullopt;
    ReceivablesReportRequest r;
    r.filter = *f;
    r.grouped = chagrupar->isChecked();
    r.administratorName = cbadministradora->currentText().trimmed();
    // A tax rate is set only when the field parses to more than 0, for example "5" gives 5 and "0"
    // gives none.
    if (!edimposto->text().trimmed().isEmpty()) {
        auto rate = moneyFromText(edimposto->text());
        if (rate && *rate > 0)
            r.taxPercent = *rate;
    }
    return r;
}

void TFrmReceber::btrelatorioClick()
{
    auto request = readReportRequest();
    if (!request)
        return;
    if (chexcel->isChecked()) {
        ReceivableFilter f = request->filter;
        // The spreadsheet runs its own consult with proposal data added, separate from the grid's
        // rows.
        f.withProposal = true;
        auto rows = consultReceivables(m_db, f);
        if (!rows) {
            showError(rows.error());
            return;
        }
        const QString path = m_hooks.workbookPath
                                 ? m_hooks.workbookPath()
                                 : QDir::temp().filePath(QStringLiteral("contas_a_receber.xlsx"));
        if (auto st = exportReceivables(path, receivablesTitle(*request), rows->rows); !st) {
            showError(st.error());
            return;
        }
        // The openWorkbook hook replaces opening the file with the desktop handler.
        if (m_hooks.openWorkbook)
            m_hooks.openWorkbook(path);
        else if (auto st = openWithDesktop(path); !st)
            showError(st.error());
        return;
    }
    auto report = buildReceivablesReport(m_db, *request);
    if (!report) {
        showError(report.error());
        return;
    }
    // The showReport hook replaces the built-in preview.
    if (m_hooks.showReport)
        m_hooks.showReport(*report);
    else
        report->preview(this);
}

void TFrmReceber::mefinalExit()
{
    const QDate from = dateOf(meinicial);
    const QDate to = dateOf(mefinal);
    // The origin list is rebuilt only for a complete range with the end not before the start.
    if (!from.isValid() || !to.isValid() || to < from)
        return;
    auto f = readFilter();
    // The current filter is used only for its insurer and administrator.
    auto origins = paidOrigins(m_db, from, to, f ? f->insurer : std::nullopt,
                               f ? f->administrator : std::nullopt);
    if (!origins) {
        showError(origins.error());
        return;
    }
    cbdocorigem->clear();
    // An empty first item lets the user leave the origin unchosen.
    cbdocorigem->addItem(QString());
    cbdocorigem->addItems(*origins);
}

void TFrmReceber::edimpostoExit()
{
    const QString text = edimposto->text().trimmed();
    // An empty field is saved as rate 0; text that does not parse keeps the focus and saves
    // nothing.
    auto rate = moneyFromText(text.isEmpty() ? QStringLiteral("0") : text);
    if (!rate) {
        say(rate.error().message, MsgIcon::Error);
        refocusLater(edimposto);
        return;
    }
    // Every accepted exit writes the rate to the database, including an unchanged one.
    if (auto st = savePercImp(m_db, *rate); !st)
        showError(st.error());
}

void TFrmReceber::btgerarClick()
{
    const QDate from = dateOf(mevenctoinicial);
    const QDate to = dateOf(mevenctofinal);
    if (!from.isValid() || !to.isValid()) {
        say(QStringLiteral("Informe o Período de Vencimento!"));
        mevenctoinicial->setFocus();
        return;
    }
    // The insurer from edclienteII is optional; without it the totals cover all insurers.
    auto totals = periodTotals(m_db, from, to, insurerCode(edclienteII));
    if (!totals) {
        showError(totals.error());
        return;
    }
    QChart* old = m_chartView->chart();
    // QChartView::setChart releases the old chart without deleting it, so it is deleted here; on
    // the first run old is null and delete does nothing.
    m_chartView->setChart(receivablesChart(*totals, from, to));
    delete old;
}

void TFrmReceber::ExcluirTitulosClick()
{
    // Runs on every row of the current consult, not only the selected one.
    if (m_consult.rows.isEmpty())
        return;
    if (messages().show(QStringLiteral("Deseja excluir os registros?"), kCaption,
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    auto done = deleteConsulted(m_db, m_consult.rows, m_user);
    if (!done) {
        showError(done.error());
        return;
    }
    btconsultarClick();
}

void TFrmReceber::countDone(const Result<int>& done, const QString& what)
{
    if (!done) {
        showError(done.error());
        return;
    }
    // Reports the count with its caption, for example "Registros excluídos: 3", then refreshes the
    // grid.
    say(QStringLiteral("%1: %2").arg(what).arg(*done));
    btconsultarClick();
}

void TFrmReceber::ProcessarParcelasClick()
{
    auto f = readFilter();
    if (!f)
        return;
    // Works on the current filter fields rather than on the rows shown in the grid.
    countDone(processPaidInstallments(m_db, *f), QStringLiteral("Parcelas removidas"));
}

void TFrmReceber::ApagarInexistentesClick()
{
    if (m_consult.rows.isEmpty())
        return;
    // Works on the rows of the last consult, and does nothing when there are none.
    countDone(deleteWithoutProposal(m_db, m_consult.rows), QStringLiteral("Registros excluídos"));
}

void TFrmReceber::VincularContasClick()
{
    auto f = readFilter();
    if (!f)
        return;
    countDone(linkAllToProposals(m_db, *f), QStringLiteral("Documentos vinculados"));
}

void TFrmReceber::VincularContaClick()
{
    const Row* r = currentRow();
    if (!r)
        return;
    // Links the current row's insurer and proposal, using whatever is typed in the consult's
    // Apólice field.
    countDone(linkRowToProposal(m_db, r->value(QStringLiteral("cliente")).toLongLong(),
                                  r->value(QStringLiteral("doc")).toString(), edapolice->text()), QStringLiteral("Documentos vinculados"));
}

void TFrmReceber::VincularPorPropostaClick()
{
    const Row* r = currentRow();
    if (!r)
        return;
    const qint64 cliente = r->value(QStringLiteral("cliente")).toLongLong();
    const QString doc = r->value(QStringLiteral("doc")).toString();
    const auto code = askText(QStringLiteral("Digite o Código da Produção"),
                              QStringLiteral("Vincular Conta ao Seguro por Proposta"), QString());
    // Cancelling or leaving the code empty stops silently; text like "abc" or a value of 0 or
    // below is rejected with a message.
    if (!code || code->trimmed().isEmpty())
        return;
    bool ok = false;
    const qint64 producao = code->trimmed().toLongLong(&ok);
    if (!ok || producao <= 0) {
        say(QStringLiteral("Código da Produção inválido!"), MsgIcon::Error);
        return;
    }
    auto done = linkRowToProduction(m_db, cliente, doc, producao);
    if (!done) {
        say(done.error().message, MsgIcon::Error);
        return;
    }
    // After linking, the grid is refreshed with the current filter.
    btconsultarClick();
}
