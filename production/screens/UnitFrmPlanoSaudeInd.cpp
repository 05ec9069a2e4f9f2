/*
 * Runs the individual and adhesion health-plan proposal screen, split into proposal, dependant,
 * history and consultation tabs. The consultation grid lists found proposals and keeps each one's
 * code in Qt::UserRole of its first column. Opening a row calls loadProposal, which fills the
 * fields from loadIndividualProposal and then refreshes the dossier list, dependants and history
 * for m_code. The proposal tab and the dependant tab each have their own Browse/Insert/Change
 * mode, and DiscardGuard is told the screen is editing while either one is not Browse. Saves go
 * through saveIndividualProposal and saveDependant, whose refusals focus the offending field, and
 * field exit checks run from eventFilter on focus loss, guarded by m_inExit.
 */
#include "production/screens/UnitFrmPlanoSaudeInd.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "production/screens/ProposalScreenKit.h"
#include "production/IndividualReceivables.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace arvo;
using namespace arvo::proposalscreen;

TFrmPlanoSaudeInd::TFrmPlanoSaudeInd(Db& db, QString currentUser, PlanoSaudeIndHooks hooks,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_user(std::move(currentUser)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmPlanoSaudeInd"));
    setWindowTitle(QStringLiteral("Plano de Saúde Individual/Adesão"));
    // Defaults are filled in for openDocument and askText because lbdossieDblClick and
    // DBGrid1ChangeLine call them without checking; reconnect and the two pickers stay optional
    // and are checked where used.
    if (!m_hooks.openDocument)
        m_hooks.openDocument = [](const QString& path) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        };
    if (!m_hooks.askText)
        m_hooks.askText = inputDialogAsker(this);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // The tabs must be built before anything else touches the widgets, because fillLists, the
    // clear methods and setMode all dereference the pointers these calls assign.
    m_proposalTab = buildProposalTab();
    m_dependantTab = buildDependantTab();
    m_historyTab = buildHistoryTab();
    m_consultTab = buildConsultTab();
    // The four tabs appear in this order, Segurado first, with the dialog sized to 1060 by 680.
    layOutScreen(this, m_tabs,
                 {{m_proposalTab, QStringLiteral("Segurado")},
                  {m_dependantTab, QStringLiteral("Dependente")},
                  {m_historyTab, QStringLiteral("Histórico")},
                  {m_consultTab, QStringLiteral("Consulta")}},
                 1060, 680, m_btgravar);
    layout()->addWidget(keyHintLine({QStringLiteral("F12 gravar"), QStringLiteral("ESC sair"),
                                     QStringLiteral("F10 consultar (Profissão, Entidade)"),
                                     QStringLiteral("Consulta: F3 alterar a linha, "
                                                    "F5 atualizar contas a receber")}));

    // Lists are filled before the fields are cleared, and both modes are set to Browse last. The
    // guard therefore starts with editing off and both field panels disabled.
    fillLists();
    clearProposalFields(false);
    clearDependantFields();
    setMode(Mode::Browse);
    setDependantMode(Mode::Browse);
    m_tabs->setCurrentWidget(m_consultTab);
    // Deferred with a zero timer, so the focus is set once the event loop runs and the dialog is
    // up. Using the search field as context object drops the call if that field is destroyed
    // first.
    QTimer::singleShot(0, m_edpesquisa, [e = m_edpesquisa]() { e->setFocus(); });
}

// ---- building -----------------------------------------------------------------------------

QWidget* TFrmPlanoSaudeInd::buildProposalTab()
{
    auto* tab = new QWidget;
    // Holds every editable proposal field; setMode enables or disables it as one piece.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pnproposta"));
    auto* g = new QGridLayout(m_panel);

    m_mecpf = lineEdit("mecpf", 14);
    m_ednome = lineEdit("ednomeS", 70);
    m_edendereco = lineEdit("edenderecoS", 70);
    m_edbairro = lineEdit("edbairroS", 30);
    m_edcidade = lineEdit("edcidadeS", 40);
    m_cbestado = nameCombo("cbestadoS");
    m_mecep = lineEdit("mecepS");
    m_mecep->setInputMask(QString::fromLatin1(masks::kCep));
    m_mefone1 = lineEdit("mefone1S");
    m_mefone1->setInputMask(QString::fromLatin1(masks::kPhone));
    m_mefone2 = lineEdit("mefone2S");
    m_mefone2->setInputMask(QString::fromLatin1(masks::kPhone));
    m_edemail = lineEdit("edemailS", 40, false);
    m_medtnasc = lineEdit("medtnasc");
    m_edmae = lineEdit("edmae", 40, false);
    m_edprofissao = lineEdit("edprofissao", 6);
    // Accepts whole numbers from 0 to 999999, so the code typed for a profession or an entity can
    // be read with toInt in the exit checks.
    m_edprofissao->setValidator(new QIntValidator(0, 999999, m_edprofissao));
    m_lbprofissao = new QLabel;
    m_lbprofissao->setObjectName(QStringLiteral("lbprofissao"));
    m_edentidade = lineEdit("edentidade", 6);
    m_edentidade->setValidator(new QIntValidator(0, 999999, m_edentidade));
    m_lbentidade = new QLabel;
    m_lbentidade->setObjectName(QStringLiteral("lbentidade"));
    m_cbproduto = nameCombo("cbproduto");
    m_edproposta = lineEdit("edproposta", 15);
    m_edcontrato = lineEdit("edcontrato", 15);
    m_cbseguradora = nameCombo("cbseguradora");
    m_meproducao = lineEdit("meproducao");
    m_meefetivacao = lineEdit("meefetivacao");
    m_edvalor = lineEdit("edvalor", 20);
    makeMoneyField(m_edvalor);
    m_edcom1 = lineEdit("edcom1", 8);
    makeNumeric(m_edcom1);
    m_edvidas = lineEdit("edvidas", 6);
    m_edvidas->setValidator(new QIntValidator(0, 999999, m_edvidas));
    makeNumeric(m_edvidas);
    m_cbvendedor = nameCombo("cbvendedor");
    m_cbprodutor = nameCombo("cbprodutor");
    m_cbsupervisor = nameCombo("cbsupervisor");
    m_cbstatus = nameCombo("cbstatus");
    m_cbadministradora = nameCombo("cbadministradora");
    // The three date fields each get a DateField and are kept in m_dateFields, alongside the
    // dependant and history dates.
    for (QLineEdit* d : {m_medtnasc, m_meproducao, m_meefetivacao})
        m_dateFields << new DateField(d, false);

    // Puts a label in column col, with the field as its buddy, and the field in col + 1 spanning
    // span columns. Labels sit mostly in columns 0, 2 and 4 and fields in the odd columns, which
    // are the stretched ones.
    auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        auto* l = new QLabel(label);
        l->setBuddy(w);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    add(0, 0, QStringLiteral("CPF/CNPJ"), m_mecpf);
    add(0, 2, QStringLiteral("Segurado"), m_ednome, 3);
    add(1, 0, QStringLiteral("Endereço"), m_edendereco, 3);
    add(1, 4, QStringLiteral("Bairro"), m_edbairro);
    add(2, 0, QStringLiteral("Cidade"), m_edcidade);
    add(2, 2, QStringLiteral("Estado"), m_cbestado);
    add(2, 4, QStringLiteral("CEP"), m_mecep);
    add(3, 0, QStringLiteral("Telefones"), m_mefone1);
    // The second phone goes in column 2 with no label of its own, under the single Telefones
    // label.
    g->addWidget(m_mefone2, 3, 2, 1, 1);
    add(3, 4, QStringLiteral("E-mail"), m_edemail);
    add(4, 0, QStringLiteral("Data Nasc."), m_medtnasc);
    add(4, 2, QStringLiteral("Mãe"), m_edmae, 3);
    add(5, 0, QStringLiteral("Profissão"), m_edprofissao);
    // The profession and entity name labels show the name found by the exit checks, next to each
    // code field.
    g->addWidget(m_lbprofissao, 5, 2, 1, 1);
    add(5, 3, QStringLiteral("Entidade"), m_edentidade);
    g->addWidget(m_lbentidade, 5, 5, 1, 1);
    add(6, 0, QStringLiteral("Produto"), m_cbproduto);
    add(6, 2, QStringLiteral("Proposta"), m_edproposta);
    add(6, 4, QStringLiteral("Contrato"), m_edcontrato);
    add(7, 0, QStringLiteral("CIA"), m_cbseguradora);
    add(7, 2, QStringLiteral("Produção"), m_meproducao);
    add(7, 4, QStringLiteral("Vigência"), m_meefetivacao);
    add(8, 0, QStringLiteral("P.L."), m_edvalor);
    add(8, 2, QStringLiteral("Com. %"), m_edcom1);
    add(8, 4, QStringLiteral("Vidas"), m_edvidas);
    add(9, 0, QStringLiteral("Produtor"), m_cbvendedor);
    add(9, 2, QStringLiteral("Repasse"), m_cbprodutor);
    add(9, 4, QStringLiteral("Supervisor"), m_cbsupervisor);
    add(10, 0, QStringLiteral("Status"), m_cbstatus, 3);
    add(10, 4, QStringLiteral("Adma."), m_cbadministradora);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 2);

    // Lists the dossier files of the loaded proposal; listDossier refills it, and a double click
    // opens the chosen file.
    m_lbdossie = new QListWidget;
    m_lbdossie->setObjectName(QStringLiteral("lbdossie"));
    m_lbdossie->setToolTip(QStringLiteral("Dê um duplo clique para abrir o documento"));
    connect(m_lbdossie, &QListWidget::itemDoubleClicked, this, &TFrmPlanoSaudeInd::lbdossieDblClick);
    auto* dossier = new QGroupBox(QStringLiteral("Dossiê"));
    auto* dl = new QVBoxLayout(dossier);
    dl->addWidget(m_lbdossie);
    dossier->setMaximumWidth(230);

    // Shows the proposal code, padded with zeros; it starts as 000000.
    m_lbcodigo = new QLabel(QStringLiteral("000000"));
    m_lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
    QFont big = m_lbcodigo->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    m_lbcodigo->setFont(big);

    m_btconectar = button("btconectar", QStringLiteral("Conectar"),
                          QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    m_btnovo = button("btnovo", QStringLiteral("Novo"));
    m_btgravar = button("btgravar", QStringLiteral("Gravar"));
    m_btalterar = button("btalterar", QStringLiteral("Alterar"));
    m_btexcluir = button("btexcluir", QStringLiteral("Excluir"));
    m_btrelatorio = button("btrelatorio", QStringLiteral("Relatório"));
    m_btsair = button("btsair", QStringLiteral("Sair"));
    connect(m_btconectar, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btconectarClick);
    connect(m_btnovo, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btnovoClick);
    connect(m_btgravar, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btgravarClick);
    connect(m_btalterar, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btalterarClick);
    connect(m_btexcluir, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btexcluirClick);
    connect(m_btrelatorio, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btrelatorioClick);
    connect(m_btsair, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btsairClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Código:")));
    top->addWidget(m_lbcodigo);
    top->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_panel, 1);
    body->addWidget(dossier);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btconectar, m_btnovo, m_btgravar, m_btalterar, m_btexcluir,
                           m_btrelatorio, m_btsair})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* v = new QVBoxLayout(tab);
    v->addLayout(top);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    // Exit checks run on leaving a field, not when a message box or a popup takes the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_mecpf, m_edcidade, m_ednome, m_edprofissao, m_edentidade, m_edproposta,
             m_edcontrato, m_cbproduto, m_cbstatus, m_cbvendedor, m_cbprodutor, m_cbsupervisor,
             m_cbseguradora, m_cbadministradora})
        w->installEventFilter(this);
    return tab;
}

QWidget* TFrmPlanoSaudeInd::buildDependantTab()
{
    auto* tab = new QWidget;
    // Header labels that setHeaders copies from the proposal tab, so the dependant tab shows whose
    // proposal it belongs to.
    m_lbnomeT = new QLabel;
    m_lbnomeT->setObjectName(QStringLiteral("lbnomeT"));
    m_lbpropostaT = new QLabel;
    m_lbpropostaT->setObjectName(QStringLiteral("lbpropostaT"));
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Segurado:")));
    header->addWidget(m_lbnomeT, 1);
    header->addWidget(new QLabel(QStringLiteral("Proposta:")));
    header->addWidget(m_lbpropostaT);

    m_panelT = new QWidget;
    m_panelT->setObjectName(QStringLiteral("pnterceiro"));
    auto* g = new QGridLayout(m_panelT);
    m_mecpfT = lineEdit("mecpfT");
    m_mecpfT->setInputMask(QString::fromLatin1(masks::kCpf));
    m_ednomeT = lineEdit("ednomeT", 70);
    // The empty first item means unset; DBGrid2Click maps a stored 'M' to index 1 and a stored 'F'
    // to index 2.
    m_cbsexoT = fixedCombo("cbsexoT", {QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    m_medtnascT = lineEdit("medtnascT");
    m_dateFields << new DateField(m_medtnascT, false);
    m_edpesoT = lineEdit("edpesoT", 3);
    m_edalturaT = lineEdit("edalturaT", 5);
    // Each item starts with its one-letter code, which DBGrid2Click matches against the first
    // letter of the stored value.
    m_cbestcivilT = fixedCombo("cbestcivilT", {QString(), QStringLiteral("S-SOLTEIRO"),
                                               QStringLiteral("C-CASADO"), QStringLiteral("V-VIÚVO"),
                                               QStringLiteral("D-DESQ/DIVOR")});
    m_edmaeT = lineEdit("edmaeT", 50);
    m_edparentesco = lineEdit("edparentesco", 15);
    // Index 0 is NÃO, so clearDependantFields resets carência to NÃO; DBGrid2Click picks SIM only
    // for a stored 'S'.
    m_cbcarenciaT = fixedCombo("cbcarenciaT", {QStringLiteral("NÃO"), QStringLiteral("SIM")});
    m_edconvenioT = lineEdit("edconvenioT", 20, false);
    // Watched so that leaving the convênio field sends the focus to the dependant Gravar button.
    m_edconvenioT->installEventFilter(this);
    auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    add(0, 0, QStringLiteral("CPF"), m_mecpfT);
    add(0, 2, QStringLiteral("Nome"), m_ednomeT, 3);
    add(1, 0, QStringLiteral("Sexo"), m_cbsexoT);
    add(1, 2, QStringLiteral("Data Nasc"), m_medtnascT);
    add(1, 4, QStringLiteral("Estado Civil"), m_cbestcivilT);
    add(2, 0, QStringLiteral("Peso"), m_edpesoT);
    add(2, 2, QStringLiteral("Altura"), m_edalturaT);
    add(2, 4, QStringLiteral("Parentesco"), m_edparentesco);
    add(3, 0, QStringLiteral("Nome da Mãe"), m_edmaeT, 3);
    add(4, 0, QStringLiteral("Carência"), m_cbcarenciaT);
    add(4, 2, QStringLiteral("Convênio"), m_edconvenioT);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    m_model2 = new QStandardItemModel(this);
    // The column order here must match the order in which listDependants passes values to itemRow.
    m_grid2 = grid("DBGrid2", m_model2,
                   {QStringLiteral("Nome"), QStringLiteral("CPF"), QStringLiteral("Sexo"),
                    QStringLiteral("Nascimento"), QStringLiteral("Peso"), QStringLiteral("Altura"),
                    QStringLiteral("Parentesco"), QStringLiteral("Mãe"), QStringLiteral("Carência"),
                    QStringLiteral("Convênio")});
    m_grid2->setToolTip(QStringLiteral("Pressione DEL para Excluir o Registro"));
    // Watched for the Delete key, which eventFilter turns into DBGrid2Delete.
    m_grid2->installEventFilter(this);
    connect(m_grid2, &QTableView::clicked, this, &TFrmPlanoSaudeInd::DBGrid2Click);
    // Moving through the grid with the keyboard fills the fields as a click does.
    connect(m_grid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { DBGrid2Click(); });

    // Kept as a local rather than a member, and wired to the same reconnect slot as the proposal
    // tab's button.
    auto* btconectarT = button("btconectarT", QStringLiteral("Conectar"),
                               QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    m_btnovoT = button("btnovoT", QStringLiteral("Novo"));
    m_btgravarT = button("btgravarT", QStringLiteral("Gravar"));
    m_btalterarT = button("btalterarT", QStringLiteral("Alterar"));
    m_btsairT = button("btsairT", QStringLiteral("Sair"));
    connect(btconectarT, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btconectarClick);
    connect(m_btnovoT, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btnovoTClick);
    connect(m_btgravarT, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btgravarTClick);
    connect(m_btalterarT, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btalterarTClick);
    connect(m_btsairT, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btsairTClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btconectarT, m_btnovoT, m_btgravarT, m_btalterarT, m_btsairT})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* v = new QVBoxLayout(tab);
    v->addLayout(header);
    v->addWidget(m_panelT);
    v->addWidget(m_grid2, 1);
    v->addLayout(buttons);
    return tab;
}

QWidget* TFrmPlanoSaudeInd::buildHistoryTab()
{
    // The shared panel builder returns the history widgets; only the pointers this screen uses
    // later are kept.
    const HistoryPanel p = buildHistoryPanel(this, QStringLiteral("Segurado:"));
    m_lbnomeH = p.name;
    m_edobservacao = p.observacao;
    m_medataobs = p.data;
    m_dateFields << new DateField(m_medataobs, false);
    m_mehoraobs = p.hora;
    m_model3 = p.model;
    m_grid3 = p.grid;
    connect(p.incluir, &QPushButton::clicked, this, &TFrmPlanoSaudeInd::btincluirClick);
    // Sair on this tab closes the dialog directly through reject.
    connect(p.sair, &QPushButton::clicked, this, &QDialog::reject);
    return p.tab;
}

QWidget* TFrmPlanoSaudeInd::buildConsultTab()
{
    const ConsultPanel p = buildConsultPanel(this,
                                             {{"rbproposta", QStringLiteral("Proposta")},
                                              {"rbcontrato", QStringLiteral("Contrato")},
                                              {"rbnome", QStringLiteral("Nome")},
                                              {"rbcnpjcpf", QStringLiteral("CNPJ/CPF")},
                                              {"rbstatus", QStringLiteral("Status")},
                                              {"rbgeral", QStringLiteral("Geral")}},
                                             2, QStringLiteral("Vigência"));
    // Must follow the same order and count as the options passed above, because index i pairs each
    // search kind with its radio button.
    const ProposalSearch kinds[] = {ProposalSearch::Proposta, ProposalSearch::Contrato,
                                    ProposalSearch::Nome,     ProposalSearch::CnpjCpf,
                                    ProposalSearch::StatusProp, ProposalSearch::Geral};
    for (int i = 0; i < p.options.size(); ++i) {
        connect(p.options[i], &QRadioButton::clicked, this, &TFrmPlanoSaudeInd::rbopcaoClick);
        m_options << qMakePair(kinds[i], p.options[i]);
    }
    m_edpesquisa = p.pesquisa;
    // Watched so that leaving the search field runs the search.
    m_edpesquisa->installEventFilter(this);
    connect(p.sair, &QPushButton::clicked, this, &QDialog::reject);
    m_model1 = p.model;
    m_grid1 = p.grid;
    // Watched for Enter, F3 and F5.
    m_grid1->installEventFilter(this);
    connect(m_grid1, &QTableView::doubleClicked, this, &TFrmPlanoSaudeInd::DBGrid1DblClick);
    m_gauge = p.gauge;
    m_lbstatus = p.status;
    return p.tab;
}

void TFrmPlanoSaudeInd::fillLists()
{
    // On failure the error is shown, every combo stays empty and tellFirstSteps is skipped.
    auto lists = loadProposalLists(m_db);
    if (!lists) {
        showError(lists.error());
        return;
    }
    fillCombos({
        {m_cbadministradora, lists->administradoras}, {m_cbproduto, lists->produtos},
        {m_cbstatus, lists->status},                 {m_cbvendedor, lists->vendedores},
        {m_cbsupervisor, lists->supervisores},       {m_cbprodutor, lists->produtores},
        {m_cbseguradora, lists->seguradoras},        {m_cbestado, lists->estados}});
    tellFirstSteps(this, *lists);
}

// ---- states -------------------------------------------------------------------------------

void TFrmPlanoSaudeInd::setMode(Mode mode)
{
    // In Browse the navigation buttons are on, while Gravar and the field panel are off. In Insert
    // or Change it is the reverse, and Sair reads Cancelar.
    m_mode = mode;
    const bool browsing = mode == Mode::Browse;
    for (QPushButton* b : {m_btnovo, m_btalterar, m_btexcluir, m_btrelatorio})
        b->setEnabled(browsing);
    m_btgravar->setEnabled(!browsing);
    m_panel->setEnabled(!browsing);
    m_btsair->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    // The editing flag combines both modes: leaving the proposal edit while a dependant is still
    // in Insert keeps it true.
    DiscardGuard::setEditing(this, !browsing || m_depMode != Mode::Browse);
}

void TFrmPlanoSaudeInd::setDependantMode(Mode mode)
{
    m_depMode = mode;
    const bool browsing = mode == Mode::Browse;
    m_btnovoT->setEnabled(browsing);
    m_btalterarT->setEnabled(browsing);
    m_btgravarT->setEnabled(!browsing);
    m_panelT->setEnabled(!browsing);
    m_btsairT->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    // The same rule seen from the dependant side, so whichever mode changes last still takes the
    // other one into account.
    DiscardGuard::setEditing(this, !browsing || m_mode != Mode::Browse);
}

// Does not touch m_code, the code label or the grids; callers reset those themselves.
void TFrmPlanoSaudeInd::clearProposalFields(bool keepRepasseSupervisor)
{
    for (QLineEdit* e : {m_mecpf, m_ednome, m_edendereco, m_edbairro, m_edcidade, m_mecep,
                         m_mefone1, m_mefone2, m_edemail, m_medtnasc, m_edmae, m_edprofissao,
                         m_edentidade, m_edproposta, m_edcontrato, m_meproducao, m_meefetivacao,
                         m_edvalor, m_edcom1, m_edvidas})
        e->clear();
    m_lbprofissao->clear();
    m_lbentidade->clear();
    // setEditText blanks the shown text but keeps each combo's item list.
    for (QComboBox* c : {m_cbestado, m_cbproduto, m_cbseguradora, m_cbvendedor, m_cbstatus,
                         m_cbadministradora})
        c->setEditText(QString());
    // btnovoClick passes true, so the Repasse and Supervisor choices carry over to the next new
    // proposal.
    if (!keepRepasseSupervisor) {
        m_cbprodutor->setEditText(QString());
        m_cbsupervisor->setEditText(QString());
    }
    m_lbdossie->clear();
}

void TFrmPlanoSaudeInd::clearDependantFields()
{
    for (QLineEdit* e : {m_mecpfT, m_ednomeT, m_medtnascT, m_edpesoT, m_edalturaT, m_edmaeT,
                         m_edparentesco, m_edconvenioT})
        e->clear();
    // Index 0 is the blank item for sex and marital status, and NÃO for carência.
    m_cbsexoT->setCurrentIndex(0);
    m_cbestcivilT->setCurrentIndex(0);
    m_cbcarenciaT->setCurrentIndex(0);
}

// Must run after any change to the insured's name or the proposal number, or the dependant and
// history headers show stale text.
void TFrmPlanoSaudeInd::setHeaders()
{
    m_lbnomeT->setText(m_ednome->text());
    m_lbnomeH->setText(m_ednome->text());
    m_lbpropostaT->setText(m_edproposta->text());
}

void TFrmPlanoSaudeInd::focusControl(const QString& name)
{
    proposalscreen::focusControl(this, m_tabs, name);
}

bool TFrmPlanoSaudeInd::needsProposal()
{
    return proposalscreen::needsProposal(m_code);
}

ProposalContext TFrmPlanoSaudeInd::context() const
{
    // The user and the company code from the hooks go with the save, delete and history-note
    // calls.
    return screenContext(m_user, m_hooks.company);
}

// ---- proposal tab -------------------------------------------------------------------------

void TFrmPlanoSaudeInd::btconectarClick()
{
    if (m_hooks.reconnect)
        m_hooks.reconnect();
}

void TFrmPlanoSaudeInd::btnovoClick()
{
    // Passing true keeps Repasse and Supervisor. The dependant and history grids and m_dependants
    // are emptied, so nothing from the previous proposal remains on the other tabs.
    clearProposalFields(true);
    m_code = 0;
    m_lbcodigo->setText(zeroPadded(0));
    m_model2->removeRows(0, m_model2->rowCount());
    m_model3->removeRows(0, m_model3->rowCount());
    m_dependants.clear();
    // setHeaders now copies the cleared name and proposal number, which blanks the other tabs'
    // headers.
    setHeaders();
    setMode(Mode::Insert);
    m_tabs->setCurrentWidget(m_proposalTab);
    m_mecpf->setFocus();
}

void TFrmPlanoSaudeInd::btalterarClick()
{
    // Edits whatever proposal is on screen; readForm then sends insert as false, with the current
    // m_code.
    setMode(Mode::Change);
    m_tabs->setCurrentWidget(m_proposalTab);
    m_mecpf->setFocus();
}

void TFrmPlanoSaudeInd::btrelatorioClick() {}

void TFrmPlanoSaudeInd::btsairClick()
{
    // In Browse Sair closes the dialog; in Insert or Change it acts as Cancelar.
    if (m_mode == Mode::Browse) {
        reject();
        return;
    }
    // DiscardGuard decides whether unsaved edits may be thrown away; if it refuses, the edit stays
    // open.
    if (!DiscardGuard::mayDiscard(this))
        return;
    setMode(Mode::Browse);
    clearProposalFields(false);
    m_code = 0;
    m_lbcodigo->setText(zeroPadded(0));
}

ProposalForm TFrmPlanoSaudeInd::readForm() const
{
    // The texts go to the save untrimmed, exactly as typed, and the save call returns any refusal
    // for them.
    ProposalForm f;
    f.insert = m_mode == Mode::Insert;
    f.code = m_code;
    f.cpf = m_mecpf->text();
    f.nome = m_ednome->text();
    f.endereco = m_edendereco->text();
    f.bairro = m_edbairro->text();
    f.cidade = m_edcidade->text();
    f.estado = m_cbestado->currentText();
    f.cep = m_mecep->text();
    f.fone1 = m_mefone1->text();
    f.fone2 = m_mefone2->text();
    f.email = m_edemail->text();
    f.dtnasc = m_medtnasc->text();
    f.mae = m_edmae->text();
    f.profissao = m_edprofissao->text();
    f.entidade = m_edentidade->text();
    f.produto = m_cbproduto->currentText();
    f.proposta = m_edproposta->text();
    f.contrato = m_edcontrato->text();
    f.seguradora = m_cbseguradora->currentText();
    f.producao = m_meproducao->text();
    f.efetivacao = m_meefetivacao->text();
    f.valor = m_edvalor->text();
    f.com1 = m_edcom1->text();
    f.vidas = m_edvidas->text();
    f.vendedor = m_cbvendedor->currentText();
    f.produtor = m_cbprodutor->currentText();
    f.supervisor = m_cbsupervisor->currentText();
    f.status = m_cbstatus->currentText();
    f.administradora = m_cbadministradora->currentText();
    return f;
}

void TFrmPlanoSaudeInd::showRefusal(const ProposalRefusal& r, const QString& missingCaption)
{
    // The refusal names a field by its object name, and focusControl moves the focus there after
    // the message.
    showRefusalMessage(r, missingCaption, MsgIcon::Error);
    focusControl(r.field);
}

void TFrmPlanoSaudeInd::btgravarClick()
{
    if (m_mode == Mode::Browse)
        return;
    // The wait cursor is restored before any message appears, whether the save fails or not.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto out = saveIndividualProposal(m_db, readForm(), context());
    QApplication::restoreOverrideCursor();
    if (!out) {
        showError(out.error());
        return;
    }
    // A refusal means the data was turned down without a database error; the fields stay as typed
    // so they can be corrected.
    if (out->refusal) {
        showRefusal(*out->refusal, kFillError);
        // When a new proposal turns out to exist already, the screen drops the insert and loads
        // the existing record, whose code comes with the refusal.
        if (out->refusal->kind == ProposalRefusal::Duplicate && m_mode == Mode::Insert) {
            setMode(Mode::Browse);
            loadProposal(out->refusal->existingCode);
        }
        return;
    }
    // On success the returned code replaces m_code, so a new proposal gets its code here. The
    // dependant, history and dossier views then reload for that code.
    m_code = out->code;
    m_lbcodigo->setText(zeroPadded(m_code));
    setHeaders();
    listHistory();
    listDependants();
    listDossier();
    setMode(Mode::Browse);
    m_btnovo->setFocus();
}

void TFrmPlanoSaudeInd::btexcluirClick()
{
    // With no proposal loaded, the user is sent to the consultation tab to pick one.
    if (m_code <= 0) {
        messages().show(QStringLiteral("Selecione um Registro"), kAttention, MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_consultTab);
        m_edpesquisa->setFocus();
        return;
    }
    // Only Yes deletes; No and Cancel both abort.
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmor"),
                        MsgIcon::Question, MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    // The name and the CPF are passed trimmed, together with the code.
    if (auto st = deleteIndividualProposal(m_db, m_code, m_ednome->text().trimmed(),
                                           m_mecpf->text().trimmed(), context());
        !st) {
        showError(st.error());
        return;
    }
    // After deleting, the fields, dependants and code are reset, and setHeaders blanks the tab
    // headers.
    clearProposalFields(false);
    clearDependantFields();
    m_model2->removeRows(0, m_model2->rowCount());
    m_dependants.clear();
    m_code = 0;
    m_lbcodigo->setText(zeroPadded(0));
    setHeaders();
}

void TFrmPlanoSaudeInd::loadProposal(int code)
{
    // The result separates a database error, which is shown to the user, from a code with no
    // record, which returns with no message and leaves the screen unchanged.
    auto loaded = loadIndividualProposal(m_db, code);
    if (!loaded) {
        showError(loaded.error());
        return;
    }
    if (!loaded->has_value())
        return;
    const LoadedProposal& p = **loaded;
    // m_code is set first because listDossier, listDependants and listHistory all read it.
    m_code = p.code;
    m_lbcodigo->setText(zeroPadded(m_code));
    listDossier();
    m_cbproduto->setEditText(p.produto);
    m_edproposta->setText(p.proposta);
    m_edcontrato->setText(p.contrato);
    m_meproducao->setText(dateText(p.producao));
    m_meefetivacao->setText(dateText(p.efetivacao));
    m_cbseguradora->setEditText(p.seguradora);
    m_cbvendedor->setEditText(p.vendedor);
    m_cbprodutor->setEditText(p.produtor);
    m_cbsupervisor->setEditText(p.supervisor);
    m_cbstatus->setEditText(p.status);
    m_cbadministradora->setEditText(p.administradora);
    // Zero or negative amounts show as blank. Lives below 1 show as 0, so a stored -2 or 0 reads
    // 0.
    m_edvalor->setText(p.premium > 0 ? moneyForDisplay(p.premium) : QString());
    m_edcom1->setText(p.com1 > 0 ? plainTwoDecimals(p.com1) : QString());
    m_edvidas->setText(QString::number(p.vidas < 1 ? 0 : p.vidas));
    const InsuredRecord& i = p.insured;
    m_mecpf->setText(i.cpf);
    m_ednome->setText(i.nome);
    m_edendereco->setText(i.endereco);
    m_edbairro->setText(i.bairro);
    m_edcidade->setText(i.cidade);
    m_cbestado->setEditText(i.estado);
    m_mecep->setText(i.cep);
    m_mefone1->setText(i.fone1);
    m_mefone2->setText(i.fone2);
    m_edmae->setText(i.mae);
    m_edemail->setText(i.email);
    m_medtnasc->setText(dateText(i.dtnasc));
    // Codes below 1 mean no profession or entity and leave the code field blank.
    m_edprofissao->setText(i.profissao >= 1 ? QString::number(i.profissao) : QString());
    m_lbprofissao->setText(i.profissaoNome);
    m_edentidade->setText(i.entidade >= 1 ? QString::number(i.entidade) : QString());
    m_lbentidade->setText(i.entidadeNome);
    // Does not change m_mode; the callers set Browse before loading.
    setHeaders();
    listDependants();
    listHistory();
    m_tabs->setCurrentWidget(m_proposalTab);
}

void TFrmPlanoSaudeInd::listDossier()
{
    // Cleared first, so with code 0 the list stays empty.
    m_lbdossie->clear();
    if (m_code > 0)
        m_lbdossie->addItems(dossierFiles(m_hooks.dossierFolder, m_code));
}

void TFrmPlanoSaudeInd::lbdossieDblClick()
{
    // Nothing happens without a current item; the path joins the dossier folder and the item's
    // file name.
    if (auto* item = m_lbdossie->currentItem())
        m_hooks.openDocument(QDir(m_hooks.dossierFolder).filePath(item->text()));
}

void TFrmPlanoSaudeInd::mecpfExit()
{
    const QString text = m_mecpf->text().trimmed();
    if (text.isEmpty())
        return;
    // Text longer than 13 characters is checked as a CNPJ and anything shorter as a CPF, so 14
    // characters take the CNPJ check and 11 take the CPF one.
    const bool cnpj = text.size() > 13;
    const bool valid = cnpj ? isValidCnpj(text) : isValidCpf(text);
    // An invalid number is only a warning: answering Yes keeps it, and No returns the focus to the
    // field.
    if (!valid) {
        if (messages().show(QStringLiteral("Deseja Prosseguir?"),
                            cnpj ? QStringLiteral("CNPJ inválido") : QStringLiteral("C.P.F. inválido"),
                            MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
            refocus(m_mecpf);
        return;
    }
    // The lookup only fills an empty name, so data already typed or loaded is never overwritten.
    if (!m_ednome->text().trimmed().isEmpty())
        return;
    // A match copies the stored insured person's details into the fields and refreshes the
    // headers; with no match the fields stay as typed.
    auto found = findInsuredByCpf(m_db, text);
    if (!found) {
        showError(found.error());
        return;
    }
    if (!found->has_value())
        return;
    const InsuredRecord& i = **found;
    m_ednome->setText(i.nome);
    m_edendereco->setText(i.endereco);
    m_edbairro->setText(i.bairro);
    m_edcidade->setText(i.cidade);
    m_cbestado->setEditText(i.estado);
    m_mecep->setText(i.cep);
    m_mefone1->setText(i.fone1);
    m_mefone2->setText(i.fone2);
    m_edemail->setText(i.email);
    m_medtnasc->setText(dateText(i.dtnasc));
    m_edmae->setText(i.mae);
    m_edprofissao->setText(i.profissao >= 1 ? QString::number(i.profissao) : QString());
    m_lbprofissao->setText(i.profissaoNome);
    m_edentidade->setText(i.entidade >= 1 ? QString::number(i.entidade) : QString());
    m_lbentidade->setText(i.entidadeNome);
    setHeaders();
}

void TFrmPlanoSaudeInd::edcidadeSEnter()
{
    // Fills a fixed default city and state only when the city is empty, then selects the city so
    // that typing replaces it.
    if (!m_edcidade->text().isEmpty())
        return;
    m_edcidade->setText(QStringLiteral("SAO LUIS"));
    m_cbestado->setEditText(QStringLiteral("MA"));
    m_edcidade->selectAll();
}

void TFrmPlanoSaudeInd::edcidadeSExit()
{
    // Stores the city without accents, whatever was typed.
    m_edcidade->setText(withoutAccents(m_edcidade->text()));
}

void TFrmPlanoSaudeInd::ednomeSExit()
{
    setHeaders();
}

void TFrmPlanoSaudeInd::edprofissaoExit()
{
    const QString text = m_edprofissao->text().trimmed();
    // An empty code clears the name label with no message.
    if (text.isEmpty()) {
        m_lbprofissao->clear();
        return;
    }
    auto name = professionName(m_db, text.toInt());
    // A database error leaves the label as it was.
    if (!name) {
        showError(name.error());
        return;
    }
    // An unknown code clears the label, warns and takes the focus back so the code can be
    // corrected.
    if (!name->has_value()) {
        m_lbprofissao->clear();
        messages().show(QStringLiteral("Profissão não Localizada"), kAttention,
                        MsgIcon::Information, MsgButtons::Ok);
        refocus(m_edprofissao);
        return;
    }
    m_lbprofissao->setText(**name);
}

void TFrmPlanoSaudeInd::edentidadeExit()
{
    const QString text = m_edentidade->text().trimmed();
    // The label is cleared before the lookup, so an unknown code or a failed query leaves it
    // blank.
    m_lbentidade->clear();
    if (!text.isEmpty()) {
        auto name = entityName(m_db, text.toInt());
        if (!name) {
            showError(name.error());
        } else if (!name->has_value()) {
            messages().show(QStringLiteral("Entidade não Localizada"), kAttention,
                            MsgIcon::Information, MsgButtons::Ok);
        } else {
            m_lbentidade->setText(**name);
        }
    }
    // Unlike the profession check, nothing is refocused on failure. The focus moves on to Gravar
    // whenever Gravar is enabled, that is in Insert or Change.
    if (m_btgravar->isEnabled())
        refocus(m_btgravar);
}

void TFrmPlanoSaudeInd::edpropostaExit()
{
    setHeaders();
    // The duplicate check runs only while inserting, and only when both the proposal number and
    // the insurer are filled. It is reached from both the proposal field and the contract field,
    // and it always uses the proposal number.
    if (m_mode != Mode::Insert || m_edproposta->text().trimmed().isEmpty() ||
        m_cbseguradora->currentText().trimmed().isEmpty())
        return;
    auto insurer = codeForName(m_db, ProposalName::Seguradora, m_cbseguradora->currentText().trimmed());
    if (!insurer) {
        showError(insurer.error());
        return;
    }
    if (!insurer->has_value())
        return; // the insurer's own check reports it
    // An existing proposal with this number at this insurer ends the insert: the screen returns to
    // Browse and shows the stored proposal.
    auto existing = existingProposal(m_db, m_edproposta->text(), **insurer);
    if (!existing) {
        showError(existing.error());
        return;
    }
    if (!existing->has_value())
        return;
    messages().show(QStringLiteral("Proposta já Cadastrada!"), kAttention, MsgIcon::Information,
                    MsgButtons::Ok);
    setMode(Mode::Browse);
    clearProposalFields(false);
    loadProposal(**existing);
}

void TFrmPlanoSaudeInd::comboExit(QComboBox* combo)
{
    // The object names must match those given to nameCombo in buildProposalTab; a combo missing
    // from this table, such as the state, gets no check.
    static const QList<QPair<const char*, ProposalName>> kinds = {
        {"cbproduto", ProposalName::Produto},       {"cbstatus", ProposalName::StatusProp},
        {"cbvendedor", ProposalName::Vendedor},     {"cbprodutor", ProposalName::Produtor},
        {"cbsupervisor", ProposalName::Supervisor}, {"cbseguradora", ProposalName::Seguradora},
        {"cbadministradora", ProposalName::Administradora}};
    const QString name = combo->currentText().trimmed();
    if (name.isEmpty())
        return;
    for (const auto& k : kinds) {
        if (combo->objectName() != QLatin1String(k.first))
            continue;
        auto code = codeForName(m_db, k.second, name);
        if (!code) {
            showError(code.error());
        } else if (!code->has_value()) {
            messages().show(unregisteredMessage(k.second), kAttention, MsgIcon::Information,
                            MsgButtons::Ok);
            refocus(combo);
        }
        return;
    }
}

// ---- dependant tab ------------------------------------------------------------------------

void TFrmPlanoSaudeInd::listDependants()
{
    // The grid, the row list and the selection are reset before the query, so with no proposal, or
    // on an error, the tab shows nothing selected.
    m_model2->removeRows(0, m_model2->rowCount());
    m_dependants.clear();
    m_depSelected = -1;
    if (m_code <= 0)
        return;
    auto rows = arvo::listDependants(m_db, m_code);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // m_dependants keeps the same row order as the grid. DBGrid2Click, btgravarTClick and
    // DBGrid2Delete rely on this to map a grid row to its record.
    m_dependants = *rows;
    for (const DependantRow& d : m_dependants)
        m_model2->appendRow(itemRow({d.nome, d.cpf, d.sexo, dateText(d.dtnasc), d.peso, d.altura,
                                     d.parentesco, d.mae, d.carencia, d.convenio}));
    m_grid2->resizeColumnsToContents();
}

void TFrmPlanoSaudeInd::DBGrid2Click()
{
    const int row = m_grid2->currentIndex().row();
    // Ignores clicks with no valid row, including a row outside the list after a reload.
    if (row < 0 || row >= m_dependants.size())
        return;
    m_depSelected = row;
    const DependantRow& d = m_dependants[row];
    m_mecpfT->setText(d.cpf);
    m_ednomeT->setText(d.nome);
    m_cbsexoT->setCurrentIndex(d.sexo == QLatin1String("M") ? 1 : d.sexo == QLatin1String("F") ? 2 : 0);
    int civil = 0;
    // Picks the item that starts with the first letter of the stored value: a stored 'C' selects
    // C-CASADO at index 2, while no match or an empty value leaves the blank item.
    for (int i = 1; i < m_cbestcivilT->count(); ++i) {
        if (!d.estcivil.isEmpty() && m_cbestcivilT->itemText(i).startsWith(d.estcivil.left(1)))
            civil = i;
    }
    m_cbestcivilT->setCurrentIndex(civil);
    m_medtnascT->setText(dateText(d.dtnasc));
    m_edpesoT->setText(d.peso);
    m_edalturaT->setText(d.altura);
    m_edmaeT->setText(d.mae);
    m_edparentesco->setText(d.parentesco);
    // Convênio is shown only for a dependant with carência 'S'; any other value shows NÃO and an
    // empty convênio.
    const bool carencia = d.carencia == QLatin1String("S");
    m_cbcarenciaT->setCurrentIndex(carencia ? 1 : 0);
    m_edconvenioT->setText(carencia ? d.convenio : QString());
}

void TFrmPlanoSaudeInd::btnovoTClick()
{
    clearDependantFields();
    setDependantMode(Mode::Insert);
    m_mecpfT->setFocus();
}

void TFrmPlanoSaudeInd::btalterarTClick()
{
    // Change works on the row last picked in the grid, which is held in m_depSelected.
    setDependantMode(Mode::Change);
    m_mecpfT->setFocus();
}

void TFrmPlanoSaudeInd::btsairTClick()
{
    // In Browse, Sair closes the whole dialog, not just this tab.
    if (m_depMode == Mode::Browse) {
        reject();
        return;
    }
    if (!DiscardGuard::mayDiscard(this))
        return;
    setDependantMode(Mode::Browse);
    clearDependantFields();
}

void TFrmPlanoSaudeInd::btgravarTClick()
{
    // Nothing is saved in Browse, or when needsProposal returns true for the current code.
    if (m_depMode == Mode::Browse || needsProposal())
        return;
    // Left empty for an insert. In Change it carries the selected dependant's code, and without a
    // valid selection the save is refused with a message.
    std::optional<int> changing;
    if (m_depMode == Mode::Change) {
        if (m_depSelected < 0 || m_depSelected >= m_dependants.size()) {
            messages().show(QStringLiteral("Selecione um Registro"), kAttention,
                            MsgIcon::Information, MsgButtons::Ok);
            return;
        }
        changing = m_dependants[m_depSelected].code;
    }
    DependantForm f;
    f.cpf = m_mecpfT->text();
    f.nome = m_ednomeT->text();
    f.sexo = m_cbsexoT->currentText();
    f.dtnasc = m_medtnascT->text();
    f.peso = m_edpesoT->text();
    f.altura = m_edalturaT->text();
    f.estcivil = m_cbestcivilT->currentText();
    f.mae = m_edmaeT->text();
    f.parentesco = m_edparentesco->text();
    f.carencia = m_cbcarenciaT->currentText();
    f.convenio = m_edconvenioT->text();
    // The save gets the proposal code and the insured's trimmed name along with the form.
    auto out = saveDependant(m_db, m_code, changing, f, m_ednome->text().trimmed(), context());
    if (!out) {
        showError(out.error());
        return;
    }
    if (out->refusal) {
        showRefusal(*out->refusal, kFillError);
        return;
    }
    // The reload resets m_depSelected to -1, so the next Change needs a fresh selection.
    listDependants();
    setDependantMode(Mode::Browse);
    m_btnovoT->setFocus();
}

void TFrmPlanoSaudeInd::DBGrid2Delete()
{
    // Deletes the grid's current row rather than m_depSelected, and only after a Yes.
    const int row = m_grid2->currentIndex().row();
    if (row < 0 || row >= m_dependants.size())
        return;
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kAttention,
                        MsgIcon::Question, MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    if (auto st = deleteDependant(m_db, m_code, m_dependants[row], m_ednome->text().trimmed(),
                                  context());
        !st) {
        showError(st.error());
        return;
    }
    listDependants();
}

// ---- history tab --------------------------------------------------------------------------

void TFrmPlanoSaudeInd::listHistory()
{
    // History belongs to m_code; the shared helper refills the model and the grid for it.
    reloadHistory(m_db, m_code, m_model3, m_grid3);
}

void TFrmPlanoSaudeInd::btincluirClick()
{
    // The helper receives the note widgets and the grid it works on, while the code and the
    // context tie the note to this proposal and user.
    includeHistoryNote(m_db, m_code, context(),
                       {.observacao = m_edobservacao,
                        .data = m_medataobs,
                        .hora = m_mehoraobs,
                        .model = m_model3,
                        .grid = m_grid3});
}

// ---- consultation tab ---------------------------------------------------------------------

void TFrmPlanoSaudeInd::rbopcaoClick()
{
    // Choosing an option clears the search text. Geral searches at once with empty text and moves
    // to the grid; the other options wait for text in the search field.
    m_edpesquisa->clear();
    for (const auto& o : m_options) {
        if (!o.second->isChecked())
            continue;
        if (o.first == ProposalSearch::Geral) {
            runSearch(ProposalSearch::Geral, QString());
            m_grid1->setFocus();
        } else {
            m_edpesquisa->setFocus();
        }
    }
}

void TFrmPlanoSaudeInd::edpesquisaExit()
{
    const QString text = m_edpesquisa->text().trimmed();
    // No search runs on empty text, and the first checked option decides the kind of search.
    if (text.isEmpty())
        return;
    for (const auto& o : m_options) {
        if (o.second->isChecked()) {
            runSearch(o.first, text);
            return;
        }
    }
}

void TFrmPlanoSaudeInd::runSearch(ProposalSearch option, const QString& text)
{
    auto rows = searchProposals(m_db, option, text);
    if (!rows) {
        showError(rows.error());
        return;
    }
    // The rows must carry each proposal's code in Qt::UserRole of the first column, which
    // DBGrid1DblClick and DBGrid1ChangeLine read back.
    showProposals(m_model1, m_grid1, *rows, false);
}

void TFrmPlanoSaudeInd::DBGrid1DblClick()
{
    const int row = m_grid1->currentIndex().row();
    // No current row means there is nothing to open.
    if (row < 0)
        return;
    // An edit in progress is dropped without asking DiscardGuard, before the loaded proposal
    // replaces the fields.
    if (m_mode != Mode::Browse)
        setMode(Mode::Browse);
    loadProposal(m_model1->item(row, 0)->data(Qt::UserRole).toInt());
}

void TFrmPlanoSaudeInd::DBGrid1ChangeLine()
{
    const int row = m_grid1->currentIndex().row();
    if (row < 0)
        return;
    const int code = m_model1->item(row, 0)->data(Qt::UserRole).toInt();
    // The preset text is offered as the answer; Cancel returns nothing and changes nothing.
    const auto typed = m_hooks.askText(QStringLiteral("Confirma Alteração?"),
                                       QStringLiteral("Alterar Proposta de Adesão/Individual"),
                                       QStringLiteral("02"));
    if (!typed)
        return;
    // The typed text goes to changeProposalLine as it is, and the consultation grid is not
    // refreshed afterwards.
    if (auto st = changeProposalLine(m_db, code, *typed); !st)
        showError(st.error());
}

void TFrmPlanoSaudeInd::DBGrid1Regenerate()
{
    // Only Yes runs the regeneration, which covers the whole company from the hooks rather than
    // the selected row.
    if (messages().show(QStringLiteral("Confirma Operação?"),
                        QStringLiteral("Atualizar Contas a Receber"), MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    startGauge(this, m_gauge);
    auto out = regenerateIndividualReceivables(
        m_db, m_hooks.company, gaugeProgress(m_gauge, m_lbstatus));
    // The gauge is stopped before the result is checked, so it is reset on failure too.
    stopGauge(this, m_gauge, m_lbstatus);
    if (!out) {
        showError(out.error());
        return;
    }
    messages().show(QStringLiteral("Processamento Finalizado!"), QString(), MsgIcon::Information,
                    MsgButtons::Ok);
}

// ---- events -------------------------------------------------------------------------------

bool TFrmPlanoSaudeInd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // On the consultation grid, Enter opens, F3 changes and F5 regenerates; returning true
        // keeps the grid from also handling the key.
        if (watched == m_grid1) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                DBGrid1DblClick();
                return true;
            }
            if (key->key() == Qt::Key_F3) {
                DBGrid1ChangeLine();
                return true;
            }
            if (key->key() == Qt::Key_F5) {
                DBGrid1Regenerate();
                return true;
            }
        } else if (watched == m_grid2 && key->key() == Qt::Key_Delete &&
                   !(key->modifiers() & Qt::ControlModifier)) {
            // Delete without Ctrl on the dependant grid asks to delete the current dependant.
            DBGrid2Delete();
            return true;
        } else if (key->key() == Qt::Key_F10 && (watched == m_edprofissao || watched == m_edentidade)) {
            // F10 opens the matching picker hook. A chosen code is written into the field and the
            // exit check runs directly, since the focus never left the field. The key is consumed
            // even when no picker is set.
            const bool profession = watched == m_edprofissao;
            const auto& pick = profession ? m_hooks.pickProfissao : m_hooks.pickEntidade;
            if (pick) {
                if (const auto code = pick()) {
                    auto* field = static_cast<QLineEdit*>(watched);
                    field->setText(QString::number(*code));
                    field->setCursorPosition(0);
                    if (profession)
                        edprofissaoExit();
                    else
                        edentidadeExit();
                }
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == m_edcidade) {
        // Entering the city field may fill in the default city and state.
        edcidadeSEnter();
    } else if (event->type() == QEvent::FocusOut && !m_inExit) {
        // Focus-out runs checks only when m_inExit is false, which blocks nested exit checks while
        // one is already running.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box, a popup or another window taking the focus is not leaving the field,
        // nor is going for Sair/Cancelar.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            focusGoesToExit())
            return false;
        // Set while an exit check runs, because its message boxes and refocus calls move the focus
        // again, and those focus-outs must not start another check.
        m_inExit = true;
        // Each watched widget maps to one check. Combos not handled above fall through to
        // comboExit, and the grids match none of these branches.
        if (watched == m_mecpf)
            mecpfExit();
        else if (watched == m_edcidade)
            edcidadeSExit();
        else if (watched == m_ednome)
            ednomeSExit();
        else if (watched == m_edprofissao)
            edprofissaoExit();
        else if (watched == m_edentidade)
            edentidadeExit();
        else if (watched == m_edproposta || watched == m_edcontrato)
            edpropostaExit();
        else if (watched == m_edpesquisa)
            edpesquisaExit();
        else if (watched == m_edconvenioT)
            refocus(m_btgravarT);
        else if (auto* combo = qobject_cast<QComboBox*>(watched))
            comboExit(combo);
        // Cleared after the check, so the next real focus-out is handled.
        m_inExit = false;
    }
    // Events not consumed above, including every focus event, go on to the base class and then to
    // the widget.
    return QDialog::eventFilter(watched, event);
}
