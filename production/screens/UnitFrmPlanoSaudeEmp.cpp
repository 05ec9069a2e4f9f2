/*
 * Runs the company health plan proposal dialog. A Consulta tab searches proposals; the other tabs
 * hold the company (Estipulante), its holders (Titular), each holder's dependants (Dependente) and
 * notes (Histórico). Company, holder and dependant each keep their own Browse/Insert/Change mode,
 * which switches their panel and buttons, and trackEditing tells DiscardGuard whether any of the
 * three is editing. m_code is the loaded proposal and m_holderCode the chosen holder. The holder
 * list needs m_code, and the dependant list needs both codes. Widgets are read into forms for the
 * arvo functions, and field checks run on focus-out from eventFilter.
 */
#include "production/screens/UnitFrmPlanoSaudeEmp.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "production/screens/ProposalScreenKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace arvo;
using namespace arvo::proposalscreen;

namespace {

// Wraps lineEdit with a Qt input mask, so the text the widget returns includes the mask's literal
// characters.
QLineEdit* masked(const char* name, const char* mask)
{
    auto* e = lineEdit(name);
    e->setInputMask(QString::fromLatin1(mask));
    return e;
}

// The button is created without a parent. It is reparented when a layout installed on a widget
// adds it, as radioGroup does.
QRadioButton* radio(const char* name, const QString& text)
{
    auto* r = new QRadioButton(text);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QCheckBox* check(const char* name, const QString& text)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Puts the buttons side by side in a titled box. The QButtonGroup is owned by the box and keeps at
// most one of the listed buttons checked, whatever their parents.
QGroupBox* radioGroup(const char* name, const QString& title, const QList<QRadioButton*>& buttons)
{
    auto* g = new QGroupBox(title);
    g->setObjectName(QString::fromLatin1(name));
    auto* l = new QHBoxLayout(g);
    auto* exclusive = new QButtonGroup(g);
    for (QRadioButton* b : buttons) {
        l->addWidget(b);
        exclusive->addButton(b);
    }
    return g;
}

/// A stored telephone for the mask "(99)09999-9999": a ten-digit number leaves the optional
/// digit blank, so its digits land in their places.
QString phoneText(const QString& digits)
{
    // Example: the ten digits "1133334444" become "11_33334444", which leaves the mask's optional
    // digit blank. A string of any other length, such as eleven digits or an empty string, is
    // returned unchanged.
    return digits.size() == 10 ? digits.left(2) + QLatin1Char('_') + digits.mid(2) : digits;
}

/// Lays out label/field pairs on a grid, `columns` pairs per line.
class FormGrid
{
public:
    // The grid is borrowed, not owned. Each logical column uses two grid columns, one for the
    // label and one for the field.
    FormGrid(QGridLayout* g, int columns) : m_g(g), m_columns(columns) {}
    // Places a label and its field at the cursor, then advances the cursor by span. The label's
    // buddy is set to the field, so a mnemonic in the label moves focus to it.
    void add(const QString& label, QWidget* field, int span = 1)
    {
        // The pair moves to a fresh line when it would not fit. Example with 4 columns: m_col 3
        // and span 2 gives 5 > 4, so the pair goes to the next row at column 0. A span larger than
        // m_columns still starts a fresh line and widens the grid.
        if (m_col + span > m_columns) {
            ++m_row;
            m_col = 0;
        }
        auto* l = new QLabel(label);
        l->setBuddy(field);
        m_g->addWidget(l, m_row, m_col * 2);
        // The field spans span*2-1 grid columns, covering the label slots of the columns it takes.
        // Example: span 3 at m_col 1 puts the label at grid column 2 and the field over columns 3
        // to 7.
        m_g->addWidget(field, m_row, m_col * 2 + 1, 1, span * 2 - 1);
        m_col += span;
    }
    // Like add, but with no label: the widget takes all span*2 grid columns, starting on the label
    // slot.
    void addWide(QWidget* w, int span)
    {
        if (m_col + span > m_columns) {
            ++m_row;
            m_col = 0;
        }
        m_g->addWidget(w, m_row, m_col * 2, 1, span * 2);
        m_col += span;
    }

private:
    QGridLayout* m_g;
    int m_columns;
    // The cursor: m_row is the current grid line and m_col the next free logical column on it.
    int m_row = 0;
    int m_col = 0;
};

// The blank first entry lets index 0 mean "not set". Each other entry starts with the one-letter
// code that pickByLetter matches against stored values.
const QStringList kEstCivil = {QString(),
                               QStringLiteral("S-SOLTEIRO"),
                               QStringLiteral("C-CASADO"),
                               QStringLiteral("V-VIÚVO"),
                               QStringLiteral("D-DIVORCIADO"),
                               QStringLiteral("O-OUTROS")};

// Selects the entry whose text starts with the first character of letter, skipping the blank entry
// at index 0. With several matches the last one wins. Example: "C" or "CASADO" selects "C-CASADO"
// at index 2; an empty or unmatched letter leaves index 0.
void pickByLetter(QComboBox* combo, const QString& letter)
{
    int index = 0;
    for (int i = 1; i < combo->count(); ++i) {
        if (!letter.isEmpty() && combo->itemText(i).startsWith(letter.left(1)))
            index = i;
    }
    combo->setCurrentIndex(index);
}

} // namespace

// Widgets are built first and only then filled and put into Browse, because the clear and mode
// helpers touch widgets from every tab.
TFrmPlanoSaudeEmp::TFrmPlanoSaudeEmp(Db& db, QString currentUser, PlanoSaudeEmpHooks hooks,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_user(std::move(currentUser)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmPlanoSaudeEmp"));
    setWindowTitle(QStringLiteral("Plano de Saúde Empresarial"));
    // askText is given a default so that DBGridPConjugate and DBGrid1Cancel can call it without
    // checking. reconnect and pickProfissao stay optional and are tested before each use.
    if (!m_hooks.askText)
        m_hooks.askText = inputDialogAsker(this);

    // The consult tab is built first because its builder is where m_edpesquisa and m_grid1 get
    // assigned. buildCompanyTab creates m_btgravar, which layOutScreen receives below.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_consultTab = buildConsultTab();
    m_companyTab = buildCompanyTab();
    m_holderTab = buildHolderTab();
    m_dependantTab = buildDependantTab();
    m_historyTab = buildHistoryTab();
    layOutScreen(this, m_tabs,
                 {{m_consultTab, QStringLiteral("Consulta")},
                  {m_companyTab, QStringLiteral("Estipulante")},
                  {m_holderTab, QStringLiteral("Titular")},
                  {m_dependantTab, QStringLiteral("Dependente")},
                  {m_historyTab, QStringLiteral("Histórico")}},
                 1100, 700, m_btgravar);
    // This line relies on layOutScreen having given the dialog a layout, since layout() is
    // dereferenced without a check.
    layout()->addWidget(keyHintLine({QStringLiteral("F12 gravar"), QStringLiteral("ESC sair"),
                                     QStringLiteral("F10 consultar (Profissão)"),
                                     QStringLiteral("Consulta: F5 atualizar contas a receber"),
                                     QStringLiteral("Titulares: F12 conjugar terceiro")}));

    // The combo lists are filled before clearCompanyFields runs, so that clearing blanks the edit
    // text of combos that already hold their items.
    fillLists();
    clearCompanyFields();
    clearHolderFields();
    clearDependantFields();
    // Company Browse mode also runs applyPermission, so the user's access level is applied from
    // the start.
    setMode(Mode::Browse);
    setHolderMode(Mode::Browse);
    setDependantMode(Mode::Browse);
    m_tabs->setCurrentWidget(m_consultTab);
    // A zero-delay timer puts focus on the search box once the event loop runs, after the dialog
    // is shown. Using m_edpesquisa as the context object drops the call if that widget is gone.
    QTimer::singleShot(0, m_edpesquisa, [e = m_edpesquisa]() { e->setFocus(); });
}

// ---- building -----------------------------------------------------------------------------

QWidget* TFrmPlanoSaudeEmp::buildCompanyTab()
{
    // m_panel holds every company field, so setMode can enable or disable them all at once.
    auto* tab = new QWidget;
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pnestipulante"));
    auto* g = new QGridLayout(m_panel);
    // Four label/field pairs per line, which is eight grid columns.
    FormGrid f(g, 4);

    m_mecgc = masked("mecgc", masks::kCnpj);
    m_ednomeS = lineEdit("ednomeS", 70);
    m_edfantasia = lineEdit("edfantasia", 40);
    m_EdContatoS = lineEdit("EdContatoS", 30);
    m_edenderecoS = lineEdit("edenderecoS", 70);
    m_edbairroS = lineEdit("edbairroS", 30);
    m_edcidadeS = lineEdit("edcidadeS", 40);
    m_cbestadoS = nameCombo("cbestadoS");
    m_mecepS = masked("mecepS", masks::kCep);
    m_mefone1S = masked("mefone1S", masks::kPhone);
    m_mefone2S = masked("mefone2S", masks::kPhone);
    m_mefone3S = masked("mefone3S", masks::kPhone);
    m_edemailS = lineEdit("edemailS", 40, false);
    m_edhomeS = lineEdit("edhomeS", 40, false);
    m_cbproduto = nameCombo("cbproduto");
    m_rb3a29 = radio("rb3a29", QStringLiteral("2 a 29"));
    m_rb30a99 = radio("rb30a99", QStringLiteral("30 a 99"));
    m_rb100a199 = radio("rb100a199", QStringLiteral("100 a 199"));
    m_rb1titular = radio("rb1titular", QStringLiteral("1 Titular"));
    m_rbmais1titular = radio("rbmais1titular", QStringLiteral("Mais de 1 Titular"));
    m_cbvendedor = nameCombo("cbvendedor");
    m_cbstatus = nameCombo("cbstatus");
    m_edproposta = lineEdit("edproposta", 15);
    m_cbseguradora = nameCombo("cbseguradora");
    m_edvlrcomissionado = lineEdit("edvlrcomissionado");
    makeMoneyField(m_edvlrcomissionado);
    m_meproducao = masked("meproducao", masks::kDate);
    m_meefetivacao = masked("meefetivacao", masks::kDate);
    m_mevencto1a = masked("mevencto1a", masks::kDate);
    m_edvlr1a = lineEdit("edvlr1a");
    makeMoneyField(m_edvlr1a);
    m_mepgto1a = masked("mepgto1a", masks::kDate);
    m_edvlrparcelas = lineEdit("edvlrparcelas");
    makeMoneyField(m_edvlrparcelas);
    // These three dates get a DateField. The effective date (m_meefetivacao) does not get one; it
    // is checked by meefetivacaoExit against the production date instead.
    for (QLineEdit* d : {m_meproducao, m_mevencto1a, m_mepgto1a})
        new DateField(d, false);
    m_cbprodutor = nameCombo("cbprodutor");
    m_cbsupervisor = nameCombo("cbsupervisor");
    m_ed18 = lineEdit("ed18", 6);
    // The validator's 0..999999 range and the six-character limit both cap the life counts at six
    // digits. Blanks are turned into "0" on focus-out and by readForm.
    m_ed18->setValidator(new QIntValidator(0, 999999, m_ed18));
    makeNumeric(m_ed18);
    m_ed23 = lineEdit("ed23", 6);
    m_ed23->setValidator(new QIntValidator(0, 999999, m_ed23));
    makeNumeric(m_ed23);
    m_edcontrato = lineEdit("edcontrato", 15);
    m_edcontratoii = lineEdit("edcontratoii", 15);
    m_cbacomodacao = fixedCombo("cbacomodacao", {QString(), QStringLiteral("ENFERMARIA"),
                                                 QStringLiteral("APARTAMENTO"), QStringLiteral("MIXTO")});
    m_edreembolso = lineEdit("edreembolso", 2);
    // Reembolso accepts only 0 to 99.
    m_edreembolso->setValidator(new QIntValidator(0, 99, m_edreembolso));
    m_rbopcional = radio("rbopcional", QStringLiteral("Opcional"));
    m_rbcompulsorio = radio("rbcompulsorio", QStringLiteral("Compulsório"));
    m_cbadministradora = nameCombo("cbadministradora");
    m_chpagarvital = check("chpagarvital", QStringLiteral("Pagar Vitalicio"));

    // Trace of the first lines: CNPJ takes column 0 and Nome spans 3 to fill row 0. Fantasia (span
    // 2) starts row 1 and Contato fills it. Endereço and Bairro make row 2.
    f.add(QStringLiteral("CNPJ"), m_mecgc);
    f.add(QStringLiteral("Nome"), m_ednomeS, 3);
    f.add(QStringLiteral("Fantasia"), m_edfantasia, 2);
    f.add(QStringLiteral("Contato"), m_EdContatoS, 2);
    f.add(QStringLiteral("Endereço"), m_edenderecoS, 2);
    f.add(QStringLiteral("Bairro"), m_edbairroS, 2);
    f.add(QStringLiteral("Cidade"), m_edcidadeS);
    f.add(QStringLiteral("Estado"), m_cbestadoS);
    f.add(QStringLiteral("CEP"), m_mecepS);
    f.add(QStringLiteral("Telefones"), m_mefone1S);
    // Phones 2 and 3 get empty labels so all three line up after the single "Telefones" caption.
    f.add(QString(), m_mefone2S);
    f.add(QString(), m_mefone3S);
    f.add(QStringLiteral("E-mail"), m_edemailS);
    f.add(QStringLiteral("Home Page"), m_edhomeS);
    f.add(QStringLiteral("Produto"), m_cbproduto, 2);
    f.addWide(radioGroup("rgtipospg", QStringLiteral("Tipo de PME/SPG"), {m_rb3a29, m_rb30a99, m_rb100a199}), 2);
    f.addWide(radioGroup("rgntitular", QStringLiteral("Nº de Titulares"), {m_rb1titular, m_rbmais1titular}), 2);
    f.add(QStringLiteral("Produtor"), m_cbvendedor);
    f.add(QStringLiteral("Status"), m_cbstatus);
    f.add(QStringLiteral("Proposta"), m_edproposta);
    f.add(QStringLiteral("CIA"), m_cbseguradora);
    f.add(QStringLiteral("Vlr Comis."), m_edvlrcomissionado);
    f.add(QStringLiteral("Produção"), m_meproducao);
    f.add(QStringLiteral("Vigência"), m_meefetivacao);
    f.add(QStringLiteral("Vencto 1ª"), m_mevencto1a);
    f.add(QStringLiteral("Vlr 1ª Parc."), m_edvlr1a);
    f.add(QStringLiteral("Pagto 1ª"), m_mepgto1a);
    f.add(QStringLiteral("Vlr Parcelas"), m_edvlrparcelas);
    f.add(QStringLiteral("Repasse"), m_cbprodutor);
    f.add(QStringLiteral("Supervisor"), m_cbsupervisor);
    f.add(QStringLiteral("Vidas Saúde"), m_ed18);
    f.add(QStringLiteral("Vidas Dental"), m_ed23);
    f.add(QStringLiteral("Contrato Saúde"), m_edcontrato);
    f.add(QStringLiteral("Contrato Dental"), m_edcontratoii);
    f.add(QStringLiteral("Acomodação"), m_cbacomodacao);
    f.add(QStringLiteral("Reembolso"), m_edreembolso);
    f.addWide(radioGroup("rgtipoadesao", QStringLiteral("Tipo de Adesão"), {m_rbopcional, m_rbcompulsorio}), 1);
    f.add(QStringLiteral("Administradora"), m_cbadministradora, 2);
    f.addWide(m_chpagarvital, 1);

    // These editors are watched by eventFilter: CNPJ lookup, city defaults and accent removal, the
    // effective-date check, the jump to Gravar, and zero-filling the life counts.
    for (QWidget* w : {static_cast<QWidget*>(m_mecgc), static_cast<QWidget*>(m_edcidadeS),
                       static_cast<QWidget*>(m_meefetivacao), static_cast<QWidget*>(m_edhomeS),
                       static_cast<QWidget*>(m_ed18), static_cast<QWidget*>(m_ed23),
                       static_cast<QWidget*>(m_edemailS)})
        w->installEventFilter(this);
    // Focus events go to a combo's inner line edit, not to the combo. eventFilter gets back to the
    // combo through the editor's parentWidget. lineEdit() is dereferenced here, so these combos
    // must be editable.
    for (QComboBox* c : {m_cbproduto, m_cbvendedor, m_cbseguradora, m_cbprodutor, m_cbsupervisor,
                         m_cbadministradora})
        c->lineEdit()->installEventFilter(this);

    // The code label starts at the zero-padded 0 that marks "no proposal loaded".
    m_lbcodigo = new QLabel(zeroPadded(0));
    m_lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Código:")));
    header->addWidget(m_lbcodigo);
    header->addStretch();

    m_btconectar = button("btconectar", QStringLiteral("Conectar"),
                          QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    m_btantecipa = button("btantecipa", QStringLiteral("Antecipar Comissão"),
                          QStringLiteral("Antecipar Comissão"));
    m_btnovo = button("btnovo", QStringLiteral("Novo"));
    m_btgravar = button("btgravar", QStringLiteral("Gravar"));
    m_btalterar = button("btalterar", QStringLiteral("Alterar"));
    m_btexcluir = button("btexcluir", QStringLiteral("Excluir"));
    m_btrelatorio = button("btrelatorio", QStringLiteral("Relatório"));
    m_btsair = button("btsair", QStringLiteral("Sair"));
    connect(m_btconectar, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btconectarClick);
    connect(m_btantecipa, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btantecipaClick);
    connect(m_btnovo, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btnovoClick);
    connect(m_btgravar, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btgravarClick);
    connect(m_btalterar, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btalterarClick);
    connect(m_btexcluir, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btexcluirClick);
    connect(m_btrelatorio, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btrelatorioClick);
    connect(m_btsair, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btsairClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btconectar, m_btantecipa, m_btnovo, m_btgravar, m_btalterar,
                           m_btexcluir, m_btrelatorio, m_btsair})
        buttons->addWidget(b);
    buttons->addStretch();

    // Header on top, then the field panel. The stretch pushes the button row to the bottom of the
    // tab.
    auto* v = new QVBoxLayout(tab);
    v->addLayout(header);
    v->addWidget(m_panel);
    v->addStretch();
    v->addLayout(buttons);
    return tab;
}

// Builds the holder tab: a header that mirrors the company and the selected holder, a field panel
// that setHolderMode enables, the holder grid, and its buttons.
QWidget* TFrmPlanoSaudeEmp::buildHolderTab()
{
    auto* tab = new QWidget;
    m_lbcnpjP = new QLabel;
    m_lbnomeP = new QLabel;
    m_lbpropostaP = new QLabel;
    m_lbtitular = new QLabel(zeroPadded(0));
    m_lbtitular->setObjectName(QStringLiteral("lbtitular"));
    auto* header = new QHBoxLayout;
    for (const auto& [caption, label] : {std::pair{"CNPJ:", m_lbcnpjP}, std::pair{"Nome:", m_lbnomeP},
                                         std::pair{"Proposta:", m_lbpropostaP},
                                         std::pair{"Titular:", m_lbtitular}}) {
        header->addWidget(new QLabel(QString::fromUtf8(caption)));
        // The name label gets stretch 2 so long company names have room. The other header labels
        // take no stretch.
        header->addWidget(label, label == m_lbnomeP ? 2 : 0);
    }
    header->addStretch();

    m_panelP = new QWidget;
    m_panelP->setObjectName(QStringLiteral("pntitular"));
    auto* g = new QGridLayout(m_panelP);
    FormGrid f(g, 4);
    m_mecpf = masked("mecpf", masks::kCpf);
    m_ednome = lineEdit("ednome", 70);
    m_edrg = lineEdit("edrg", 15);
    m_edorgao = lineEdit("edorgao", 10);
    m_meexpedicao = masked("meexpedicao", masks::kDate);
    m_medtnasc = masked("medtnasc", masks::kDate);
    new DateField(m_meexpedicao, false);
    new DateField(m_medtnasc, false);
    m_cbsexo = fixedCombo("cbsexo", {QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    m_EdEndereco = lineEdit("EdEndereco", 70);
    m_EdBairro = lineEdit("EdBairro", 30);
    m_EdCidade = lineEdit("EdCidade", 40);
    m_cbestado = nameCombo("cbestado");
    m_mecep = masked("mecep", masks::kCep);
    m_Edemail = lineEdit("Edemail", 60, false);
    m_edpeso = lineEdit("edpeso", 5);
    m_edaltura = lineEdit("edaltura", 5);
    m_edprofissao = lineEdit("edprofissao", 6);
    m_edprofissao->setValidator(new QIntValidator(0, 999999, m_edprofissao));
    // The profession code is watched for F10 (pick from a list) and for focus-out, where its name
    // is looked up into m_lbprofissao.
    m_edprofissao->installEventFilter(this);
    m_lbprofissao = new QLabel;
    m_lbprofissao->setObjectName(QStringLiteral("lbprofissao"));
    m_cbestcivil = fixedCombo("cbestcivil", kEstCivil);
    m_ednacionalidade = lineEdit("ednacionalidade", 4);
    m_rbsim = radio("rbsim", QStringLiteral("Sim"));
    m_rbnao = radio("rbnao", QStringLiteral("Não"));
    m_chTempoServico = check("chTempoServico", QStringLiteral("Tempo de Serviço ou Idade"));
    m_chInvalidez = check("chInvalidez", QStringLiteral("Invalidez"));
    m_edmae = lineEdit("edmae", 50);
    // NÃO is index 0 and SIM index 1. DBGridPClick relies on this when it maps a stored "SIM" to
    // index 1.
    m_cbcarenciaP = fixedCombo("cbcarenciaP", {QStringLiteral("NÃO"), QStringLiteral("SIM")});
    m_edconvenioP = lineEdit("edconvenioP", 20, false);

    f.add(QStringLiteral("CPF"), m_mecpf);
    f.add(QStringLiteral("Nome"), m_ednome, 3);
    f.add(QStringLiteral("RG"), m_edrg);
    f.add(QStringLiteral("Órgão"), m_edorgao);
    f.add(QStringLiteral("Expedição"), m_meexpedicao);
    f.add(QStringLiteral("Data Nasc"), m_medtnasc);
    f.add(QStringLiteral("Sexo"), m_cbsexo);
    f.add(QStringLiteral("Endereço"), m_EdEndereco, 3);
    f.add(QStringLiteral("Bairro"), m_EdBairro);
    f.add(QStringLiteral("Cidade"), m_EdCidade);
    f.add(QStringLiteral("Estado"), m_cbestado);
    f.add(QStringLiteral("CEP"), m_mecep);
    f.add(QStringLiteral("E-mail"), m_Edemail, 2);
    f.add(QStringLiteral("Peso"), m_edpeso);
    f.add(QStringLiteral("Altura"), m_edaltura);
    f.add(QStringLiteral("Profissão"), m_edprofissao);
    f.addWide(m_lbprofissao, 1);
    f.add(QStringLiteral("Estado Civil"), m_cbestcivil);
    f.add(QStringLiteral("Nacionalidade"), m_ednacionalidade);
    f.addWide(radioGroup("rgaposentado", QStringLiteral("Aposentado"), {m_rbsim, m_rbnao}), 1);
    auto* reasons = new QGroupBox(QStringLiteral("Motivo da Aposentadoria"));
    auto* rl = new QHBoxLayout(reasons);
    rl->addWidget(m_chTempoServico);
    rl->addWidget(m_chInvalidez);
    f.addWide(reasons, 2);
    f.add(QStringLiteral("Nome da Mãe"), m_edmae, 2);
    f.add(QStringLiteral("Carência"), m_cbcarenciaP);
    f.add(QStringLiteral("Convênio"), m_edconvenioP);

    m_modelP = new QStandardItemModel(this);
    // listHolders fills the columns in this order. Both Código and Titular show the holder's code,
    // and Proposta shows its seguro value.
    m_gridP = grid("DBGridP", m_modelP,
                   {QStringLiteral("Código"), QStringLiteral("CPF"), QStringLiteral("Nome"),
                    QStringLiteral("Sexo"), QStringLiteral("Nascimento"), QStringLiteral("RG"),
                    QStringLiteral("Emissão RG"), QStringLiteral("Proposta"), QStringLiteral("Titular"),
                    QStringLiteral("Carência"), QStringLiteral("Convênio"), QStringLiteral("Tipo")});
    m_gridP->setToolTip(QStringLiteral("Pressione DEL para Excluir o Registro"));
    // The holder grid is watched for Delete (remove a holder) and F12 (conjugate).
    m_gridP->installEventFilter(this);
    connect(m_gridP, &QTableView::clicked, this, &TFrmPlanoSaudeEmp::DBGridPClick);
    // A double click loads the holder, as a single click does, and then opens the dependant tab
    // for that holder.
    connect(m_gridP, &QTableView::doubleClicked, this, [this]() {
        DBGridPClick();
        m_tabs->setCurrentWidget(m_dependantTab);
    });

    m_btnovoP = button("btnovoP", QStringLiteral("Novo"));
    m_btgravarP = button("btgravarP", QStringLiteral("Gravar"));
    m_btalterarP = button("btalterarP", QStringLiteral("Alterar"));
    m_btsairP = button("btsairP", QStringLiteral("Sair"));
    connect(m_btnovoP, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btnovoPClick);
    connect(m_btgravarP, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btgravarPClick);
    connect(m_btalterarP, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btalterarPClick);
    connect(m_btsairP, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btsairPClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnovoP, m_btgravarP, m_btalterarP, m_btsairP})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* v = new QVBoxLayout(tab);
    v->addLayout(header);
    v->addWidget(m_panelP);
    v->addWidget(m_gridP, 1);
    v->addLayout(buttons);
    return tab;
}

// Builds the dependant tab in the same way as the holder tab. Its header mirrors only the company,
// since dependants always belong to m_holderCode.
QWidget* TFrmPlanoSaudeEmp::buildDependantTab()
{
    auto* tab = new QWidget;
    m_lbcnpjT = new QLabel;
    m_lbnomeT = new QLabel;
    m_lbpropostaT = new QLabel;
    auto* header = new QHBoxLayout;
    for (const auto& [caption, label] : {std::pair{"CNPJ:", m_lbcnpjT}, std::pair{"Nome:", m_lbnomeT},
                                         std::pair{"Proposta:", m_lbpropostaT}}) {
        header->addWidget(new QLabel(QString::fromUtf8(caption)));
        header->addWidget(label, label == m_lbnomeT ? 2 : 0);
    }
    header->addStretch();

    m_panelT = new QWidget;
    m_panelT->setObjectName(QStringLiteral("pnterceiro"));
    auto* g = new QGridLayout(m_panelT);
    FormGrid f(g, 4);
    m_mecpfT = masked("mecpfT", masks::kCpf);
    m_ednomeT = lineEdit("ednomeT", 70);
    // The order matters: DBGridTClick maps a stored "M" to index 1 and "F" to index 2.
    m_cbsexoT = fixedCombo("cbsexoT", {QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    m_medtnascT = masked("medtnascT", masks::kDate);
    new DateField(m_medtnascT, false);
    m_edpesoT = lineEdit("edpesoT", 5);
    m_edalturaT = lineEdit("edalturaT", 5);
    m_cbestcivilT = fixedCombo("cbestcivilT", kEstCivil);
    m_edmaeT = lineEdit("edmaeT", 50);
    m_edparentesco = lineEdit("edparentesco", 15);
    // Index 1 (SIM) is what DBGridTClick picks for a stored "S".
    m_cbcarenciaT = fixedCombo("cbcarenciaT", {QStringLiteral("NÃO"), QStringLiteral("SIM")});
    m_edconvenioT = lineEdit("edconvenioT", 20, false);
    f.add(QStringLiteral("CPF"), m_mecpfT);
    f.add(QStringLiteral("Nome"), m_ednomeT, 3);
    f.add(QStringLiteral("Sexo"), m_cbsexoT);
    f.add(QStringLiteral("Data Nasc"), m_medtnascT);
    f.add(QStringLiteral("Peso"), m_edpesoT);
    f.add(QStringLiteral("Altura"), m_edalturaT);
    f.add(QStringLiteral("Estado Civil"), m_cbestcivilT);
    f.add(QStringLiteral("Parentesco"), m_edparentesco);
    f.add(QStringLiteral("Nome da Mãe"), m_edmaeT, 2);
    f.add(QStringLiteral("Carência"), m_cbcarenciaT);
    f.add(QStringLiteral("Convênio"), m_edconvenioT);

    m_modelT = new QStandardItemModel(this);
    // listDependants appends cells in exactly this column order.
    m_gridT = grid("DBGridT", m_modelT,
                   {QStringLiteral("Nome"), QStringLiteral("CPF"), QStringLiteral("Sexo"),
                    QStringLiteral("Nascimento"), QStringLiteral("Peso"), QStringLiteral("Altura"),
                    QStringLiteral("Parentesco"), QStringLiteral("Mãe"), QStringLiteral("Carência"),
                    QStringLiteral("Convênio")});
    m_gridT->setToolTip(QStringLiteral("Pressione DEL para Excluir o Registro"));
    // Watched for Delete, which removes the selected dependant.
    m_gridT->installEventFilter(this);
    connect(m_gridT, &QTableView::clicked, this, &TFrmPlanoSaudeEmp::DBGridTClick);

    m_btnovoT = button("btnovoT", QStringLiteral("Novo"));
    m_btgravarT = button("btgravarT", QStringLiteral("Gravar"));
    m_btalterarT = button("btalterarT", QStringLiteral("Alterar"));
    m_btsairT = button("btsairT", QStringLiteral("Sair"));
    connect(m_btnovoT, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btnovoTClick);
    connect(m_btgravarT, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btgravarTClick);
    connect(m_btalterarT, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btalterarTClick);
    connect(m_btsairT, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btsairTClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnovoT, m_btgravarT, m_btalterarT, m_btsairT})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* v = new QVBoxLayout(tab);
    v->addLayout(header);
    v->addWidget(m_panelT);
    v->addWidget(m_gridT, 1);
    v->addLayout(buttons);
    return tab;
}

// Takes the widgets of the shared history panel and keeps pointers to them for listHistory and
// btincluirClick.
QWidget* TFrmPlanoSaudeEmp::buildHistoryTab()
{
    const HistoryPanel p = buildHistoryPanel(this, QStringLiteral("Estipulante:"));
    m_lbnomeH = p.name;
    m_edobservacao = p.observacao;
    m_medataobs = p.data;
    // The date box gets the date mask and a DateField here, as the company and holder dates do.
    m_medataobs->setInputMask(QString::fromLatin1(masks::kDate));
    new DateField(m_medataobs, false);
    m_mehoraobs = p.hora;
    m_model3 = p.model;
    m_grid3 = p.grid;
    connect(p.incluir, &QPushButton::clicked, this, &TFrmPlanoSaudeEmp::btincluirClick);
    // The history tab's Sair closes the whole dialog directly, without the DiscardGuard check that
    // the mode buttons use.
    connect(p.sair, &QPushButton::clicked, this, &QDialog::reject);
    return p.tab;
}

// Builds the search tab. kinds maps each option button, by position, to the PmeSearch value that
// runSearch sends.
QWidget* TFrmPlanoSaudeEmp::buildConsultTab()
{
    const ConsultPanel p = buildConsultPanel(
        this,
        {{"rbproposta", QStringLiteral("Proposta")},
         {"rbcontrato", QStringLiteral("Contrato")},
         {"rbnome", QStringLiteral("Nome")},
         {"rbfantasia", QStringLiteral("Fantasia")},
         {"rbcnpj", QStringLiteral("CNPJ")},
         {"rbgeral", QStringLiteral("Geral")}},
        2, QStringLiteral("Efetivação"),
        {QStringLiteral("Pressione: F12 - Atualizar Apólice na Conta do Produtor"),
         QStringLiteral("Pressione: F3 para Cancelar a Proposta")});
    // kinds is indexed by the same position as p.options, so the option list above and this array
    // must keep the same order. p.options must hold no more than these six entries.
    const PmeSearch kinds[] = {PmeSearch::Proposta, PmeSearch::Contrato, PmeSearch::Nome,
                               PmeSearch::Fantasia, PmeSearch::Cnpj,     PmeSearch::Geral};
    for (int i = 0; i < p.options.size(); ++i) {
        // m_edpesquisa is only read when an option is clicked, by which time it has been assigned
        // just below. Geral searches at once with an empty text and moves focus to the grid; every
        // other option waits for typed text.
        connect(p.options[i], &QRadioButton::clicked, this, [this, option = kinds[i]]() {
            m_edpesquisa->clear();
            if (option == PmeSearch::Geral) {
                runSearch();
                m_grid1->setFocus();
            } else {
                m_edpesquisa->setFocus();
            }
        });
        // m_options keeps each button with its search kind for runSearch.
        m_options << qMakePair(kinds[i], p.options[i]);
    }
    m_edpesquisa = p.pesquisa;
    m_edpesquisa->installEventFilter(this);
    connect(p.sair, &QPushButton::clicked, this, &QDialog::reject);
    m_model1 = p.model;
    m_grid1 = p.grid;
    // The result grid is watched for Enter (open), F3 (cancel), F5 (regenerate receivables) and
    // F12 (update the producer ledger).
    m_grid1->installEventFilter(this);
    connect(m_grid1, &QTableView::doubleClicked, this, &TFrmPlanoSaudeEmp::DBGrid1DblClick);
    m_gauge = p.gauge;
    m_lbstatus = p.status;
    return p.tab;
}

// Loads every pick list in one call and fills the combos; both state combos share the states list.
void TFrmPlanoSaudeEmp::fillLists()
{
    auto lists = loadProposalLists(m_db);
    // If loading fails, the error is shown and every combo stays empty, and name checks on
    // focus-out will then report the names as not registered.
    if (!lists) {
        showError(lists.error());
        return;
    }
    fillCombos({
        {m_cbadministradora, lists->administradoras}, {m_cbproduto, lists->produtos},
        {m_cbstatus, lists->status},                 {m_cbvendedor, lists->vendedores},
        {m_cbsupervisor, lists->supervisores},       {m_cbprodutor, lists->produtores},
        {m_cbseguradora, lists->seguradoras},        {m_cbestadoS, lists->estados},
        {m_cbestado, lists->estados}});
    tellFirstSteps(this, *lists);
}

// ---- states -------------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::setMode(Mode mode)
{
    // Browse enables the navigation buttons and locks the company panel and Gravar. Insert and
    // Change do the opposite, and Sair becomes Cancelar.
    m_mode = mode;
    const bool browsing = mode == Mode::Browse;
    for (QPushButton* b : {m_btnovo, m_btalterar, m_btexcluir, m_btrelatorio, m_btantecipa})
        b->setEnabled(browsing);
    m_btgravar->setEnabled(!browsing);
    m_panel->setEnabled(!browsing);
    m_btsair->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    trackEditing();
    // applyPermission runs after the Browse enabling, so its rule can disable Novo, Alterar and
    // Excluir again.
    if (browsing)
        applyPermission();
}

// Looks up the user's PME level and maps it to a button rule. Leave keeps what setMode set; Enable
// enables Novo, Alterar and Excluir; any other rule disables them. Relatório and Antecipar are
// never touched here.
void TFrmPlanoSaudeEmp::applyPermission()
{
    auto level = pmeLevel(m_db, m_user);
    if (!level)
        return; // the buttons stay as they are
    const PmeButtons rule = pmeButtonsForLevel(*level);
    if (rule == PmeButtons::Leave)
        return;
    // With a non-Leave rule, the three buttons are enabled only when the rule is Enable.
    for (QPushButton* b : {m_btnovo, m_btalterar, m_btexcluir})
        b->setEnabled(rule == PmeButtons::Enable);
}

// Holder panel counterpart of setMode, with no permission step; Sair/Cancelar acts on holder edits
// only.
void TFrmPlanoSaudeEmp::setHolderMode(Mode mode)
{
    m_holderMode = mode;
    const bool browsing = mode == Mode::Browse;
    m_btnovoP->setEnabled(browsing);
    m_btalterarP->setEnabled(browsing);
    m_btgravarP->setEnabled(!browsing);
    m_panelP->setEnabled(!browsing);
    m_btsairP->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    trackEditing();
}

void TFrmPlanoSaudeEmp::setDependantMode(Mode mode)
{
    m_depMode = mode;
    const bool browsing = mode == Mode::Browse;
    m_btnovoT->setEnabled(browsing);
    m_btalterarT->setEnabled(browsing);
    m_btgravarT->setEnabled(!browsing);
    m_panelT->setEnabled(!browsing);
    m_btsairT->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    trackEditing();
}

// The dialog counts as editing while any of the three levels is out of Browse, so DiscardGuard
// guards all three together.
void TFrmPlanoSaudeEmp::trackEditing()
{
    DiscardGuard::setEditing(this, m_mode != Mode::Browse || m_holderMode != Mode::Browse ||
                                       m_depMode != Mode::Browse);
}

// Blanks the company panel. Text fields become empty, combos get empty edit text, and the radio
// groups and life counts return to their defaults.
void TFrmPlanoSaudeEmp::clearCompanyFields()
{
    for (QLineEdit* e : {m_mecgc, m_ednomeS, m_edfantasia, m_EdContatoS, m_edenderecoS,
                         m_edbairroS, m_edcidadeS, m_mecepS, m_mefone1S, m_mefone2S, m_mefone3S,
                         m_edemailS, m_edhomeS, m_edproposta, m_edvlrcomissionado, m_meproducao,
                         m_meefetivacao, m_mevencto1a, m_edvlr1a, m_mepgto1a, m_edvlrparcelas,
                         m_edcontrato, m_edcontratoii, m_edreembolso})
        e->clear();
    // "Supervisor" keeps its value for the next proposal.
    for (QComboBox* c : {m_cbestadoS, m_cbproduto, m_cbvendedor, m_cbstatus, m_cbseguradora,
                         m_cbprodutor, m_cbadministradora})
        c->setEditText(QString());
    // Defaults: blank accommodation, zero lives for health and dental, 2 a 29, 1 Titular,
    // Opcional, and Pagar Vitalício unchecked.
    m_cbacomodacao->setCurrentIndex(0);
    m_ed18->setText(QStringLiteral("0"));
    m_ed23->setText(QStringLiteral("0"));
    m_rb3a29->setChecked(true);
    m_rb1titular->setChecked(true);
    m_rbopcional->setChecked(true);
    m_chpagarvital->setChecked(false);
}

// Blanks the holder panel but pre-fills city, state and nationality with fixed defaults instead of
// leaving them empty.
void TFrmPlanoSaudeEmp::clearHolderFields()
{
    for (QLineEdit* e : {m_mecpf, m_ednome, m_edrg, m_edorgao, m_meexpedicao, m_medtnasc,
                         m_EdEndereco, m_EdBairro, m_mecep, m_Edemail, m_edpeso, m_edaltura,
                         m_edprofissao, m_edmae, m_edconvenioP})
        e->clear();
    m_lbprofissao->clear();
    m_EdCidade->setText(QStringLiteral("SAO LUIS"));
    m_cbestado->setEditText(QStringLiteral("MA"));
    m_ednacionalidade->setText(QStringLiteral("BRA"));
    m_cbsexo->setCurrentIndex(0);
    m_cbestcivil->setCurrentIndex(0);
    m_cbcarenciaP->setCurrentIndex(0);
    m_rbnao->setChecked(true);
    m_chTempoServico->setChecked(false);
    m_chInvalidez->setChecked(false);
}

void TFrmPlanoSaudeEmp::clearDependantFields()
{
    for (QLineEdit* e : {m_mecpfT, m_ednomeT, m_medtnascT, m_edpesoT, m_edalturaT, m_edmaeT,
                         m_edparentesco, m_edconvenioT})
        e->clear();
    m_cbsexoT->setCurrentIndex(0);
    m_cbestcivilT->setCurrentIndex(0);
    m_cbcarenciaT->setCurrentIndex(0);
}

// Copies the company's CNPJ, name and proposal into the holder, dependant and history headers, and
// shows m_holderCode on the holder tab. Call it after anything that changes those values.
void TFrmPlanoSaudeEmp::setHeaders()
{
    for (QLabel* l : {m_lbcnpjP, m_lbcnpjT})
        l->setText(m_mecgc->text());
    for (QLabel* l : {m_lbnomeP, m_lbnomeT, m_lbnomeH})
        l->setText(m_ednomeS->text());
    for (QLabel* l : {m_lbpropostaP, m_lbpropostaT})
        l->setText(m_edproposta->text());
    m_lbtitular->setText(zeroPadded(m_holderCode));
}

void TFrmPlanoSaudeEmp::focusControl(const QString& name)
{
    proposalscreen::focusControl(this, m_tabs, name);
}

// Delegates to the shared check on m_code. Callers stop whenever it returns true.
bool TFrmPlanoSaudeEmp::needsProposal()
{
    return proposalscreen::needsProposal(m_code);
}

ProposalContext TFrmPlanoSaudeEmp::context() const
{
    return screenContext(m_user, m_hooks.company);
}

// Shows the refusal as a warning. When the refusal names a field, that field's tab is brought
// forward and the field focused.
void TFrmPlanoSaudeEmp::showRefusal(const ProposalRefusal& r)
{
    showRefusalMessage(r, kFillError, MsgIcon::Warning);
    if (!r.field.isEmpty())
        focusControl(r.field);
}

// ---- Estipulante --------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::btconectarClick()
{
    // Does nothing when no reconnect hook was supplied.
    if (m_hooks.reconnect)
        m_hooks.reconnect();
}

// Starts a new proposal. Besides the company fields, it empties the holder, dependant and history
// grids and the cached rows, so nothing of the previous proposal can still be selected.
void TFrmPlanoSaudeEmp::btnovoClick()
{
    clearCompanyFields();
    m_code = 0;
    m_holderCode = 0;
    m_lbcodigo->setText(zeroPadded(0));
    m_modelP->removeRows(0, m_modelP->rowCount());
    m_modelT->removeRows(0, m_modelT->rowCount());
    m_model3->removeRows(0, m_model3->rowCount());
    m_holders.clear();
    m_dependants.clear();
    setHeaders();
    setMode(Mode::Insert);
    m_tabs->setCurrentWidget(m_companyTab);
    m_mecgc->setFocus();
}

// Editing needs a loaded proposal; needsProposal stops it otherwise.
void TFrmPlanoSaudeEmp::btalterarClick()
{
    if (needsProposal())
        return;
    setMode(Mode::Change);
    m_tabs->setCurrentWidget(m_companyTab);
    m_mecgc->setFocus();
}

void TFrmPlanoSaudeEmp::btrelatorioClick() {}

// In Browse this closes the dialog. While editing, it asks DiscardGuard and then reverts: the
// company fields are blanked and a saved proposal is reloaded from the database.
void TFrmPlanoSaudeEmp::btsairClick()
{
    if (m_mode == Mode::Browse) {
        reject();
        return;
    }
    if (!DiscardGuard::mayDiscard(this))
        return;
    // The code must be taken before it is reset, or the reload below could not happen. An unsaved
    // new proposal (code 0) is just left blank.
    const int code = m_code;
    setMode(Mode::Browse);
    clearCompanyFields();
    m_code = 0;
    m_lbcodigo->setText(zeroPadded(0));
    if (code > 0)
        loadProposal(code);
}

// Snapshots the company panel into a PmeForm. The mode decides insert versus update, and the CNPJ
// is sent as digits only.
PmeForm TFrmPlanoSaudeEmp::readForm() const
{
    PmeForm f;
    f.insert = m_mode == Mode::Insert;
    f.code = m_code;
    f.cnpj = digitsOnly(m_mecgc->text());
    f.nome = m_ednomeS->text();
    f.fantasia = m_edfantasia->text();
    f.contato = m_EdContatoS->text();
    f.endereco = m_edenderecoS->text();
    f.bairro = m_edbairroS->text();
    f.cidade = m_edcidadeS->text();
    f.estado = m_cbestadoS->currentText();
    f.cep = m_mecepS->text();
    f.fone1 = m_mefone1S->text();
    f.fone2 = m_mefone2S->text();
    f.fone3 = m_mefone3S->text();
    f.email = m_edemailS->text();
    f.home = m_edhomeS->text();
    f.produto = m_cbproduto->currentText();
    f.vendedor = m_cbvendedor->currentText();
    f.status = m_cbstatus->currentText();
    f.proposta = m_edproposta->text();
    f.seguradora = m_cbseguradora->currentText();
    f.valor = m_edvlrcomissionado->text();
    f.producao = m_meproducao->text();
    f.efetivacao = m_meefetivacao->text();
    f.vencto1a = m_mevencto1a->text();
    f.valor1a = m_edvlr1a->text();
    f.pgto1a = m_mepgto1a->text();
    f.vlrparcelas = m_edvlrparcelas->text();
    f.produtor = m_cbprodutor->currentText();
    f.supervisor = m_cbsupervisor->currentText();
    f.administradora = m_cbadministradora->currentText();
    // The three size brackets are sent as "1", "2" and "3"; loadProposal reads them back the same
    // way.
    f.tipoSPG = m_rb3a29->isChecked() ? QStringLiteral("1")
                : m_rb30a99->isChecked() ? QStringLiteral("2")
                                         : QStringLiteral("3");
    f.ntitular = m_rb1titular->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    // A blank life count is sent as "0". A text such as "12" is sent as typed.
    f.vidasSaude = m_ed18->text().trimmed().isEmpty() ? QStringLiteral("0") : m_ed18->text();
    f.vidasDental = m_ed23->text().trimmed().isEmpty() ? QStringLiteral("0") : m_ed23->text();
    f.contrato = m_edcontrato->text();
    f.contratoii = m_edcontratoii->text();
    f.acomodacao = m_cbacomodacao->currentText();
    f.reembolso = m_edreembolso->text();
    // Adhesion is sent as "O" for Opcional and "C" for Compulsório.
    f.tipoAdesao = m_rbopcional->isChecked() ? QStringLiteral("O") : QStringLiteral("C");
    f.pagarVital = m_chpagarvital->isChecked();
    return f;
}

// Saves the company, with the wait cursor shown for the duration of the save.
void TFrmPlanoSaudeEmp::btgravarClick()
{
    if (m_mode == Mode::Browse)
        return;
    // If the parameters cannot be loaded, an empty bank account is passed instead of stopping the
    // save.
    auto params = loadParameters(m_db);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto out = savePmeProposal(m_db, readForm(), context(), params ? params->contaBanco : QString());
    QApplication::restoreOverrideCursor();
    if (!out) {
        showError(out.error());
        return;
    }
    // A refusal means the form was rejected, not that the call failed. The mode stays as it is so
    // the user can correct the named field.
    if (out->refusal) {
        showRefusal(*out->refusal);
        return;
    }
    // After a save the returned code is the proposal's code (new or existing). The reload
    // refreshes the fields, holders and history from what was stored.
    m_code = out->code;
    m_lbcodigo->setText(zeroPadded(m_code));
    setMode(Mode::Browse);
    loadProposal(m_code);
    if (!out->receivablesMessage.isEmpty())
        messages().show(out->receivablesMessage, QString(), MsgIcon::None, MsgButtons::Ok);
    m_btnovo->setFocus();
}

// Deletes the loaded proposal after confirmation, then empties every tab and resets both codes to
// 0.
void TFrmPlanoSaudeEmp::btexcluirClick()
{
    // With nothing loaded, the user is sent to the search tab to pick a proposal first.
    if (m_code <= 0) {
        messages().show(QStringLiteral("Selecione um Registro"), kAttention, MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_consultTab);
        m_edpesquisa->setFocus();
        return;
    }
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kAttention,
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (auto st = deletePmeProposal(m_db, m_code, context()); !st) {
        showError(st.error());
        return;
    }
    clearCompanyFields();
    clearHolderFields();
    clearDependantFields();
    m_modelP->removeRows(0, m_modelP->rowCount());
    m_modelT->removeRows(0, m_modelT->rowCount());
    m_model3->removeRows(0, m_model3->rowCount());
    m_holders.clear();
    m_dependants.clear();
    m_code = 0;
    m_holderCode = 0;
    m_lbcodigo->setText(zeroPadded(0));
    setHeaders();
    m_btnovo->setFocus();
}

// The guards run in order: a blocked status shows a message; AMIL, a blank name or an unsaved
// proposal just return; then the user must confirm.
void TFrmPlanoSaudeEmp::btantecipaClick()
{
    if (anticipationBlocked(m_cbstatus->currentText())) {
        messages().show(QStringLiteral("Proposta Cancelada ou Declinada"), kAttention,
                        MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    if (m_cbseguradora->currentText() == QLatin1String("AMIL"))
        return;
    if (m_ednomeS->text().trimmed().isEmpty() || m_code <= 0)
        return;
    if (messages().show(QStringLiteral("Confirma Liberação?"), QStringLiteral("Liberar Comissão"),
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Reloading first makes the seller and producer passed below the stored values rather than any
    // unsaved edits.
    loadProposal(m_code);
    auto out = anticipatePmeCommission(m_db, m_code, m_cbvendedor->currentText(),
                                       m_cbprodutor->currentText(), context());
    if (!out) {
        showError(out.error());
        return;
    }
    // The anticipation step can still report the proposal as blocked, and the same message is
    // shown then.
    if (out->blocked)
        messages().show(QStringLiteral("Proposta Cancelada ou Declinada"), kAttention,
                        MsgIcon::Information, MsgButtons::Ok);
}

// Runs when the CNPJ loses focus, and only while inserting or changing with some digits typed.
void TFrmPlanoSaudeEmp::mecgcExit()
{
    const QString cnpj = digitsOnly(m_mecgc->text());
    if (cnpj.isEmpty() || m_mode == Mode::Browse)
        return;
    // For an invalid CNPJ the user chooses: No returns focus to the field, while Yes keeps it and
    // skips the company lookup.
    if (!isValidCnpj(cnpj)) {
        if (messages().show(QStringLiteral("Deseja Prosseguir?"), QStringLiteral("C.N.P.J. inválido"),
                            MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
            refocus(m_mecgc);
        return;
    }
    // A company already named is not overwritten. Only an empty name is filled from a stored
    // company with the same CNPJ.
    if (!m_ednomeS->text().trimmed().isEmpty())
        return;
    auto found = findPmeCompany(m_db, cnpj);
    if (!found) {
        showError(found.error());
        return;
    }
    // No match means a new company: nothing is filled and no message is shown.
    if (!found->has_value())
        return;
    const Row& r = **found;
    m_ednomeS->setText(r["nome"].toString());
    m_edfantasia->setText(r["fantasia"].toString());
    m_EdContatoS->setText(r["contato"].toString());
    m_edenderecoS->setText(r["endereco"].toString());
    m_edbairroS->setText(r["bairro"].toString());
    m_edcidadeS->setText(r["cidade"].toString());
    m_cbestadoS->setEditText(r["estado"].toString());
    m_mecepS->setText(r["cep"].toString());
    // Stored phones go through phoneText so ten-digit numbers fit the mask.
    m_mefone1S->setText(phoneText(r["fone1"].toString()));
    m_mefone2S->setText(phoneText(r["fone2"].toString()));
    m_mefone3S->setText(phoneText(r["fone3"].toString()));
    m_edemailS->setText(r["email"].toString());
    m_edhomeS->setText(r["home"].toString());
    setHeaders();
}

// Checks the effective date against the production date when the effective date loses focus; an
// empty effective date is not checked.
void TFrmPlanoSaudeEmp::meefetivacaoExit()
{
    if (isEmptyDateText(m_meefetivacao->text()))
        return;
    const QDate effective = QDate::fromString(m_meefetivacao->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate production = QDate::fromString(m_meproducao->text(), QStringLiteral("dd/MM/yyyy"));
    // Both dates must parse as dd/MM/yyyy, so a blank or partial production date also gives "Data
    // Inválida!".
    if (!effective.isValid() || !production.isValid()) {
        messages().show(QStringLiteral("Data Inválida!"), kAttention, MsgIcon::Warning, MsgButtons::Ok);
        refocus(m_meefetivacao);
        return;
    }
    // An effective date earlier than the production date is refused and focus goes back to it. The
    // same day is accepted.
    if (effective < production) {
        messages().show(QStringLiteral("Data da Efetivação Inferior à Data da Produção!!"), kAttention,
                        MsgIcon::Warning, MsgButtons::Ok);
        refocus(m_meefetivacao);
    }
}

// Fills every tab from the stored proposal with this code. An error is shown; an unknown code
// leaves the screen as it was.
void TFrmPlanoSaudeEmp::loadProposal(int code)
{
    auto loaded = loadPme(m_db, code);
    if (!loaded) {
        showError(loaded.error());
        return;
    }
    if (!loaded->has_value())
        return;
    const PmeForm& f = (**loaded).form;
    m_code = f.code;
    m_lbcodigo->setText(zeroPadded(m_code));
    m_mecgc->setText(f.cnpj);
    m_ednomeS->setText(f.nome);
    m_edfantasia->setText(f.fantasia);
    m_EdContatoS->setText(f.contato);
    m_edenderecoS->setText(f.endereco);
    m_edbairroS->setText(f.bairro);
    m_edcidadeS->setText(f.cidade);
    m_cbestadoS->setEditText(f.estado);
    m_mecepS->setText(f.cep);
    m_mefone1S->setText(phoneText(f.fone1));
    m_mefone2S->setText(phoneText(f.fone2));
    m_mefone3S->setText(phoneText(f.fone3));
    m_edemailS->setText(f.email);
    m_edhomeS->setText(f.home);
    m_cbproduto->setEditText(f.produto);
    m_cbvendedor->setEditText(f.vendedor);
    m_cbstatus->setEditText(f.status);
    m_edproposta->setText(f.proposta);
    m_cbseguradora->setEditText(f.seguradora);
    m_edvlrcomissionado->setText(f.valor);
    m_meproducao->setText(f.producao);
    m_meefetivacao->setText(f.efetivacao);
    m_mevencto1a->setText(f.vencto1a);
    m_edvlr1a->setText(f.valor1a);
    m_mepgto1a->setText(f.pgto1a);
    m_edvlrparcelas->setText(f.vlrparcelas);
    m_cbprodutor->setEditText(f.produtor);
    m_cbsupervisor->setEditText(f.supervisor);
    m_cbadministradora->setEditText(f.administradora);
    m_ed18->setText(f.vidasSaude);
    m_ed23->setText(f.vidasDental);
    m_edcontrato->setText(f.contrato);
    m_edcontratoii->setText(f.contratoii);
    // An accommodation not in the list (findText returns -1) falls back to the blank entry at
    // index 0.
    m_cbacomodacao->setCurrentIndex(std::max(0, m_cbacomodacao->findText(f.acomodacao)));
    m_edreembolso->setText(f.reembolso);
    (f.tipoSPG == QLatin1String("1")   ? m_rb3a29
     : f.tipoSPG == QLatin1String("2") ? m_rb30a99
                                       : m_rb100a199)
        ->setChecked(true);
    (f.ntitular == QLatin1String("1") ? m_rb1titular : m_rbmais1titular)->setChecked(true);
    (f.tipoAdesao == QLatin1String("O") ? m_rbopcional : m_rbcompulsorio)->setChecked(true);
    m_chpagarvital->setChecked(f.pagarVital);
    // No holder is selected after a load, so the holder label shows zero and listDependants below
    // only clears the dependant grid.
    m_holderCode = 0;
    setHeaders();
    listHolders();
    listDependants();
    listHistory();
    m_tabs->setCurrentWidget(m_companyTab);
}

// ---- Titular ------------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::listHolders()
{
    // The grid and the cache are emptied first, so with no proposal or a failed query both stay
    // empty.
    m_modelP->removeRows(0, m_modelP->rowCount());
    m_holders.clear();
    if (m_code <= 0)
        return;
    auto rows = arvo::listHolders(m_db, m_code);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // m_holders matches the model row for row. DBGridPClick, DBGridPDelete and DBGridPConjugate
    // index it by the grid's current row.
    m_holders = *rows;
    for (const HolderRow& h : m_holders)
        m_modelP->appendRow(itemRow({zeroPadded(h.code), h.cpf, h.nome, h.sexo, dateText(h.dtnasc), h.rg,
                                     dateText(h.emissaorg), zeroPadded(h.seguro), zeroPadded(h.code),
                                     h.carencia, h.convenio, h.tipo}));
    m_gridP->resizeColumnsToContents();
}

// Loads the clicked holder into the panel and makes it the holder whose dependants are listed.
void TFrmPlanoSaudeEmp::DBGridPClick()
{
    const int row = m_gridP->currentIndex().row();
    // The row is checked against the cache, so a click with no current row, or after the list
    // changed, does nothing.
    if (row < 0 || row >= m_holders.size())
        return;
    auto loaded = loadHolder(m_db, m_code, m_holders[row].code);
    if (!loaded) {
        showError(loaded.error());
        return;
    }
    if (!loaded->has_value())
        return;
    const HolderForm& h = (**loaded).form;
    // m_holderCode is taken from the loaded record, not the grid, and drives the header and the
    // dependant list.
    m_holderCode = (**loaded).code;
    m_mecpf->setText(h.cpf);
    m_ednome->setText(h.nome);
    m_edrg->setText(h.rg);
    m_edorgao->setText(h.orgao);
    m_meexpedicao->setText(h.expedicao);
    m_medtnasc->setText(h.dtnasc);
    m_cbsexo->setCurrentIndex(std::max(0, m_cbsexo->findText(h.sexo)));
    m_EdEndereco->setText(h.endereco);
    m_EdBairro->setText(h.bairro);
    m_EdCidade->setText(h.cidade);
    m_cbestado->setEditText(h.estado);
    m_mecep->setText(h.cep);
    m_Edemail->setText(h.email);
    m_edpeso->setText(h.peso);
    m_edaltura->setText(h.altura);
    m_edprofissao->setText(h.profissao);
    // A failed or empty profession lookup just leaves the label blank; no message is shown here.
    auto job = professionName(m_db, h.profissao.toInt());
    m_lbprofissao->setText(job && job->has_value() ? **job : QString());
    // The civil status is matched by its first letter, so either a code like "C" or a full text
    // like "C-CASADO" selects the right entry.
    pickByLetter(m_cbestcivil, h.estcivil);
    m_ednacionalidade->setText(h.nacionalidade);
    m_edmae->setText(h.mae);
    (h.aposentado ? m_rbsim : m_rbnao)->setChecked(true);
    m_chTempoServico->setChecked(h.tempoServico);
    m_chInvalidez->setChecked(h.invalidez);
    // Only the exact text "SIM" selects SIM; anything else shows NÃO.
    m_cbcarenciaP->setCurrentIndex(h.carencia == QLatin1String("SIM") ? 1 : 0);
    m_edconvenioP->setText(h.convenio);
    setHeaders();
    // Another holder's dependants: the fields of the previous one's go.
    if (m_depMode == Mode::Browse)
        clearDependantFields();
    listDependants();
}

// Snapshots the holder panel; the CPF is sent as digits only.
HolderForm TFrmPlanoSaudeEmp::readHolder() const
{
    HolderForm h;
    h.cpf = digitsOnly(m_mecpf->text());
    h.nome = m_ednome->text();
    h.rg = m_edrg->text();
    h.orgao = m_edorgao->text();
    h.expedicao = m_meexpedicao->text();
    h.dtnasc = m_medtnasc->text();
    h.sexo = m_cbsexo->currentText();
    h.endereco = m_EdEndereco->text();
    h.bairro = m_EdBairro->text();
    h.cidade = m_EdCidade->text();
    h.estado = m_cbestado->currentText();
    h.cep = m_mecep->text();
    h.email = m_Edemail->text();
    h.peso = m_edpeso->text();
    h.altura = m_edaltura->text();
    h.profissao = m_edprofissao->text();
    h.estcivil = m_cbestcivil->currentText();
    h.nacionalidade = m_ednacionalidade->text();
    h.mae = m_edmae->text();
    h.carencia = m_cbcarenciaP->currentText();
    h.convenio = m_edconvenioP->text();
    h.aposentado = m_rbsim->isChecked();
    h.tempoServico = m_chTempoServico->isChecked();
    h.invalidez = m_chInvalidez->isChecked();
    return h;
}

// A new holder needs a loaded proposal. The selection is cleared, so the header shows holder zero
// until the save.
void TFrmPlanoSaudeEmp::btnovoPClick()
{
    if (needsProposal())
        return;
    clearHolderFields();
    m_holderCode = 0;
    setHeaders();
    setHolderMode(Mode::Insert);
    m_mecpf->setFocus();
}

void TFrmPlanoSaudeEmp::btalterarPClick()
{
    // Changing needs both a proposal and a selected holder.
    if (needsProposal() || m_holderCode <= 0)
        return;
    setHolderMode(Mode::Change);
    m_mecpf->setFocus();
}

void TFrmPlanoSaudeEmp::btgravarPClick()
{
    if (m_holderMode == Mode::Browse || needsProposal())
        return;
    // Insert passes no holder code and Change passes m_holderCode. The holder returned becomes the
    // selection.
    auto out = saveHolder(m_db, m_code,
                          m_holderMode == Mode::Change ? std::optional<int>(m_holderCode) : std::nullopt,
                          readHolder(), context());
    if (!out) {
        showError(out.error());
        return;
    }
    if (out->refusal) {
        showRefusal(*out->refusal);
        return;
    }
    m_holderCode = out->holder;
    setHeaders();
    listHolders();
    setHolderMode(Mode::Browse);
    m_btnovoP->setFocus();
}

// In Browse this closes the dialog. Cancelling an edit only returns to Browse, and the edited
// values stay in the panel until another holder is clicked.
void TFrmPlanoSaudeEmp::btsairPClick()
{
    if (m_holderMode == Mode::Browse) {
        reject();
        return;
    }
    if (!DiscardGuard::mayDiscard(this))
        return;
    setHolderMode(Mode::Browse);
}

void TFrmPlanoSaudeEmp::DBGridPDelete()
{
    const int row = m_gridP->currentIndex().row();
    if (row < 0 || row >= m_holders.size())
        return;
    // Only Yes deletes; No and Cancel both leave the holder.
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kAttention,
                        MsgIcon::Question, MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    if (auto st = deleteHolder(m_db, m_code, m_holders[row], context()); !st) {
        showError(st.error());
        return;
    }
    listHolders();
}

// Asks for another holder's code and conjugates it with the holder on the current row. Cancelling
// the prompt does nothing.
void TFrmPlanoSaudeEmp::DBGridPConjugate()
{
    const int row = m_gridP->currentIndex().row();
    if (row < 0 || row >= m_holders.size())
        return;
    const auto typed = m_hooks.askText(QStringLiteral("Digite o Código do Titular"),
                                       QStringLiteral("Conjugar Terceiro"), QString());
    if (!typed)
        return;
    auto out = conjugateHolder(m_db, m_holders[row], *typed);
    if (!out) {
        showError(out.error());
        return;
    }
    // A returned message means the conjugation was refused and is shown as an error. Otherwise the
    // dependants of m_holderCode are listed again, and m_holderCode is the holder last loaded, not
    // necessarily the current row.
    if (out->has_value())
        messages().show((**out).message, QStringLiteral("Erro"), MsgIcon::Error, MsgButtons::Ok);
    else
        listDependants();
}

// ---- Dependente ---------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::listDependants()
{
    // Emptying the cache also drops the dependant selection, so Alterar needs a fresh click after
    // every reload.
    m_modelT->removeRows(0, m_modelT->rowCount());
    m_dependants.clear();
    m_depSelected = -1;
    // Dependants belong to a holder of a proposal, so both codes must be set.
    if (m_code <= 0 || m_holderCode <= 0)
        return;
    auto rows = listHolderDependants(m_db, m_code, m_holderCode);
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_dependants = *rows;
    for (const DependantRow& d : m_dependants)
        m_modelT->appendRow(itemRow({d.nome, d.cpf, d.sexo, dateText(d.dtnasc), d.peso, d.altura,
                                     d.parentesco, d.mae, d.carencia, d.convenio}));
    m_gridT->resizeColumnsToContents();
}

// Fills the panel from the cached row without a database call, and remembers the row for Alterar
// and Gravar.
void TFrmPlanoSaudeEmp::DBGridTClick()
{
    const int row = m_gridT->currentIndex().row();
    if (row < 0 || row >= m_dependants.size())
        return;
    m_depSelected = row;
    const DependantRow& d = m_dependants[row];
    m_mecpfT->setText(d.cpf);
    m_ednomeT->setText(d.nome);
    // Sex is stored as a single letter: "M" selects MASCULINO (1), "F" selects FEMININO (2),
    // anything else the blank entry.
    m_cbsexoT->setCurrentIndex(d.sexo == QLatin1String("M") ? 1 : d.sexo == QLatin1String("F") ? 2 : 0);
    m_medtnascT->setText(dateText(d.dtnasc));
    m_edpesoT->setText(d.peso);
    m_edalturaT->setText(d.altura);
    pickByLetter(m_cbestcivilT, d.estcivil);
    m_edmaeT->setText(d.mae);
    m_edparentesco->setText(d.parentesco);
    // Unlike holders, a dependant's carência is stored as "S". The convenio is only shown when it
    // is "S" and is blanked otherwise.
    m_cbcarenciaT->setCurrentIndex(d.carencia == QLatin1String("S") ? 1 : 0);
    m_edconvenioT->setText(d.carencia == QLatin1String("S") ? d.convenio : QString());
}

// Snapshots the dependant panel. Sex and carência go out as the combo texts, not the one-letter
// stored forms; the CPF is sent as digits only.
DependantForm TFrmPlanoSaudeEmp::readDependant() const
{
    DependantForm d;
    d.cpf = digitsOnly(m_mecpfT->text());
    d.nome = m_ednomeT->text();
    d.sexo = m_cbsexoT->currentText();
    d.dtnasc = m_medtnascT->text();
    d.peso = m_edpesoT->text();
    d.altura = m_edalturaT->text();
    d.estcivil = m_cbestcivilT->currentText();
    d.mae = m_edmaeT->text();
    d.parentesco = m_edparentesco->text();
    d.carencia = m_cbcarenciaT->currentText();
    d.convenio = m_edconvenioT->text();
    return d;
}

void TFrmPlanoSaudeEmp::btnovoTClick()
{
    if (needsProposal())
        return;
    // A dependant needs a selected holder, which a click on the holder grid provides.
    if (m_holderCode <= 0) {
        messages().show(QStringLiteral("Selecione um Titular"), kAttention, MsgIcon::Information,
                        MsgButtons::Ok);
        return;
    }
    clearDependantFields();
    setDependantMode(Mode::Insert);
    m_mecpfT->setFocus();
}

void TFrmPlanoSaudeEmp::btalterarTClick()
{
    // Changing needs a dependant clicked since the last reload.
    if (needsProposal() || m_depSelected < 0)
        return;
    setDependantMode(Mode::Change);
    m_mecpfT->setFocus();
}

void TFrmPlanoSaudeEmp::btgravarTClick()
{
    if (m_depMode == Mode::Browse || needsProposal())
        return;
    // The stored code is sent only in Change mode with a valid selection. Otherwise no code goes,
    // as for an insert.
    std::optional<int> changing;
    if (m_depMode == Mode::Change && m_depSelected >= 0 && m_depSelected < m_dependants.size())
        changing = m_dependants[m_depSelected].code;
    // The trimmed company name is passed along with the form.
    auto out = savePmeDependant(m_db, m_code, m_holderCode, changing, readDependant(),
                                m_ednomeS->text().trimmed(), context());
    if (!out) {
        showError(out.error());
        return;
    }
    if (out->refusal) {
        showRefusal(*out->refusal);
        return;
    }
    listDependants();
    setDependantMode(Mode::Browse);
    m_btnovoT->setFocus();
}

// Same pattern as the holder tab: in Browse this closes the dialog; otherwise, after DiscardGuard
// agrees, only the mode returns to Browse.
void TFrmPlanoSaudeEmp::btsairTClick()
{
    if (m_depMode == Mode::Browse) {
        reject();
        return;
    }
    if (!DiscardGuard::mayDiscard(this))
        return;
    setDependantMode(Mode::Browse);
}

// Deletes the dependant on the current row of the grid after a Yes; the row need not have been
// clicked first.
void TFrmPlanoSaudeEmp::DBGridTDelete()
{
    const int row = m_gridT->currentIndex().row();
    if (row < 0 || row >= m_dependants.size())
        return;
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kAttention,
                        MsgIcon::Question, MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    if (auto st = deletePmeDependant(m_db, m_code, m_holderCode, m_dependants[row], context()); !st) {
        showError(st.error());
        return;
    }
    listDependants();
}

// ---- Histórico ----------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::listHistory()
{
    // Delegates to the shared history loader for the current proposal's notes.
    reloadHistory(m_db, m_code, m_model3, m_grid3);
}

// Hands the history widgets to the shared note helper, which records a note for m_code.
void TFrmPlanoSaudeEmp::btincluirClick()
{
    includeHistoryNote(m_db, m_code, context(),
                       {.observacao = m_edobservacao,
                        .data = m_medataobs,
                        .hora = m_mehoraobs,
                        .model = m_model3,
                        .grid = m_grid3});
}

// ---- Consulta -----------------------------------------------------------------------------

void TFrmPlanoSaudeEmp::edpesquisaExit()
{
    // Leaving the search box empty does not search, so tabbing through it costs no query.
    if (!m_edpesquisa->text().trimmed().isEmpty())
        runSearch();
}

void TFrmPlanoSaudeEmp::runSearch()
{
    // Nome is the fallback when no option is checked. The options are exclusive, so at most one is
    // found.
    PmeSearch option = PmeSearch::Nome;
    for (const auto& o : m_options) {
        if (o.second->isChecked())
            option = o.first;
    }
    auto rows = searchPmeProposals(m_db, option, m_edpesquisa->text());
    if (!rows) {
        showError(rows.error());
        return;
    }
    showProposals(m_model1, m_grid1, *rows, true);
}

// Reads the proposal code that each result row keeps under Qt::UserRole in column 0; these are the
// codes F5 processes.
QList<int> TFrmPlanoSaudeEmp::listedCodes() const
{
    QList<int> codes;
    for (int i = 0; i < m_model1->rowCount(); ++i)
        codes << m_model1->item(i, 0)->data(Qt::UserRole).toInt();
    return codes;
}

// Opens the chosen result. Any edit in progress is dropped by switching to Browse directly.
void TFrmPlanoSaudeEmp::DBGrid1DblClick()
{
    const int row = m_grid1->currentIndex().row();
    if (m_mode != Mode::Browse)
        setMode(Mode::Browse);
    // With no current row or no results, every tab is reset to an empty proposal instead.
    if (row < 0 || m_model1->rowCount() == 0) {
        clearCompanyFields();
        clearHolderFields();
        clearDependantFields();
        m_code = 0;
        m_holderCode = 0;
        m_lbcodigo->setText(zeroPadded(0));
        listHolders();
        listDependants();
        listHistory();
        setHeaders();
        m_tabs->setCurrentWidget(m_companyTab);
        return;
    }
    // The proposal code comes from the row's hidden UserRole data, not from the visible text.
    loadProposal(m_model1->item(row, 0)->data(Qt::UserRole).toInt());
}

// Cancels the proposal on the current result row, after a permission check and a typed
// cancellation date.
void TFrmPlanoSaudeEmp::DBGrid1Cancel()
{
    const int row = m_grid1->currentIndex().row();
    if (row < 0)
        return;
    // Here a failed level lookup is shown as an error, while applyPermission ignores it.
    auto level = pmeLevel(m_db, m_user);
    if (!level) {
        showError(level.error());
        return;
    }
    if (!pmeMayCancel(*level)) {
        messages().show(QStringLiteral("Contate a Supervisão do Setor"),
                        QStringLiteral("Atenção!!! Acesso não Permitido"), MsgIcon::Information,
                        MsgButtons::Ok);
        return;
    }
    const auto typed = m_hooks.askText(QStringLiteral("Digite a Data do Cancelamento no Formato: 99/99/9999"),
                                       QStringLiteral("Cancelar Proposta"), m_lastCancelDate);
    if (!typed)
        return;
    // The typed date is remembered and offered as the default next time; it is passed to
    // cancelPmeProposal as typed.
    m_lastCancelDate = *typed;
    const int code = m_model1->item(row, 0)->data(Qt::UserRole).toInt();
    auto out = cancelPmeProposal(m_db, code, *typed, context());
    if (!out) {
        showError(out.error());
        return;
    }
    if (out->refusal) {
        showRefusal(*out->refusal);
        return;
    }
    // The search runs again so the list shows the cancellation.
    runSearch();
}

// Regenerates receivables for every listed proposal, showing progress in the consult tab's gauge
// and status label.
void TFrmPlanoSaudeEmp::DBGrid1Regenerate()
{
    if (messages().show(QStringLiteral("Confirma Operação?"),
                        QStringLiteral("Atualizar Contas a Receber"), MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // As in btgravarClick, an empty bank account is used if the parameters cannot be loaded.
    auto params = loadParameters(m_db);
    PmeRunContext run;
    run.user = m_user;
    run.company = m_hooks.company;
    run.bankAccount = params ? params->contaBanco : QString();
    run.today = screenToday();
    startGauge(this, m_gauge);
    auto out = regeneratePmeReceivables(
        m_db, listedCodes(), run, gaugeProgress(m_gauge, m_lbstatus));
    stopGauge(this, m_gauge, m_lbstatus);
    if (!out) {
        showError(out.error());
        return;
    }
    // Per-proposal stop messages are gathered into a single box, one per line, before the closing
    // notice. The closing notice is shown whenever the call itself succeeded.
    if (!out->stopMessages.isEmpty())
        messages().show(out->stopMessages.join(QLatin1Char('\n')), QString(), MsgIcon::None,
                        MsgButtons::Ok);
    messages().show(QStringLiteral("Processamento Finalizado!"), QString(), MsgIcon::Information,
                    MsgButtons::Ok);
}

// Runs with no confirmation and no selection.
void TFrmPlanoSaudeEmp::DBGrid1Ledger()
{
    auto out = copyProposalNumbersToLedger(m_db);
    if (!out) {
        showError(out.error());
        return;
    }
    messages().show(QStringLiteral("Apólices Atualizadas na Conta do Produtor"), QString(),
                    MsgIcon::Information, MsgButtons::Ok);
}

// ---- events -------------------------------------------------------------------------------

bool TFrmPlanoSaudeEmp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // On the result grid, Return/Enter acts as a double click and F3, F5 and F12 run their
        // actions. Handled keys are consumed; any other key goes on to the grid.
        if (watched == m_grid1) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                DBGrid1DblClick();
                return true;
            case Qt::Key_F3:
                DBGrid1Cancel();
                return true;
            case Qt::Key_F5:
                DBGrid1Regenerate();
                return true;
            case Qt::Key_F12:
                DBGrid1Ledger();
                return true;
            default:
                break;
            }
        } else if (watched == m_gridP && key->key() == Qt::Key_F12) {
            // F12 is consumed on the holder grid, so the grid never sees it.
            DBGridPConjugate();
            return true;
        } else if ((watched == m_gridP || watched == m_gridT) && key->key() == Qt::Key_Delete &&
                   !(key->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Delete is not handled here; a plain Delete removes the row in the grid it was
            // pressed in.
            if (watched == m_gridP)
                DBGridPDelete();
            else
                DBGridTDelete();
            return true;
        } else if (watched == m_edprofissao && key->key() == Qt::Key_F10) {
            // F10 is consumed even when no picker hook exists. A picked code is written in and the
            // cursor put at the start; an empty result leaves the text.
            if (m_hooks.pickProfissao) {
                if (const auto code = m_hooks.pickProfissao()) {
                    m_edprofissao->setText(QString::number(*code));
                    m_edprofissao->setCursorPosition(0);
                }
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == m_edcidadeS) {
        // Entering an empty city pre-fills the default city and state and selects the text, so
        // typing replaces it.
        if (m_edcidadeS->text().isEmpty()) {
            m_edcidadeS->setText(QStringLiteral("SAO LUIS"));
            m_cbestadoS->setEditText(QStringLiteral("MA"));
            m_edcidadeS->selectAll();
        }
    } else if (event->type() == QEvent::FocusOut && !m_inExit) {
        // Every focus-out from a watched object comes here. The checks below show message boxes
        // and move focus, which raise more focus-outs, so m_inExit stops them running again inside
        // one another.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box, a popup or another window taking the focus is not leaving the field,
        // nor is going for Sair/Cancelar.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            focusGoesToExit())
            return false;
        m_inExit = true;
        // Exactly one check runs, chosen by which watched object lost focus.
        if (watched == m_mecgc) {
            mecgcExit();
        } else if (watched == m_edcidadeS) {
            m_edcidadeS->setText(withoutAccents(m_edcidadeS->text()));
        } else if (watched == m_meefetivacao) {
            meefetivacaoExit();
        } else if (watched == m_edhomeS) {
            // Leaving the home page field jumps straight to Gravar while saving is possible.
            if (m_btgravar->isEnabled())
                refocus(m_btgravar);
        } else if (watched == m_ed18 || watched == m_ed23) {
            // A blank life count becomes "0" as soon as it is left.
            auto* e = static_cast<QLineEdit*>(watched);
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
        } else if (watched == m_edprofissao) {
            // The label is cleared first, then filled again only for a known profession code.
            const QString text = m_edprofissao->text().trimmed();
            m_lbprofissao->clear();
            if (!text.isEmpty()) {
                auto name = professionName(m_db, text.toInt());
                // A database error is silent here. A code with no profession shows "Profissão não
                // Localizada" and returns focus to the field.
                if (name && name->has_value()) {
                    m_lbprofissao->setText(**name);
                } else if (name) {
                    messages().show(QStringLiteral("Profissão não Localizada"), kAttention,
                                    MsgIcon::Information, MsgButtons::Ok);
                    refocus(m_edprofissao);
                }
            }
        } else if (watched == m_edpesquisa) {
            edpesquisaExit();
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // Any other watched line edit whose parent is a combo is a name combo's editor.
            if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget())) {
                // A static table: it is built once and maps each name combo, through a member
                // pointer, to its name kind and its "not registered" message.
                static const QList<QPair<QComboBox* TFrmPlanoSaudeEmp::*, QPair<ProposalName, const char*>>>
                    kinds = {
                        {&TFrmPlanoSaudeEmp::m_cbproduto, {ProposalName::Produto, "Produto não Cadastrado!"}},
                        {&TFrmPlanoSaudeEmp::m_cbvendedor, {ProposalName::Vendedor, "Vendedor não Cadastrado!"}},
                        {&TFrmPlanoSaudeEmp::m_cbseguradora,
                         {ProposalName::Seguradora, "Seguradora não Cadastrada!"}},
                        {&TFrmPlanoSaudeEmp::m_cbprodutor, {ProposalName::Produtor, "Repasse não Cadastrado!"}},
                        {&TFrmPlanoSaudeEmp::m_cbsupervisor,
                         {ProposalName::Supervisor, "Supervisor não Cadastrado!"}},
                        {&TFrmPlanoSaudeEmp::m_cbadministradora,
                         {ProposalName::Administradora, "Administradora não Cadastrada!"}}};
                const QString name = combo->currentText().trimmed();
                for (const auto& k : kinds) {
                    // The check applies only to the combo that lost focus, only with a non-empty
                    // name, and only while editing the company.
                    if (this->*k.first != combo || name.isEmpty() || m_mode == Mode::Browse)
                        continue;
                    auto code = codeForName(m_db, k.second.first, name);
                    // A lookup error is shown as such. A name with no code shows the combo's
                    // message and returns focus to the combo.
                    if (!code) {
                        showError(code.error());
                    } else if (!code->has_value()) {
                        messages().show(QString::fromUtf8(k.second.second), kAttention,
                                        MsgIcon::Information, MsgButtons::Ok);
                        refocus(combo);
                    }
                }
            }
        }
        // The flag is reset after the check, including when a message box was shown inside it.
        m_inExit = false;
    }
    // Events are passed on rather than consumed, so the watched widgets still get their own focus
    // and key handling.
    return QDialog::eventFilter(watched, event);
}
