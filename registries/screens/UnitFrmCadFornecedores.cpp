/*
 * Drives the producers/sellers registry screen. A search fills `m_rows`, and from the grid a row
 * is either opened into the data tabs or, when a picker mode asks for it, its key is returned
 * through pick(). displayRow sets `m_key` and `m_name`, which every later command and the three
 * employee record tabs (loans, absences, overtime) use. Novo and Alterar switch both data tabs to
 * editing. Gravar gathers ProducerData, refuses bad dates, amounts or an unknown Repasse, saves,
 * then repeats the last search and returns to browsing. The user's `cadastro` level sets which
 * commands are enabled and the `rh` level decides whether pay is shown; both are read once, before
 * the button rule first runs.
 */
#include "registries/screens/UnitFrmCadFornecedores.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/Login.h"
#include "core/Parameters.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "registries/BrokerImport.h"
#include "registries/EmployeeRecords.h"
#include "registries/Producers.h"
#include "registries/screens/EmployeeReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// These hooks live at file scope and are set through the static setters, so every open screen
// shares them. While empty, Conectar does nothing and Relatório prints its own listing.
std::function<Status()> g_reconnect;
std::function<void(QWidget*, const QString&)> g_listing;

const QString kAtencao = QStringLiteral("Atenção");
const QString kVelmor = QStringLiteral("Velmor");
const QString kFisica = QStringLiteral("FÍSICA");
const QString kJuridica = QStringLiteral("JURÍDICA");

// Search options in the order of their buttons.
enum Option { OptCodigo, OptNome, OptFantasia, OptCnpj, OptGeral, OptCpf };

// The Option values follow the button order, which puts Geral before CPF, unlike ProducerSearch.
// Any value not listed, including OptGeral and -1, maps to Geral.
ProducerSearch searchOf(int option)
{
    switch (option) {
    case OptCodigo: return ProducerSearch::Codigo;
    case OptNome: return ProducerSearch::Nome;
    case OptFantasia: return ProducerSearch::Fantasia;
    case OptCnpj: return ProducerSearch::Cnpj;
    case OptCpf: return ProducerSearch::Cpf;
    default: return ProducerSearch::Geral;
    }
}

// Hidden pay fields show one "*" per typed character.
class StarStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password-character hint is changed, so the masked pay fields show "*" under any
        // platform style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QComboBox* combo(const char* name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    // The first item is always empty. Index 0 therefore means "none chosen", which clearFields
    // relies on and which displayRow uses for unknown codes.
    c->addItem(QString());
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QTableView* grid(const char* name, QStandardItemModel* model)
{
    auto* g = new QTableView;
    g->setObjectName(QString::fromLatin1(name));
    // The grids are read-only with one whole row selected, because the handlers act on
    // currentIndex().row().
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->setModel(model);
    return g;
}

QPushButton* button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QString dateText(const QVariant& v)
{
    const auto d = readDate(v);
    // Any value readDate cannot turn into a date shows as an empty field.
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<QDate> typedDate(const QLineEdit* e)
{
    // The mask's empty text means "no date". A text that does not form a real date, such as a 31
    // in February, also gives nothing, so callers check isEmptyDateText first to tell the two
    // apart.
    if (isEmptyDateText(e->text()))
        return std::nullopt;
    const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString money(const QVariant& v)
{
    // A NULL amount shows as empty rather than as zero.
    return v.isNull() ? QString() : moneyForDisplay(v.toDouble());
}

void setRows(QStandardItemModel* model, const QStringList& headings, const Rows& rows,
             const std::function<QStringList(const Row&)>& cells, int firstNumeric = -1)
{
    // clear() also drops the header labels, so the headings are set again on every fill.
    model->clear();
    model->setHorizontalHeaderLabels(headings);
    for (const Row& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& c : cells(r)) {
            // `items.size()` is the index of the cell being added. With firstNumeric 1, as for
            // loans, Data stays left and Crédito, Débito and Saldo go right. A value of -1
            // right-aligns nothing.
            auto* item = new QStandardItem(c);
            // Amounts and quantities read right-aligned, as in the entry fields.
            if (firstNumeric >= 0 && items.size() >= firstNumeric)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        model->appendRow(items);
    }
}

// The row index of the grid's current row, or -1.
int currentRow(QTableView* g)
{
    const QModelIndex i = g->currentIndex();
    return i.isValid() ? i.row() : -1;
}

} // namespace

TFrmCadFornecedores::TFrmCadFornecedores(Db& db, QString currentUser, QWidget* parent,
                                         FornecedorPicker picker)
    : QDialog(parent), m_db(db), m_user(std::move(currentUser)), m_picker(picker)
{
    setWindowTitle(QStringLiteral("Cadastro de Produtores/Vendedores"));
    // The guard is parented to the dialog. setEditing and applyButtonRule switch its editing flag,
    // and btcancelarClick asks it before discarding.
    new DiscardGuard(this);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_tabs);
    layout->addWidget(keyHintLine({QStringLiteral("Consulta: F12 importar os corretores")}));
    // The tab builders create every widget, including the drop-downs and pay fields the steps
    // below touch, so they must run first.
    m_tabs->addTab(m_searchTab = buildSearchTab(), QStringLiteral("Consulta"));
    m_tabs->addTab(m_generalTab = buildGeneralTab(), QStringLiteral("Dados Gerais"));
    m_tabs->addTab(m_employeeTab = buildEmployeeTab(), QStringLiteral("Dados Funcionário"));
    m_tabs->addTab(buildLoanTab(), QStringLiteral("Empréstimo"));
    m_tabs->addTab(buildAbsenceTab(), QStringLiteral("Faltas"));
    m_tabs->addTab(buildOvertimeTab(), QStringLiteral("Horas Extras"));
    m_tabs->addTab(buildBranchTab(), QStringLiteral("Funcionário/Filial"));
    FieldConventions::install(this);
    resize(900, 620);

    // The choices of the two drop-downs, the levels, the button rule.
    if (auto names = repasseNames(m_db))
        cbfilial->addItems(*names);
    else
        reportError(names.error());
    // A failure to load either list is reported, and that drop-down then holds only its empty
    // first item.
    if (auto branches = branchNames(m_db))
        cbfilial2->addItems(*branches);
    else
        reportError(branches.error());
    // readLevels must come before the rh5 test and applyButtonRule. Without a user row both levels
    // stay empty, giving the read-only rule and hidden pay.
    readLevels();
    const bool rh5 = m_rh == QLatin1String("5");
    // The loan list is shown only at R.H. level 5.
    DBGrid2->setVisible(rh5);
    // m_options was filled in Option order, so the index picks the matching button. The default
    // search is by name at level 5 and by trade name otherwise.
    m_options[rh5 ? OptNome : OptFantasia]->setChecked(true);
    // Below level 5 the pay fields only echo stars. displayRow also leaves them empty, so a stored
    // salary is never shown there.
    if (!rh5) {
        for (QLineEdit* e : {edsalario, edpremio}) {
            auto* style = new StarStyle;
            style->setParent(e);
            e->setStyle(style);
            e->setEchoMode(QLineEdit::Password);
        }
    }
    // The screen opens browsing with empty fields and no current row.
    clearFields();
    applyButtonRule();
    m_tabs->setCurrentWidget(m_searchTab);
}

TFrmCadFornecedores::~TFrmCadFornecedores() = default;

std::optional<qint64> TFrmCadFornecedores::pick(Db& db, const QString& user,
                                                FornecedorPicker picker, QWidget* parent)
{
    // The dialog is modal, and chosenKey() holds a key only when choose() closed it. The title set
    // here also makes reportTitle() answer "Relatório de Fornecedores".
    TFrmCadFornecedores screen(db, user, parent, picker);
    screen.setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));
    screen.exec();
    return screen.chosenKey();
}

void TFrmCadFornecedores::setReconnect(std::function<Status()> reconnect)
{
    g_reconnect = std::move(reconnect);
}

void TFrmCadFornecedores::setListingOpener(std::function<void(QWidget*, const QString&)> open)
{
    g_listing = std::move(open);
}

QString TFrmCadFornecedores::reportTitle() const
{
    // The report title follows the window title, so only the producers title gets the producers
    // report name.
    return windowTitle() == QLatin1String("Cadastro de Produtores/Vendedores")
               ? QStringLiteral("Relatório de Produtores/Vendedores")
               : QStringLiteral("Relatório de Fornecedores");
}

QLineEdit* TFrmCadFornecedores::edit(const char* name, int maxLength, bool upper)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 leaves the field unlimited; the masked fields use this.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (upper)
        keepTypedCase(e);
    return e;
}

QWidget* TFrmCadFornecedores::buildSearchTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    m_search = edit("edpesquisa");
    connect(m_search, &QLineEdit::editingFinished, this, &TFrmCadFornecedores::edpesquisaExit);
    top->addWidget(m_search, 1);
    auto* group = new QGroupBox(QStringLiteral("Opção"));
    auto* g = new QHBoxLayout(group);
    // The button order must match the Option enum, because edpesquisaExit takes the checked
    // button's index as the option.
    const struct { const char* name; const char* text; } options[] = {
        {"rbcodigo", "Código"}, {"rbnome", "Nome"}, {"rbFantasia", "Fantasia"},
        {"rbcnpj", "CNPJ"},     {"rbgeral", "Geral"}, {"rbCPF", "CPF"}};
    for (const auto& o : options) {
        auto* rb = new QRadioButton(QString::fromUtf8(o.text));
        rb->setObjectName(QString::fromLatin1(o.name));
        g->addWidget(rb);
        m_options << rb;
        // Geral runs its search at once. The other options only clear the grid and wait for text.
        if (QLatin1String(o.name) == QLatin1String("rbgeral"))
            connect(rb, &QRadioButton::clicked, this, &TFrmCadFornecedores::rbgeralClick);
        else
            connect(rb, &QRadioButton::clicked, this, &TFrmCadFornecedores::searchOptionClick);
    }
    top->addWidget(group);
    auto* sair = button("btsair", QStringLiteral("Sair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(sair);
    v->addLayout(top);
    m_model = new QStandardItemModel(this);
    m_grid = grid("DBGrid1", m_model);
    // The filter turns Return/Enter into DBGrid1Enter and F12 into the broker import.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &TFrmCadFornecedores::DBGrid1DblClick);
    v->addWidget(m_grid);
    // The grid starts with headings and no rows, because m_rows is still empty.
    fillGrid();
    return tab;
}

QWidget* TFrmCadFornecedores::buildGeneralTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    m_generalPanel = new QWidget;
    m_generalPanel->setObjectName(QStringLiteral("pndados"));
    auto* grid = new QGridLayout(m_generalPanel);
    int row = 0, col = 0;
    // Each entry takes two grid columns per span unit: one for the label and the rest for the
    // field, in a row of 6. An entry that does not fit opens a new row. For example, Nome (span 2)
    // at column 0 uses label 0 and field 1–3, then Fantasia uses label 4 and field 5, which fills
    // the row.
    auto add = [&](const QString& label, QWidget* w, int span = 1) {
        if (col + span > 6) {
            ++row;
            col = 0;
        }
        auto* l = new QLabel(label);
        l->setBuddy(w);
        grid->addWidget(l, row, col);
        grid->addWidget(w, row, col + 1, 1, span * 2 - 1);
        col += span * 2;
        if (col >= 6) {
            ++row;
            col = 0;
        }
    };
    cbtipo = combo("cbtipo", {kFisica, kJuridica});
    mecgc = edit("mecgc", 0, false);
    mecgc->setInputMask(QString::fromLatin1(masks::kCnpj));
    edie = edit("edie", 15);
    edim = edit("edim", 15);
    mecpf = edit("mecpf", 0, false);
    mecpf->setInputMask(QString::fromLatin1(masks::kCpf));
    edrg = edit("edrg", 30);
    meorgao = edit("meorgao", 0, false);
    meorgao->setInputMask(QString::fromLatin1(masks::kIssuingBody));
    EdCodigo = edit("EdCodigo");
    EdCodigo->setReadOnly(true);
    EdCodigo->setFocusPolicy(Qt::NoFocus);
    ednome = edit("ednome", 70);
    edfantasia = edit("edfantasia", 50);
    EdContato = edit("EdContato", 30);
    EdEndereco = edit("EdEndereco", 70);
    EdBairro = edit("EdBairro", 30);
    EdCidade = edit("EdCidade", 30);
    connect(EdCidade, &QLineEdit::editingFinished, this,
            [this] { EdCidade->setText(withoutAccents(EdCidade->text())); });
    cbestado = combo("cbestado", {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")});
    mecep = edit("mecep", 0, false);
    mecep->setInputMask(QString::fromLatin1(masks::kCep));
    mefone1 = edit("mefone1", 0, false);
    mefone2 = edit("mefone2", 0, false);
    mefone3 = edit("mefone3", 0, false);
    for (QLineEdit* f : {mefone1, mefone2, mefone3})
        f->setInputMask(QString::fromLatin1(masks::kPhone));
    Edemail = edit("Edemail", 40, false);
    keepTypedCase(Edemail, false);
    edhome = edit("edhome", 40, false);
    keepTypedCase(edhome, false);
    edapelido = edit("edapelido", 30);
    EdFuncao = edit("EdFuncao", 30);
    cbsituacao = combo("cbsituacao", {QStringLiteral("AUTÔNOMO(A)"), QStringLiteral("ESTAGIÁRIO(A)"),
                                      QStringLiteral("FUNCIONÁRIO(A)"),
                                      QStringLiteral("CONTRATADO(A)")});
    edbanco = edit("edbanco", 30);
    edagencia = edit("edagencia", 7);
    edcc = edit("edcc", 9);
    chtipocc = new QCheckBox(QStringLiteral("Conta Corrente"));
    chtipocc->setObjectName(QStringLiteral("chtipocc"));
    medtnasc = edit("medtnasc", 0, false);
    medtnasc->setInputMask(QString::fromLatin1(masks::kDate));
    new DateField(medtnasc, false);
    cbsexo = combo("cbsexo", {QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    chpagarvital = new QCheckBox(QStringLiteral("Pagar Vitalicio"));
    chpagarvital->setObjectName(QStringLiteral("chpagarvital"));
    chDebencargos = new QCheckBox(QStringLiteral("Debitar Encargos"));
    chDebencargos->setObjectName(QStringLiteral("chDebencargos"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    Memo1->setTabChangesFocus(true);

    add(QStringLiteral("Tipo"), cbtipo);
    add(QStringLiteral("Código"), EdCodigo);
    // Setting col to 6 makes the next entry wrap, so the documents start on a row of their own
    // after Tipo and Código.
    col = 6;
    add(QStringLiteral("CNPJ(MF)"), mecgc);
    add(QStringLiteral("I.Estadual"), edie);
    add(QStringLiteral("I.Municipal"), edim);
    add(QStringLiteral("CPF(MF)"), mecpf);
    add(QStringLiteral("R.G."), edrg);
    add(QStringLiteral("Órgão Emissor"), meorgao);
    add(QStringLiteral("Nome"), ednome, 2);
    add(QStringLiteral("Fantasia"), edfantasia);
    add(QStringLiteral("Contato"), EdContato);
    add(QStringLiteral("Endereço"), EdEndereco, 2);
    add(QStringLiteral("Bairro"), EdBairro);
    add(QStringLiteral("Cidade"), EdCidade);
    add(QStringLiteral("UF"), cbestado);
    add(QStringLiteral("CEP"), mecep);
    auto* phones = new QWidget;
    auto* ph = new QHBoxLayout(phones);
    ph->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit* f : {mefone1, mefone2, mefone3})
        ph->addWidget(f);
    add(QStringLiteral("Telefones"), phones, 2);
    add(QStringLiteral("E-mail"), Edemail);
    add(QStringLiteral("Chave PIX"), edhome);
    add(QStringLiteral("Apelido"), edapelido);
    add(QStringLiteral("Função"), EdFuncao);
    add(QStringLiteral("Nível"), cbsituacao);
    add(QStringLiteral("Nascimento"), medtnasc);
    add(QStringLiteral("Sexo"), cbsexo);
    col = 6;

    auto* bank = new QGroupBox(QStringLiteral("Dados Bancários"));
    bank->setObjectName(QStringLiteral("gbbanco"));
    auto* b = new QHBoxLayout(bank);
    b->addWidget(new QLabel(QStringLiteral("Banco")));
    b->addWidget(edbanco, 2);
    b->addWidget(new QLabel(QStringLiteral("Agência")));
    b->addWidget(edagencia, 1);
    b->addWidget(new QLabel(QStringLiteral("Nº Conta")));
    b->addWidget(edcc, 1);
    b->addWidget(chtipocc);
    bank->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The bank group and the flag row each span all 6 columns on new rows below the fields.
    grid->addWidget(bank, ++row, 0, 1, 6);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chpagarvital);
    flags->addWidget(chDebencargos);
    flags->addStretch();
    grid->addLayout(flags, ++row, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Observação")), ++row, 0);
    grid->addWidget(Memo1, row, 1, 1, 5);
    v->addWidget(m_generalPanel);

    auto* bar = new QHBoxLayout;
    auto* btanterior = button("btanterior", QStringLiteral("<"));
    btanterior->setToolTip(QStringLiteral("Registro Anterior"));
    auto* btproximo = button("btproximo", QStringLiteral(">"));
    btproximo->setToolTip(QStringLiteral("Próximo Registro"));
    connect(btanterior, &QPushButton::clicked, this, &TFrmCadFornecedores::btanteriorClick);
    connect(btproximo, &QPushButton::clicked, this, &TFrmCadFornecedores::btproximoClick);
    // Navigation buttons are collected so the browse and editing rules can switch them all
    // together.
    m_navigation << btanterior << btproximo;
    btnovo = button("btnovo", QStringLiteral("Novo"));
    btgravar = button("btgravar", QStringLiteral("Gravar"));
    btalterar = button("btalterar", QStringLiteral("Alterar"));
    btexcluir = button("btexcluir", QStringLiteral("Excluir"));
    btrelatorio = button("btrelatorio", QStringLiteral("Relatório"));
    btcancelar = button("btcancelar", QStringLiteral("Sair"));
    btCliente = button("btCliente", QStringLiteral("Cliente"));
    auto* BitBtn9 = button("BitBtn9", QStringLiteral("Conectar"));
    BitBtn9->setToolTip(QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    connect(btnovo, &QPushButton::clicked, this, &TFrmCadFornecedores::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmCadFornecedores::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmCadFornecedores::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmCadFornecedores::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmCadFornecedores::btrelatorioClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmCadFornecedores::btcancelarClick);
    connect(btCliente, &QPushButton::clicked, this, &TFrmCadFornecedores::btClienteClick);
    connect(BitBtn9, &QPushButton::clicked, this, &TFrmCadFornecedores::BitBtn9Click);
    // The Conectar button is the only command here that stays usable in every state.
    for (QPushButton* x : {btanterior, btproximo, btnovo, btgravar, btalterar, btexcluir,
                           btrelatorio, btcancelar, btCliente, BitBtn9})
        bar->addWidget(x);
    v->addLayout(bar);

    // Entering the other kind's document fields jumps to the name.
    for (QWidget* w : {static_cast<QWidget*>(cbtipo), static_cast<QWidget*>(mecgc),
                       static_cast<QWidget*>(edie), static_cast<QWidget*>(edim),
                       static_cast<QWidget*>(mecpf), static_cast<QWidget*>(edrg),
                       static_cast<QWidget*>(meorgao), static_cast<QWidget*>(EdFuncao)})
        w->installEventFilter(this);
    return tab;
}

QWidget* TFrmCadFornecedores::buildEmployeeTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    m_employeePanel = new QWidget;
    m_employeePanel->setObjectName(QStringLiteral("pnfuncionario"));
    auto* form = new QGridLayout(m_employeePanel);
    // The Repasse box is editable, so any apelido can be typed. cbfilialExit and Gravar check it
    // against the table.
    cbfilial = combo("cbfilial", {}, true);
    cbfilial->installEventFilter(this);
    edinss = edit("edinss", 15);
    eddepartamento = edit("eddepartamento", 30);
    edpai = edit("edpai", 50);
    edmae = edit("edmae", 50);
    Edcnh = edit("Edcnh", 15);
    Edfilhos = edit("Edfilhos", 4);
    Eddependentes = edit("Eddependentes", 4);
    for (QLineEdit* e : {Edfilhos, Eddependentes}) {
        // Children and dependants accept whole numbers from 0 to 999.
        e->setValidator(new QIntValidator(0, 999, e));
        makeNumeric(e);
    }
    medtadmissao = edit("medtadmissao", 0, false);
    medtdemissao = edit("medtdemissao", 0, false);
    medtcnh = edit("medtcnh", 0, false);
    for (QLineEdit* e : {medtadmissao, medtdemissao, medtcnh}) {
        e->setInputMask(QString::fromLatin1(masks::kDate));
        new DateField(e, false);
    }
    EdPsaude = edit("EdPsaude", 25);
    Edctps = edit("Edctps", 15);
    edsalario = edit("edsalario", 0, false);
    edpremio = edit("edpremio", 0, false);
    makeMoneyField(edsalario);
    makeMoneyField(edpremio);
    edtipocnh = edit("edtipocnh", 2);
    chComPME = new QCheckBox(QStringLiteral("Com. Setor PME 2ª Pac."));
    chComPME->setObjectName(QStringLiteral("chComPME"));
    const QList<QPair<QString, QWidget*>> fields{
        {QStringLiteral("Repasse"), cbfilial},        {QStringLiteral("INSS/PIS"), edinss},
        {QStringLiteral("Departamento"), eddepartamento}, {QStringLiteral("Pai"), edpai},
        {QStringLiteral("Mãe"), edmae},               {QStringLiteral("CNH"), Edcnh},
        {QStringLiteral("Filhos"), Edfilhos},         {QStringLiteral("Dependentes"), Eddependentes},
        {QStringLiteral("Admissão"), medtadmissao},   {QStringLiteral("Demissão"), medtdemissao},
        {QStringLiteral("Plano Saúde"), EdPsaude},    {QStringLiteral("CTPS / Série"), Edctps},
        {QStringLiteral("Salário"), edsalario},       {QStringLiteral("Prêmio"), edpremio},
        {QStringLiteral("Validade"), medtcnh},        {QStringLiteral("Tipo"), edtipocnh},
    };
    // Two fields per grid row: entry i goes to row i/2, with its label at column (i%2)*2. The 16
    // entries fill 8 rows, and the checkbox sits on the ninth row under the first field column.
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first), i / 2, (i % 2) * 2);
        form->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    form->addWidget(chComPME, int(fields.size()) / 2, 1);
    v->addWidget(m_employeePanel);
    v->addStretch();

    auto* bar = new QHBoxLayout;
    // The four record-navigation buttons join m_navigation with the two on the general tab, so all
    // six are enabled only while browsing.
    const struct { const char* name; const char* text; const char* hint; void (TFrmCadFornecedores::*slot)(); } nav[] = {
        {"btprimeiroF", "|<", "Primeiro Registro", &TFrmCadFornecedores::btprimeiroClick},
        {"btanteriorF", "<", "Registro Anterior", &TFrmCadFornecedores::btanteriorClick},
        {"btproximoF", ">", "Próximo Registro", &TFrmCadFornecedores::btproximoClick},
        {"btultimoF", ">|", "Último Registro", &TFrmCadFornecedores::btultimoClick},
    };
    for (const auto& n : nav) {
        auto* b = button(n.name, QString::fromLatin1(n.text));
        b->setToolTip(QString::fromUtf8(n.hint));
        connect(b, &QPushButton::clicked, this, n.slot);
        m_navigation << b;
        bar->addWidget(b);
    }
    btgravarF = button("btgravarF", QStringLiteral("Gravar"));
    btalterarF = button("btalterarF", QStringLiteral("Alterar"));
    btcancelarF = button("btcancelarF", QStringLiteral("Sair"));
    auto* BitBtn3 = button("BitBtn3", QStringLiteral("Aviso Prévio"));
    // Both Gravar buttons run the same save, which writes the general and employee fields together
    // as one row.
    connect(btgravarF, &QPushButton::clicked, this, &TFrmCadFornecedores::btgravarClick);
    connect(btalterarF, &QPushButton::clicked, this, &TFrmCadFornecedores::btalterarFClick);
    connect(btcancelarF, &QPushButton::clicked, this, &TFrmCadFornecedores::btcancelarClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmCadFornecedores::BitBtn3Click);
    for (QPushButton* x : {btgravarF, btalterarF, btcancelarF, BitBtn3})
        bar->addWidget(x);
    v->addLayout(bar);
    return tab;
}

namespace {

// The code and name labels sit at the top of each record tab, and displayRow fills them for the
// current person.
QWidget* header(QLabel*& code, QLabel*& name, const char* codeName, const char* nameName)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    code = new QLabel;
    code->setObjectName(QString::fromLatin1(codeName));
    name = new QLabel;
    name->setObjectName(QString::fromLatin1(nameName));
    QFont bold = name->font();
    bold.setBold(true);
    code->setFont(bold);
    name->setFont(bold);
    h->addWidget(code);
    h->addWidget(name, 1);
    return w;
}

// The date a record tab's entry row starts with; an empty text reads as no date.
QLineEdit* recordDate(QLineEdit* e, DateField*& field)
{
    // The DateField is kept through `field`, because the entry handlers read its isEmpty() and
    // date() rather than the text.
    e->setInputMask(QString::fromLatin1(masks::kDate));
    field = new DateField(e, true);
    return e;
}

} // namespace

// A record tab's list, where a double-click offers to delete the row.
QTableView* TFrmCadFornecedores::recordGrid(const char* name, QStandardItemModel*& model,
                                            void (TFrmCadFornecedores::*onDoubleClick)())
{
    // The model is created here and handed back through `model`, so the caller's member owns the
    // list that the grid shows.
    model = new QStandardItemModel(this);
    auto* g = grid(name, model);
    g->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
    connect(g, &QTableView::doubleClicked, this, onDoubleClick);
    return g;
}

QPushButton* TFrmCadFornecedores::exitButton(const char* name)
{
    auto* sair = button(name, QStringLiteral("Sair"));
    // btcancelarClick closes the dialog while browsing and cancels the edit otherwise, as on the
    // data tabs.
    connect(sair, &QPushButton::clicked, this, &TFrmCadFornecedores::btcancelarClick);
    return sair;
}

QWidget* TFrmCadFornecedores::buildLoanTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->addWidget(header(lbcodigoI, lbnomeI, "lbcodigoI", "lbnomeI"));
    auto* h = new QHBoxLayout;
    medataE = recordDate(edit("medataE", 0, false), m_dataE);
    rbc = new QRadioButton(QStringLiteral("Crédito"));
    rbc->setObjectName(QStringLiteral("rbc"));
    // Crédito starts checked. A loan is recorded when the Valor field is left, by edvalorEExit.
    rbc->setChecked(true);
    rbd = new QRadioButton(QStringLiteral("Débito"));
    rbd->setObjectName(QStringLiteral("rbd"));
    edvalorE = edit("edvalorE", 0, false);
    makeMoneyField(edvalorE);
    connect(edvalorE, &QLineEdit::editingFinished, this, &TFrmCadFornecedores::edvalorEExit);
    h->addWidget(new QLabel(QStringLiteral("Data")));
    h->addWidget(medataE);
    h->addWidget(rbc);
    h->addWidget(rbd);
    h->addWidget(new QLabel(QStringLiteral("Valor")));
    h->addWidget(edvalorE);
    h->addStretch();
    v->addLayout(h);
    DBGrid2 = recordGrid("DBGrid2", m_loanModel, &TFrmCadFornecedores::DBGrid2DblClick);
    v->addWidget(DBGrid2, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* rel = button("btrelatorioE", QStringLiteral("Relatório"));
    connect(rel, &QPushButton::clicked, this, &TFrmCadFornecedores::btrelatorioEClick);
    bar->addWidget(rel);
    bar->addWidget(exitButton("btsairE"));
    v->addLayout(bar);
    return tab;
}

QWidget* TFrmCadFornecedores::buildAbsenceTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->addWidget(header(lbcodigoII, lbnomeII, "lbcodigoII", "lbnomeII"));
    auto* h = new QHBoxLayout;
    medatafalta = recordDate(edit("medatafalta", 0, false), m_dataFalta);
    rbfalta = new QRadioButton(QStringLiteral("Falta"));
    rbfalta->setObjectName(QStringLiteral("rbfalta"));
    // A plain absence is recorded when Qtd is left. A justified one is recorded when Observação is
    // left, which needs the remark.
    rbfalta->setChecked(true);
    rbfaltaJ = new QRadioButton(QStringLiteral("Falta Justificada"));
    rbfaltaJ->setObjectName(QStringLiteral("rbfaltaJ"));
    edqtdF = edit("edqtdF", 6, false);
    makeNumeric(edqtdF);
    edobsF = edit("edobsF", 40);
    connect(edqtdF, &QLineEdit::editingFinished, this, &TFrmCadFornecedores::edqtdFExit);
    connect(edobsF, &QLineEdit::editingFinished, this, &TFrmCadFornecedores::edobsFExit);
    h->addWidget(new QLabel(QStringLiteral("Data")));
    h->addWidget(medatafalta);
    h->addWidget(rbfalta);
    h->addWidget(rbfaltaJ);
    h->addWidget(new QLabel(QStringLiteral("Qtd")));
    h->addWidget(edqtdF);
    h->addWidget(new QLabel(QStringLiteral("Observação")));
    h->addWidget(edobsF, 1);
    v->addLayout(h);
    DBGrid3 = recordGrid("DBGrid3", m_absenceModel, &TFrmCadFornecedores::DBGrid3DblClick);
    v->addWidget(DBGrid3, 1);
    v->addWidget(exitButton("btsairFaltas"), 0, Qt::AlignRight);
    return tab;
}

QWidget* TFrmCadFornecedores::buildOvertimeTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->addWidget(header(lbcodigoIII, lbnomeIII, "lbcodigoIII", "lbnomeIII"));
    auto* h = new QHBoxLayout;
    medataHE = recordDate(edit("medataHE", 0, false), m_dataHE);
    edqtdHE = edit("edqtdHE", 6, false);
    makeNumeric(edqtdHE);
    // Overtime is recorded as soon as Qtd is left with a date and a quantity.
    connect(edqtdHE, &QLineEdit::editingFinished, this, &TFrmCadFornecedores::edqtdHEExit);
    h->addWidget(new QLabel(QStringLiteral("Data")));
    h->addWidget(medataHE);
    h->addWidget(new QLabel(QStringLiteral("Qtd")));
    h->addWidget(edqtdHE);
    h->addStretch();
    v->addLayout(h);
    DBGrid4 = recordGrid("DBGrid4", m_overtimeModel, &TFrmCadFornecedores::DBGrid4DblClick);
    v->addWidget(DBGrid4, 1);
    v->addWidget(exitButton("btsairHE"), 0, Qt::AlignRight);
    return tab;
}

QWidget* TFrmCadFornecedores::buildBranchTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* h = new QHBoxLayout;
    RadioButton5 = new QRadioButton(QStringLiteral("Geral"));
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    // Geral loads the sellers with their branch. Atualizar then assigns the typed Filial to the
    // selected seller.
    connect(RadioButton5, &QRadioButton::clicked, this, &TFrmCadFornecedores::RadioButton5Click);
    h->addWidget(RadioButton5);
    h->addStretch();
    h->addWidget(new QLabel(QStringLiteral("Filial")));
    cbfilial2 = combo("cbfilial2", {}, true);
    cbfilial2->setMinimumWidth(220);
    cbfilial2->installEventFilter(this);
    h->addWidget(cbfilial2);
    auto* atualizar = button("BitBtn7", QStringLiteral("Atualizar"));
    connect(atualizar, &QPushButton::clicked, this, &TFrmCadFornecedores::BitBtn7Click);
    h->addWidget(atualizar);
    v->addLayout(h);
    m_sellerModel = new QStandardItemModel(this);
    DBGrid5 = grid("DBGrid5", m_sellerModel);
    v->addWidget(DBGrid5, 1);
    auto* sair = button("BitBtn8", QStringLiteral("Sair"));
    // Unlike the other tabs, this Sair closes the dialog at once, even during an edit on the data
    // tabs.
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(sair, 0, Qt::AlignRight);
    return tab;
}

void TFrmCadFornecedores::readLevels()
{
    auto user = findUser(m_db, m_user);
    if (!user) {
        reportError(user.error());
        return;
    }
    // With no matching user the levels keep their empty values, which mean read-only commands and
    // hidden pay.
    if (user->has_value()) {
        m_cadastro = (**user)["cadastro"].toString();
        m_rh = (**user)["rh"].toString();
    }
}

void TFrmCadFornecedores::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show runs FormShow, so reopening does not move the user back to the search
    // tab.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFrmCadFornecedores::FormShow()
{
    m_tabs->setCurrentWidget(m_searchTab);
    m_search->setFocus();
}

void TFrmCadFornecedores::reportError(const Error& error)
{
    showError(error);
}

// Browse state of both data tabs, then the four commands by the `cadastro` level. A level
// outside "1".."5" (including "0" and none) gets the read-only state of level "1".
void TFrmCadFornecedores::applyButtonRule()
{
    m_state = State::Browse;
    btgravar->setEnabled(false);
    btgravarF->setEnabled(false);
    m_generalPanel->setEnabled(false);
    m_employeePanel->setEnabled(false);
    for (QPushButton* b : m_navigation)
        b->setEnabled(true);
    btCliente->setEnabled(true);
    btcancelar->setText(QStringLiteral("Sair"));
    btcancelarF->setText(QStringLiteral("Sair"));
    DiscardGuard::of(this)->setEditing(false);
    // indexOf gives -1 for any unknown text, so the level becomes 0. For example, "3" gives index
    // 2, so level 3: Novo and both Alterar buttons are on, while Excluir and Relatório are off.
    // Cliente stays on at every level while browsing.
    const int level = QStringList{"1", "2", "3", "4", "5"}.indexOf(m_cadastro) + 1;
    btnovo->setEnabled(level >= 2);
    btalterar->setEnabled(level >= 3);
    btalterarF->setEnabled(level >= 3);
    btexcluir->setEnabled(level >= 4);
    btrelatorio->setEnabled(level >= 4);
}

void TFrmCadFornecedores::setEditing(State state)
{
    // While editing, only Gravar and Cancelar work: navigation and every other command are off, so
    // the current row cannot change beneath the edit.
    m_state = state;
    m_generalPanel->setEnabled(true);
    m_employeePanel->setEnabled(true);
    for (QPushButton* b : m_navigation)
        b->setEnabled(false);
    for (QPushButton* b : {btnovo, btalterar, btalterarF, btexcluir, btrelatorio, btCliente})
        b->setEnabled(false);
    btgravar->setEnabled(true);
    btgravarF->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    btcancelarF->setText(QStringLiteral("Cancelar"));
    DiscardGuard::of(this)->setEditing(true);
}

// --- Search ---------------------------------------------------------------------------------

void TFrmCadFornecedores::runSearch(int option, const QString& text)
{
    // The option and text are kept so that reloads after saving, deleting or importing repeat the
    // same search. A failed search is reported and leaves the grid empty.
    m_lastOption = option;
    m_lastText = text;
    auto rows = searchProducers(m_db, searchOf(option), text);
    if (!rows) {
        reportError(rows.error());
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    fillGrid();
}

void TFrmCadFornecedores::fillGrid()
{
    setRows(m_model,
            {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Fantasia"),
             QStringLiteral("Telefone"), QStringLiteral("Telefone"), QStringLiteral("Telefone"),
             QStringLiteral("E-mail")},
            m_rows, [](const Row& r) {
                return QStringList{r["codigo"].toString(), r["nome"].toString(),
                                   r["fantasia"].toString(), r["fone1"].toString(),
                                   r["fone2"].toString(), r["fone3"].toString(),
                                   r["email"].toString()};
            });
    // Columns are resized to the contents after each fill.
    m_grid->resizeColumnsToContents();
}

void TFrmCadFornecedores::edpesquisaExit()
{
    const QString text = m_search->text().trimmed();
    // Leaving the search field with nothing typed keeps the previous results.
    if (text.isEmpty())
        return;
    // The checked button's index is the option. If none is checked, the search is by name.
    int option = OptNome;
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options[i]->isChecked())
            option = i;
    runSearch(option, text);
}

void TFrmCadFornecedores::searchOptionClick()
{
    // Changing the kind of search clears the results and the text, so the grid never shows rows
    // found by another kind.
    m_rows = Rows{};
    fillGrid();
    m_search->clear();
    m_search->setFocus();
}

void TFrmCadFornecedores::rbgeralClick()
{
    runSearch(OptGeral, {});
    m_grid->setFocus();
}

void TFrmCadFornecedores::choose(int index)
{
    // An index outside the results is ignored, and the dialog stays open.
    if (index < 0 || index >= m_rows.size())
        return;
    m_chosen = m_rows[index]["codigo"].toLongLong();
    accept();
}

// The search grid's current row: chosen when this gesture picks, otherwise opened.
void TFrmCadFornecedores::openOrChoose(bool picks)
{
    const int index = currentRow(m_grid);
    if (index < 0)
        return;
    if (picks) {
        choose(index);
        return;
    }
    showRow(index);
    m_tabs->setCurrentWidget(m_generalTab);
}

void TFrmCadFornecedores::DBGrid1DblClick()
{
    // A double-click returns the key for the Payables and Receipts pickers, while Enter returns it
    // for Payables and Parameters. Any other mode opens the row on the general tab.
    openOrChoose(m_picker == FornecedorPicker::Payables || m_picker == FornecedorPicker::Receipts);
}

void TFrmCadFornecedores::DBGrid1Enter()
{
    openOrChoose(m_picker == FornecedorPicker::Payables ||
                 m_picker == FornecedorPicker::Parameters);
}

void TFrmCadFornecedores::DBGrid1F12()
{
    // After the import, "FIM" is shown and the last search runs again, so the created rows appear
    // if they match.
    auto created = importBrokers(m_db);
    if (!created) {
        reportError(created.error());
        return;
    }
    messages().show(QStringLiteral("FIM"), QString(), MsgIcon::None, MsgButtons::Ok);
    runSearch(m_lastOption, m_lastText);
}

bool TFrmCadFornecedores::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGrid1Enter();
            // Returning true consumes the key, so the grid does not also act on Enter or F12.
            return true;
        }
        if (key->key() == Qt::Key_F12) {
            DBGrid1F12();
            return true;
        }
    }
    // While editing, a field that belongs to the other kind of person sends the focus to Nome.
    // With an empty Tipo both kinds are allowed.
    if (event->type() == QEvent::FocusIn && m_state != State::Browse) {
        const bool physical = isPhysical();
        const bool legal = cbtipo->currentText() == kJuridica;
        if ((physical && (watched == mecgc || watched == edie || watched == edim)) ||
            (legal && (watched == mecpf || watched == edrg || watched == meorgao))) {
            ednome->setFocus();
            return false;
        }
    }
    // Going for Sair/Cancelar is not leaving a field: a refused value never blocks the way out.
    if (event->type() == QEvent::FocusOut && !m_checking && !focusGoesToExit()) {
        if (watched == cbtipo)
            cbtipoExit();
        else if (watched == mecgc)
            mecgcExit();
        else if (watched == mecpf)
            mecpfExit();
        else if (watched == EdFuncao)
            EdFuncaoExit();
        else if (watched == cbfilial)
            cbfilialExit();
        else if (watched == cbfilial2)
            cbfilial2Exit();
    }
    // Every event still reaches the dialog's own filter. The checks above only act alongside it,
    // except for the two keys consumed.
    return QDialog::eventFilter(watched, event);
}

// --- Showing a row --------------------------------------------------------------------------

void TFrmCadFornecedores::clearFields()
{
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // The search text, the three record date fields and the line edits inside the Repasse and
        // Filial boxes are kept. A date typed for a record therefore stays for the next entry.
        if (e == m_search || e == medataE || e == medatafalta || e == medataHE ||
            e->parent() == cbfilial2 || e->parent() == cbfilial)
            continue;
        e->clear();
    }
    for (QComboBox* c : {cbtipo, cbestado, cbsituacao, cbsexo, cbfilial})
        c->setCurrentIndex(0);
    // The editable Repasse box is emptied through its edit text, since its line edit was skipped
    // above.
    cbfilial->setEditText(QString());
    for (QCheckBox* c : {chtipocc, chpagarvital, chDebencargos, chComPME})
        c->setChecked(false);
    Memo1->clear();
}

void TFrmCadFornecedores::showRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // m_current tracks the opened row for navigation and for cancelling.
    m_current = index;
    m_grid->selectRow(index);
    displayRow(m_rows[index]);
}

void TFrmCadFornecedores::displayRow(const Row& r)
{
    // m_key and m_name come from the shown row, and later commands and record entries use them.
    m_key = r["codigo"].toLongLong();
    m_name = r["nome"].toString();
    // A `tipo` of "F" is natural; any other value, including empty, shows as legal.
    cbtipo->setCurrentText(r["tipo"].toString() == QLatin1String("F") ? kFisica : kJuridica);
    mecgc->setText(r["cnpj"].toString());
    edie->setText(r["ie"].toString());
    edim->setText(r["im"].toString());
    mecpf->setText(r["cpf"].toString());
    edrg->setText(r["rg"].toString());
    meorgao->setText(r["orgaoemissor"].toString());
    EdCodigo->setText(r["codigo"].toString());
    ednome->setText(m_name);
    edfantasia->setText(r["fantasia"].toString());
    EdContato->setText(r["contato"].toString());
    EdEndereco->setText(r["endereco"].toString());
    EdBairro->setText(r["bairro"].toString());
    EdCidade->setText(r["cidade"].toString());
    cbestado->setCurrentText(r["estado"].toString());
    mecep->setText(r["cep"].toString());
    mefone1->setText(r["fone1"].toString());
    mefone2->setText(r["fone2"].toString());
    mefone3->setText(r["fone3"].toString());
    Edemail->setText(r["email"].toString());
    edhome->setText(r["homepage"].toString());
    edapelido->setText(r["apelido"].toString());
    EdFuncao->setText(r["funcao"].toString());
    // The codes follow the items after the empty first entry. For example, "F" gives index 2, plus
    // 1 is 3, which is "FUNCIONÁRIO(A)"; an unknown code gives -1 + 1 = 0, the empty item. Gravar
    // stores the first letter, which gives back the same codes.
    const int level = QStringList{"A", "E", "F", "C"}.indexOf(r["situacao"].toString());
    cbsituacao->setCurrentIndex(level + 1);
    edbanco->setText(r["banco"].toString());
    edagencia->setText(r["agencia"].toString());
    edcc->setText(r["cc"].toString());
    chtipocc->setChecked(r["tipocc"].toString() == QLatin1String("S"));
    medtnasc->setText(dateText(r["dtnasc"]));
    const QString sexo = r["sexo"].toString();
    // "M" and "F" pick their items; any other value shows as the empty item.
    cbsexo->setCurrentIndex(sexo == QLatin1String("M") ? 1 : sexo == QLatin1String("F") ? 2 : 0);
    chpagarvital->setChecked(r["pagarvital"].toInt() >= 1);
    chDebencargos->setChecked(r["debencargos"].toInt() >= 1);
    Memo1->setPlainText(r["obs"].toString());

    // A failed lookup is not reported here; the Repasse box simply shows empty text.
    auto repasse = apelidoOf(m_db, r["repasse"].toLongLong());
    cbfilial->setEditText(repasse ? *repasse : QString());
    edinss->setText(r["inss_pis"].toString());
    eddepartamento->setText(r["departamento"].toString());
    edpai->setText(r["pai"].toString());
    edmae->setText(r["mae"].toString());
    Edcnh->setText(r["cnh"].toString());
    Edfilhos->setText(r["nfilhos"].isNull() ? QString() : r["nfilhos"].toString());
    Eddependentes->setText(r["ndependentes"].isNull() ? QString() : r["ndependentes"].toString());
    medtadmissao->setText(dateText(r["dtadmissao"]));
    medtdemissao->setText(dateText(r["dtdemissao"]));
    EdPsaude->setText(r["planosaude"].toString());
    Edctps->setText(r["ctps"].toString());
    // Pay appears only at R.H. level 5, and a stored zero shows as empty.
    if (m_rh == QLatin1String("5")) {
        const double salario = r["salario"].toDouble(), premio = r["premio"].toDouble();
        edsalario->setText(salario > 0 ? moneyForDisplay(salario) : QString());
        edpremio->setText(premio > 0 ? moneyForDisplay(premio) : QString());
    } else {
        edsalario->clear();
        edpremio->clear();
    }
    medtcnh->setText(dateText(r["dtcnh"]));
    chComPME->setChecked(r["com2setorPME"].toString() == QLatin1String("S"));

    for (QLabel* l : {lbcodigoI, lbcodigoII, lbcodigoIII})
        l->setText(zeroPadded(*m_key));
    for (QLabel* l : {lbnomeI, lbnomeII, lbnomeIII})
        l->setText(m_name);
    reloadEmployeeLists();
}

void TFrmCadFornecedores::reloadEmployeeLists()
{
    if (!m_key) {
        // With no current person, the three lists are emptied instead of queried.
        m_loans = m_absences = m_overtime = Rows{};
    } else {
        auto loans = loanRows(m_db, *m_key);
        auto absences = absenceRows(m_db, *m_key);
        auto overtime = overtimeRows(m_db, *m_key);
        // Each failed query is reported on its own, and only that list is left empty.
        for (const Error* e : {loans ? nullptr : &loans.error(),
                               absences ? nullptr : &absences.error(),
                               overtime ? nullptr : &overtime.error()})
            if (e)
                reportError(*e);
        // These Rows back the grids one-to-one, and deleteCurrentRecord reads a record's `codigo`
        // from them by grid row.
        m_loans = loans ? *loans : Rows{};
        m_absences = absences ? *absences : Rows{};
        m_overtime = overtime ? *overtime : Rows{};
    }
    setRows(m_loanModel,
            {QStringLiteral("Data"), QStringLiteral("Crédito"), QStringLiteral("Débito"),
             QStringLiteral("Saldo")},
            m_loans, [](const Row& r) {
                return QStringList{dateText(r["data"]), money(r["credito"]), money(r["debito"]),
                                   money(r["saldo"])};
            },
            1);
    setRows(m_absenceModel,
            {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("QTD"),
             QStringLiteral("Observação")},
            m_absences, [](const Row& r) {
                return QStringList{dateText(r["data"]), r["tipo"].toString(),
                                   QString::number(r["qtd"].toDouble()), r["obs"].toString()};
            });
    setRows(m_overtimeModel, {QStringLiteral("Data"), QStringLiteral("QTD")}, m_overtime,
            [](const Row& r) {
                return QStringList{dateText(r["data"]), QString::number(r["qtd"].toDouble())};
            });
    // Each list ends on its last row.
    for (auto [g, m] : {std::pair{DBGrid2, m_loanModel}, std::pair{DBGrid3, m_absenceModel},
                        std::pair{DBGrid4, m_overtimeModel}})
        if (m->rowCount() > 0)
            g->selectRow(m->rowCount() - 1);
}

// --- Navigation -----------------------------------------------------------------------------

void TFrmCadFornecedores::btprimeiroClick()
{
    showRow(0);
}

void TFrmCadFornecedores::btanteriorClick()
{
    // From no current row (-1) this shows the first row.
    showRow(std::max(0, m_current - 1));
}

void TFrmCadFornecedores::btproximoClick()
{
    // On an empty result this asks for row -1, which showRow ignores. On the last row it shows
    // that row again.
    showRow(std::min(int(m_rows.size()) - 1, m_current + 1));
}

void TFrmCadFornecedores::btultimoClick()
{
    showRow(int(m_rows.size()) - 1);
}

// --- Entering and leaving fields -------------------------------------------------------------

bool TFrmCadFornecedores::isPhysical() const
{
    return cbtipo->currentText() == kFisica;
}

void TFrmCadFornecedores::cbtipoExit()
{
    if (m_state == State::Browse)
        return;
    // Leaving Tipo sends the focus to the document of that kind. An empty type leaves the focus
    // where it went.
    if (cbtipo->currentText() == kJuridica)
        mecgc->setFocus();
    else if (!cbtipo->currentText().isEmpty())
        mecpf->setFocus();
}

// Leaving CNPJ or CPF while inserting: check digits, then a duplicate, or ask to go on
// without a document. False when the insert was cancelled or the focus must stay.
bool TFrmCadFornecedores::checkDocument(bool cnpj)
{
    // The check runs only on an insert and never inside another check. The Reset object clears
    // m_checking on every return below.
    if (m_state != State::New || m_checking)
        return true;
    QLineEdit* field = cnpj ? mecgc : mecpf;
    const QString digits = digitsOnly(field->text());
    m_checking = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{m_checking};
    if (!digits.isEmpty()) {
        if (!(cnpj ? isValidCnpj(digits) : isValidCpf(digits))) {
            messages().show(cnpj ? QStringLiteral("CNPJ inválido") : QStringLiteral("C.P.F. inválido"),
                            kAtencao, MsgIcon::Error, MsgButtons::Ok);
            field->setFocus();
            return false;
        }
        // The duplicate search runs only while Nome is still empty, that is, when the document is
        // typed before anything else.
        if (ednome->text().trimmed().isEmpty()) {
            auto found = cnpj ? producerByCnpj(m_db, digits) : producerByCpf(m_db, digits);
            if (!found) {
                reportError(found.error());
                return false;
            }
            if (found->has_value()) {
                messages().show(QStringLiteral("Fornecedor já cadastrado!"), QString(),
                                MsgIcon::None, MsgButtons::Ok);
                // The rule ends this edit: there is nothing to ask.
                DiscardGuard::setEditing(this, false);
                btcancelarClick();
                return false;
            }
        }
        return true;
    }
    // An empty document of the person's own kind asks whether to go on, and any answer but Yes
    // cancels the insert. An empty document of the other kind passes.
    const bool ofKind = cnpj ? cbtipo->currentText() == kJuridica : isPhysical();
    if (ofKind &&
        messages().show(QStringLiteral("Deseja prosseguir?"),
                        cnpj ? QStringLiteral("CNPJ não Informado") : QStringLiteral("CPF não Informado"),
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
        btcancelarClick();
        return false;
    }
    return true;
}

void TFrmCadFornecedores::mecgcExit()
{
    checkDocument(true);
}

void TFrmCadFornecedores::mecpfExit()
{
    checkDocument(false);
}

// The box steals the focus; the field being left must not run its checks again meanwhile.
void TFrmCadFornecedores::noticeOnExit(const QString& text)
{
    m_checking = true;
    messages().show(text, kAtencao, MsgIcon::Information, MsgButtons::Ok);
    m_checking = false;
}

void TFrmCadFornecedores::EdFuncaoExit()
{
    if (m_state == State::Browse)
        return;
    // The match is on the first four letters in any case, so "Vendedor" or "vendas" both need an
    // apelido.
    if (EdFuncao->text().left(4).toUpper() == QLatin1String("VEND") &&
        edapelido->text().trimmed().isEmpty()) {
        noticeOnExit(QStringLiteral("Preencha o Apelido do Vendedor(a)!"));
        edapelido->setFocus();
    }
}

void TFrmCadFornecedores::cbfilialExit()
{
    const QString text = cbfilial->currentText().trimmed();
    if (m_state == State::Browse || text.isEmpty())
        return;
    auto found = producerByApelido(m_db, text);
    if (!found) {
        reportError(found.error());
        return;
    }
    // This only warns. Gravar repeats the lookup and refuses to save while the Repasse is unknown.
    if (!found->has_value())
        noticeOnExit(QStringLiteral("Repasse não Localizado!"));
}

// --- Commands -------------------------------------------------------------------------------

void TFrmCadFornecedores::btnovoClick()
{
    // m_mode 1 marks an insert, so Gravar passes no key. Level 5 starts a natural person on the
    // CPF field.
    m_mode = 1;
    clearFields();
    setEditing(State::New);
    m_tabs->setCurrentWidget(m_generalTab);
    if (m_rh == QLatin1String("5")) {
        cbtipo->setCurrentText(kFisica);
        mecpf->setFocus();
    } else {
        cbtipo->setCurrentIndex(0);
        cbtipo->setFocus();
    }
}

void TFrmCadFornecedores::startChange(QWidget* tab, QWidget* focus)
{
    // Alterar needs an opened row; without one the user is sent to the search tab.
    if (!m_key) {
        messages().show(QStringLiteral("Consulte um Registro"), kAtencao, MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_searchTab);
        return;
    }
    m_mode = 0;
    setEditing(State::Change);
    m_tabs->setCurrentWidget(tab);
    focus->setFocus();
}

void TFrmCadFornecedores::btalterarClick()
{
    startChange(m_generalTab, cbtipo);
}

void TFrmCadFornecedores::btalterarFClick()
{
    startChange(m_employeeTab, cbfilial);
}

void TFrmCadFornecedores::btgravarClick()
{
    // Gravar does nothing while browsing, even though both buttons are disabled then.
    if (m_state == State::Browse)
        return;
    if (cbtipo->currentText().isEmpty()) {
        // The type decides which documents apply; a row without it is never stored.
        messages().show(QStringLiteral("Tipo Deve Ser Preenchido"),
                        QStringLiteral("Erro de Preenchimento de Campo"), MsgIcon::Error,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_generalTab);
        cbtipo->setFocus();
        return;
    }
    ProducerData d;
    // The first letter of the type is stored: "F" for FÍSICA, "J" for JURÍDICA.
    d.tipo = cbtipo->currentText().left(1);
    d.cnpj = mecgc->text();
    d.ie = edie->text();
    d.im = edim->text();
    d.cpf = mecpf->text();
    d.rg = edrg->text();
    // The slashes the mask shows in the issuing body are removed before storing.
    d.orgaoemissor = meorgao->text().remove(u'/');
    d.nome = ednome->text();
    d.fantasia = edfantasia->text();
    d.contato = EdContato->text();
    d.endereco = EdEndereco->text();
    d.bairro = EdBairro->text();
    d.cidade = EdCidade->text();
    d.estado = cbestado->currentText();
    d.cep = mecep->text();
    d.fone1 = mefone1->text();
    d.fone2 = mefone2->text();
    d.fone3 = mefone3->text();
    d.email = Edemail->text();
    d.homepage = edhome->text();
    d.apelido = edapelido->text();
    d.funcao = EdFuncao->text();
    d.situacao = cbsituacao->currentText().left(1);
    d.banco = edbanco->text();
    d.agencia = edagencia->text();
    d.cc = edcc->text();
    d.tipocc = chtipocc->isChecked();
    d.sexo = cbsexo->currentText().left(1);
    d.pagarvital = chpagarvital->isChecked();
    d.debencargos = chDebencargos->isChecked();
    d.obs = Memo1->toPlainText().toUpper();
    d.inss_pis = edinss->text();
    d.departamento = eddepartamento->text();
    d.pai = edpai->text();
    d.mae = edmae->text();
    d.cnh = Edcnh->text();
    d.planosaude = EdPsaude->text();
    d.ctps = Edctps->text();
    d.com2setorPME = chComPME->isChecked();
    // Filled counts are read as whole numbers, and empty ones stay NULL.
    if (!Edfilhos->text().isEmpty())
        d.nfilhos = Edfilhos->text().toInt();
    if (!Eddependentes->text().isEmpty())
        d.ndependentes = Eddependentes->text().toInt();

    // A typed date that is not a date is refused before anything is stored.
    const QList<QPair<QLineEdit*, std::optional<QDate>*>> dates{
        {medtnasc, &d.dtnasc}, {medtadmissao, &d.dtadmissao}, {medtdemissao, &d.dtdemissao},
        {medtcnh, &d.dtcnh}};
    for (const auto& [field, target] : dates) {
        // An empty mask stays NULL. Only a typed date that does not parse stops the save.
        if (isEmptyDateText(field->text()))
            continue;
        *target = typedDate(field);
        if (!*target) {
            messages().show(QStringLiteral("Data Inválida!"), kAtencao, MsgIcon::Error,
                            MsgButtons::Ok);
            field->setFocus();
            return;
        }
    }
    // An empty pay field leaves the amount at 0. The amounts are written only when saveProducer
    // receives writePay, which is level 5.
    for (auto [field, target] : {std::pair{edsalario, &d.salario}, std::pair{edpremio, &d.premio}}) {
        if (field->text().trimmed().isEmpty())
            continue;
        auto value = moneyFromText(field->text());
        if (!value) {
            messages().show(value.error().message, kAtencao, MsgIcon::Error, MsgButtons::Ok);
            field->setFocus();
            return;
        }
        *target = *value;
    }
    // The Repasse apelido becomes its row key. With an empty box, `repasse` stays 0, which means
    // none.
    const QString repasse = cbfilial->currentText().trimmed();
    if (!repasse.isEmpty()) {
        auto key = producerByApelido(m_db, repasse);
        if (!key) {
            reportError(key.error());
            return;
        }
        if (!key->has_value()) {
            messages().show(QStringLiteral("Repasse não Localizado!"), kAtencao,
                            MsgIcon::Information, MsgButtons::Ok);
            m_tabs->setCurrentWidget(m_employeeTab);
            cbfilial->setFocus();
            return;
        }
        d.repasse = **key;
    }

    const bool rh5 = m_rh == QLatin1String("5");
    auto saved = saveProducer(m_db, m_mode == 1 ? std::nullopt : m_key, d, rh5, m_user);
    if (!saved) {
        // Nothing was stored; the screen keeps what was typed.
        reportError(saved.error());
        return;
    }
    // The row is reloaded from the database, so the fields show what was stored, including the cut
    // widths.
    reloadAfterSave(*saved);
    applyButtonRule();
}

void TFrmCadFornecedores::reloadAfterSave(qint64 key)
{
    runSearch(m_lastOption, m_lastText);
    int found = -1;
    // When the key appears more than once in the results, the last match is opened.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]["codigo"].toLongLong() == key)
            found = i;
    if (found < 0) {
        // A saved row outside the last search, for example after its name was changed, is found by
        // its code instead, so the grid then holds only that row.
        runSearch(OptCodigo, QString::number(key));
        found = m_rows.isEmpty() ? -1 : 0;
    }
    showRow(found);
}

void TFrmCadFornecedores::btcancelarClick()
{
    if (m_state == State::Browse) {
        reject();
        return;
    }
    // The guard may keep the edit going, in which case nothing changes.
    if (!DiscardGuard::of(this)->mayDiscard())
        return;
    applyButtonRule();
    // A cancelled change shows the stored row again. A cancelled insert with no row to return to
    // leaves the fields empty and no person current.
    if (m_current >= 0 && m_current < m_rows.size()) {
        showRow(m_current);
    } else {
        clearFields();
        m_key.reset();
        reloadEmployeeLists();
    }
}

void TFrmCadFornecedores::btexcluirClick()
{
    if (!m_key) {
        messages().show(QStringLiteral("Selecione um Fornecedor"), kAtencao, MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_searchTab);
        m_search->setFocus();
        return;
    }
    // A person named by proposals, payables or ledger rows is refused before any question is
    // asked.
    auto inUse = producerInUse(m_db, *m_key);
    if (!inUse) {
        reportError(inUse.error());
        return;
    }
    if (inUse->has_value()) {
        messages().show(**inUse, kAtencao, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Only Yes deletes; No and Cancel both keep the row.
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kVelmor, MsgIcon::Question,
                        MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    if (Status s = deleteProducer(m_db, *m_key, m_user); !s) {
        reportError(s.error());
        return;
    }
    // After the delete no person is current, the search repeats without the row, and the record
    // lists empty.
    clearFields();
    m_key.reset();
    m_current = -1;
    runSearch(m_lastOption, m_lastText);
    reloadEmployeeLists();
}

void TFrmCadFornecedores::btrelatorioClick()
{
    // An installed listing hook replaces the built-in report.
    if (g_listing) {
        g_listing(this, reportTitle());
        return;
    }
    report::ReportDef def;
    def.title = reportTitle();
    def.productFooter = true;
    using report::Column;
    using report::Mask;
    using report::Align;
    def.columns = {
        Column{QStringLiteral("Código"), QStringLiteral("codigo"), 0, 14, Mask::Integer, Align::Right, {}},
        Column{QStringLiteral("Nome"), QStringLiteral("nome"), 17, 70, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Apelido"), QStringLiteral("apelido"), 89, 35, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("Telefone"), QStringLiteral("fone1"), 126, 24, Mask::Text, Align::Left, {}},
        Column{QStringLiteral("E-mail"), QStringLiteral("email"), 152, 38, Mask::Text, Align::Left, {}},
    };
    // The built-in listing prints the current search results, not the whole table.
    report::Report(def, m_rows).preview(this);
}

void TFrmCadFornecedores::btClienteClick()
{
    if (!m_key) {
        messages().show(QStringLiteral("Selecione um Fornecedor"), kAtencao, MsgIcon::Information,
                        MsgButtons::Ok);
        return;
    }
    if (messages().show(QStringLiteral("Deseja Inserir o Fornecedor em Cliente?"), kVelmor,
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    auto copied = copyProducerToClient(m_db, *m_key, m_user);
    if (!copied) {
        reportError(copied.error());
        return;
    }
    // An insert shows nothing further. Only an existing client with that document or name is
    // announced.
    if (*copied == ClientCopy::AlreadyThere)
        messages().show(QStringLiteral("Cliente já Inserido"), kAtencao, MsgIcon::Information,
                        MsgButtons::Ok);
}

void TFrmCadFornecedores::BitBtn9Click()
{
    // Without a hook the button does nothing, and a failed reconnection is reported.
    if (!g_reconnect)
        return;
    if (Status s = g_reconnect(); !s)
        reportError(s.error());
}

// --- Employee records -----------------------------------------------------------------------

// After adding a record: the lists show it, or the user sees why it was refused.
bool TFrmCadFornecedores::recorded(const Status& added)
{
    // A refused record is reported and the lists are left as they were; a recorded one reloads all
    // three lists.
    if (!added) {
        reportError(added.error());
        return false;
    }
    reloadEmployeeLists();
    return true;
}

// Offers to delete the grid's current record; true once the user agreed (the lists are then
// reloaded, whether or not the delete went through).
bool TFrmCadFornecedores::deleteCurrentRecord(QTableView* g, const Rows& rows, RecordDelete remove)
{
    const int index = currentRow(g);
    // Nothing happens without a current person or a selected record, so the caller's focus step is
    // skipped too.
    if (!m_key || index < 0 || index >= rows.size())
        return false;
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kVelmor, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    // The record key is read from `rows` at the grid's row, which matches because setRows adds
    // rows in the same order.
    if (Status s =
            remove(m_db, Employee{*m_key, m_name}, rows[index]["codigo"].toLongLong(), m_user);
        !s)
        reportError(s.error());
    reloadEmployeeLists();
    return true;
}

void TFrmCadFornecedores::edvalorEExit()
{
    const QString amountText = edvalorE->text().trimmed();
    // The loan is added only when a person is open and both the date and the amount are filled.
    if (!m_key || amountText.isEmpty() || m_dataE->isEmpty())
        return;
    const auto date = m_dataE->date();
    auto amount = moneyFromText(amountText);
    // A date or an amount that does not parse is dropped without a message.
    if (!date || !amount)
        return;
    auto added = addLoan(m_db, Employee{*m_key, m_name}, *date, *amount, rbc->isChecked(), m_user);
    // A failed add is turned into a Status so that recorded() reports it the same way as the other
    // records.
    if (!recorded(added ? Status{} : Status{added.error()}))
        return;
    // After a loan is recorded, the amount is cleared and the date kept, ready for the next entry.
    edvalorE->clear();
    medataE->setFocus();
}

void TFrmCadFornecedores::DBGrid2DblClick()
{
    if (deleteCurrentRecord(DBGrid2, m_loans, deleteLoan))
        medataE->setFocus();
}

void TFrmCadFornecedores::btrelatorioEClick()
{
    if (!m_key || m_loans.isEmpty())
        return;
    report::Report(loanStatementReport(m_name), m_loans).preview(this);
}

void TFrmCadFornecedores::edqtdFExit()
{
    if (!rbfalta->isChecked())
        return;
    // A plain absence with an empty quantity counts as 1, and that text is filled in and stored as
    // typed.
    if (edqtdF->text().trimmed().isEmpty())
        edqtdF->setText(QStringLiteral("1"));
    const auto date = m_dataFalta->date();
    auto days = moneyFromText(edqtdF->text());
    if (!m_key || !date || !days)
        return;
    if (!recorded(addAbsence(m_db, Employee{*m_key, m_name}, *date, *days, edqtdF->text(), false,
                             {}, m_user)))
        return;
    edqtdF->clear();
    medatafalta->setFocus();
}

void TFrmCadFornecedores::edobsFExit()
{
    if (!rbfaltaJ->isChecked())
        return;
    const auto date = m_dataFalta->date();
    const QString remark = edobsF->text().trimmed();
    // A justified absence needs a date, a quantity and a remark; any one missing records nothing.
    if (!m_key || !date || edqtdF->text().trimmed().isEmpty() || remark.isEmpty())
        return;
    auto days = moneyFromText(edqtdF->text());
    if (!days)
        return;
    if (!recorded(addAbsence(m_db, Employee{*m_key, m_name}, *date, *days, edqtdF->text(), true,
                             remark, m_user)))
        return;
    edqtdF->clear();
    edobsF->clear();
    medatafalta->setFocus();
}

void TFrmCadFornecedores::DBGrid3DblClick()
{
    deleteCurrentRecord(DBGrid3, m_absences, deleteAbsence);
}

void TFrmCadFornecedores::edqtdHEExit()
{
    const auto date = m_dataHE->date();
    const QString quantity = edqtdHE->text().trimmed();
    // Overtime needs a person, a date and a quantity.
    if (!m_key || !date || quantity.isEmpty())
        return;
    auto hours = moneyFromText(quantity);
    if (!hours)
        return;
    if (!recorded(addOvertime(m_db, Employee{*m_key, m_name}, *date, *hours, quantity, m_user)))
        return;
    // Unlike the other records, both the quantity and the date are cleared after recording.
    edqtdHE->clear();
    medataHE->clear();
}

void TFrmCadFornecedores::DBGrid4DblClick()
{
    deleteCurrentRecord(DBGrid4, m_overtime, deleteOvertime);
}

void TFrmCadFornecedores::RadioButton5Click()
{
    auto sellers = sellersForBranches(m_db);
    if (!sellers) {
        reportError(sellers.error());
        return;
    }
    // The seller rows are kept, so that Atualizar can read the selected seller's key by grid row.
    m_sellers = *sellers;
    setRows(m_sellerModel, {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Filial")},
            m_sellers, [](const Row& r) {
                return QStringList{r["codigo"].toString(), r["nome"].toString(),
                                   r["empresa"].toString()};
            });
    DBGrid5->resizeColumnsToContents();
}

void TFrmCadFornecedores::cbfilial2Exit()
{
    const QString text = cbfilial2->currentText().trimmed();
    if (text.isEmpty())
        return;
    auto found = branchByName(m_db, text);
    // The warning appears only when the lookup succeeds and finds no branch; a failed lookup is
    // silent here.
    if (found && !found->has_value())
        noticeOnExit(QStringLiteral("Filial não Cadastrada!"));
}

void TFrmCadFornecedores::BitBtn7Click()
{
    const int index = currentRow(DBGrid5);
    const QString branch = cbfilial2->currentText().trimmed();
    // Nothing happens without a branch name and a selected seller.
    if (branch.isEmpty() || index < 0 || index >= m_sellers.size())
        return;
    auto code = branchByName(m_db, branch);
    if (!code) {
        reportError(code.error());
        return;
    }
    if (!code->has_value()) {
        messages().show(QStringLiteral("Filial não Cadastrada!"), kAtencao, MsgIcon::Information,
                        MsgButtons::Ok);
        return;
    }
    const qint64 seller = m_sellers[index]["codigo"].toLongLong();
    // assignBranch takes the seller and the branch key; any failure is reported and the list is
    // not reloaded.
    if (Status s = assignBranch(m_db, seller, **code); !s) {
        reportError(s.error());
        return;
    }
    // The list is reloaded to show the new branch, and the same seller is selected again by key.
    RadioButton5Click();
    for (int i = 0; i < m_sellers.size(); ++i)
        if (m_sellers[i]["codigo"].toLongLong() == seller)
            DBGrid5->selectRow(i);
}

void TFrmCadFornecedores::BitBtn3Click()
{
    if (!m_key) {
        messages().show(QStringLiteral("Consulte um Funcionário(a)!"), kAtencao,
                        MsgIcon::Information, MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_searchTab);
        return;
    }
    // The letter uses the stored row rather than the fields. The one exception is the admission
    // date, which comes from the field text as shown.
    auto person = loadProducer(m_db, *m_key);
    if (!person) {
        reportError(person.error());
        return;
    }
    if (!person->has_value())
        return;
    auto params = loadParameters(m_db);
    // If the parameters cannot be read, the letter is addressed to an empty company name.
    const QString company = params ? params->razaoSocial : QString();
    report::Report(resignationNoticeReport(),
                   resignationNoticeLines(**person, company, medtadmissao->text()))
        .preview(this);
}
