/*
 * Declares the PME proposal dialog together with PlanoSaudeEmpHooks, the bundle of callbacks and
 * the company code that the dialog takes from the program around it. The dialog keeps three
 * separate Mode values, one for the company tab, one for holders and one for dependants. It also
 * keeps the loaded proposal code and the chosen holder's code, which callers read back through the
 * inline getters. Slots are grouped by the tab whose buttons, grids and fields they answer, and
 * eventFilter is overridden to catch events on watched widgets. The hooks struct is taken by value
 * with an empty default, so each of its std::function members may arrive unset.
 */
#pragma once

#include "platform/db/Db.h"
#include "production/PmeHolders.h"
#include "production/PmeProposal.h"

#include <QDialog>

#include <functional>
#include <optional>

// Qt widget classes are only forward-declared here; the dialog holds them by pointer, so their
// full headers are needed only where they are used.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

/// What the PME screen needs from the program around it.
struct PlanoSaudeEmpHooks
{
    /// F10 in "Profissão": opens the profession registry as a picker; the chosen code.
    std::function<std::optional<qint64>()> pickProfissao;
    /// "Conectar": reconnects the program's database connection.
    std::function<void()> reconnect;
    /// The input dialogs (cancellation date, holder code): the typed text, or nothing on
    /// Cancel; the default is QInputDialog.
    std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                         const QString& preset)>
        askText;
    int company = 1; ///< current company code
};

/// "Plano de Saúde Empresarial": PME proposals with the company, its holders and their
/// dependants, the history, cancellation, receivables and the anticipated commission.
class TFrmPlanoSaudeEmp : public QDialog
{
    Q_OBJECT
public:
    // Browse, Insert and Change are the states used by each of the three mode fields below, and
    // all three start in Browse.
    enum class Mode { Browse, Insert, Change };

    // The database is taken by reference and kept as a reference member, so it must outlive the
    // dialog.
    TFrmPlanoSaudeEmp(arvo::Db& db, QString currentUser, PlanoSaudeEmpHooks hooks = {},
                      QWidget* parent = nullptr);

    // Inline reads of the company-tab mode, the loaded proposal code and the selected holder code;
    // their initial values are Browse, 0 and 0.
    Mode mode() const { return m_mode; }
    int loadedCode() const { return m_code; }
    int selectedHolder() const { return m_holderCode; }
    void loadProposal(int code);

public Q_SLOTS:
    // Estipulante tab.
    void btconectarClick();
    void btantecipaClick();
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btsairClick();
    void mecgcExit();
    void meefetivacaoExit();
    // Titular tab.
    void btnovoPClick();
    void btgravarPClick();
    void btalterarPClick();
    void btsairPClick();
    void DBGridPClick();
    void DBGridPDelete();
    void DBGridPConjugate();
    // Dependente tab.
    void btnovoTClick();
    void btgravarTClick();
    void btalterarTClick();
    void btsairTClick();
    void DBGridTClick();
    void DBGridTDelete();
    // Histórico tab.
    void btincluirClick();
    // Consulta tab.
    void edpesquisaExit();
    void DBGrid1DblClick();
    void DBGrid1Cancel();
    void DBGrid1Regenerate();
    void DBGrid1Ledger();

protected:
    // Overridden so that key and focus events on the widgets it is installed on reach the dialog
    // before those widgets handle them; returning true consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCompanyTab();
    QWidget* buildHolderTab();
    QWidget* buildDependantTab();
    QWidget* buildHistoryTab();
    QWidget* buildConsultTab();
    void fillLists();
    void setMode(Mode mode);
    void setHolderMode(Mode mode);
    void setDependantMode(Mode mode);
    void applyPermission();
    void trackEditing();
    void clearCompanyFields();
    void clearHolderFields();
    void clearDependantFields();
    arvo::PmeForm readForm() const;
    arvo::HolderForm readHolder() const;
    arvo::DependantForm readDependant() const;
    arvo::ProposalContext context() const;
    void showRefusal(const arvo::ProposalRefusal& refusal);
    void focusControl(const QString& name);
    void runSearch();
    void listHolders();
    void listDependants();
    void listHistory();
    void setHeaders();
    bool needsProposal();
    QList<int> listedCodes() const;

    // A reference member: the dialog neither owns nor copies the database connection.
    arvo::Db& m_db;
    QString m_user;
    // Held by value, so later changes to the caller's hooks object do not reach the dialog.
    PlanoSaudeEmpHooks m_hooks;
    // The three modes are independent: the company, holder and dependant tabs each track their own
    // Browse, Insert or Change state.
    Mode m_mode = Mode::Browse;
    Mode m_holderMode = Mode::Browse;
    Mode m_depMode = Mode::Browse;
    int m_code = 0;
    int m_holderCode = 0;
    QList<arvo::HolderRow> m_holders;
    QList<arvo::DependantRow> m_dependants;
    // Starts at -1, which is not a valid index into m_dependants, so no dependant counts as
    // selected until this is set.
    int m_depSelected = -1;
    bool m_inExit = false;
    QString m_lastCancelDate;

    // Each widget pointer here and in the sections below starts null and stays so until the tabs
    // are built.
    QTabWidget* m_tabs = nullptr;
    QWidget* m_consultTab = nullptr;
    QWidget* m_companyTab = nullptr;
    QWidget* m_holderTab = nullptr;
    QWidget* m_dependantTab = nullptr;
    QWidget* m_historyTab = nullptr;

    // Estipulante.
    QWidget* m_panel = nullptr;
    QLabel* m_lbcodigo = nullptr;
    QLineEdit *m_mecgc = nullptr, *m_ednomeS = nullptr, *m_edfantasia = nullptr,
              *m_EdContatoS = nullptr, *m_edenderecoS = nullptr, *m_edbairroS = nullptr,
              *m_edcidadeS = nullptr, *m_mecepS = nullptr, *m_mefone1S = nullptr,
              *m_mefone2S = nullptr, *m_mefone3S = nullptr, *m_edemailS = nullptr,
              *m_edhomeS = nullptr, *m_edproposta = nullptr, *m_edvlrcomissionado = nullptr,
              *m_meproducao = nullptr, *m_meefetivacao = nullptr, *m_mevencto1a = nullptr,
              *m_edvlr1a = nullptr, *m_mepgto1a = nullptr, *m_edvlrparcelas = nullptr,
              *m_ed18 = nullptr, *m_ed23 = nullptr, *m_edcontrato = nullptr,
              *m_edcontratoii = nullptr, *m_edreembolso = nullptr;
    QComboBox *m_cbestadoS = nullptr, *m_cbproduto = nullptr, *m_cbvendedor = nullptr,
              *m_cbstatus = nullptr, *m_cbseguradora = nullptr, *m_cbprodutor = nullptr,
              *m_cbsupervisor = nullptr, *m_cbacomodacao = nullptr, *m_cbadministradora = nullptr;
    QRadioButton *m_rb3a29 = nullptr, *m_rb30a99 = nullptr, *m_rb100a199 = nullptr,
                 *m_rb1titular = nullptr, *m_rbmais1titular = nullptr, *m_rbopcional = nullptr,
                 *m_rbcompulsorio = nullptr;
    QCheckBox* m_chpagarvital = nullptr;
    QPushButton *m_btconectar = nullptr, *m_btantecipa = nullptr, *m_btnovo = nullptr,
                *m_btgravar = nullptr, *m_btalterar = nullptr, *m_btexcluir = nullptr,
                *m_btrelatorio = nullptr, *m_btsair = nullptr;

    // Titular.
    QLabel *m_lbcnpjP = nullptr, *m_lbnomeP = nullptr, *m_lbpropostaP = nullptr,
           *m_lbtitular = nullptr;
    QWidget* m_panelP = nullptr;
    QLineEdit *m_mecpf = nullptr, *m_ednome = nullptr, *m_edrg = nullptr, *m_edorgao = nullptr,
              *m_meexpedicao = nullptr, *m_medtnasc = nullptr, *m_EdEndereco = nullptr,
              *m_EdBairro = nullptr, *m_EdCidade = nullptr, *m_mecep = nullptr,
              *m_Edemail = nullptr, *m_edpeso = nullptr, *m_edaltura = nullptr,
              *m_edprofissao = nullptr, *m_ednacionalidade = nullptr, *m_edmae = nullptr,
              *m_edconvenioP = nullptr;
    QLabel* m_lbprofissao = nullptr;
    QComboBox *m_cbsexo = nullptr, *m_cbestado = nullptr, *m_cbestcivil = nullptr,
              *m_cbcarenciaP = nullptr;
    QRadioButton *m_rbsim = nullptr, *m_rbnao = nullptr;
    QCheckBox *m_chTempoServico = nullptr, *m_chInvalidez = nullptr;
    QTableView* m_gridP = nullptr;
    QStandardItemModel* m_modelP = nullptr;
    QPushButton *m_btnovoP = nullptr, *m_btgravarP = nullptr, *m_btalterarP = nullptr,
                *m_btsairP = nullptr;

    // Dependente.
    QLabel *m_lbcnpjT = nullptr, *m_lbnomeT = nullptr, *m_lbpropostaT = nullptr;
    QWidget* m_panelT = nullptr;
    QLineEdit *m_mecpfT = nullptr, *m_ednomeT = nullptr, *m_medtnascT = nullptr,
              *m_edpesoT = nullptr, *m_edalturaT = nullptr, *m_edmaeT = nullptr,
              *m_edparentesco = nullptr, *m_edconvenioT = nullptr;
    QComboBox *m_cbsexoT = nullptr, *m_cbestcivilT = nullptr, *m_cbcarenciaT = nullptr;
    QTableView* m_gridT = nullptr;
    QStandardItemModel* m_modelT = nullptr;
    QPushButton *m_btnovoT = nullptr, *m_btgravarT = nullptr, *m_btalterarT = nullptr,
                *m_btsairT = nullptr;

    // Histórico.
    QLabel* m_lbnomeH = nullptr;
    QLineEdit *m_edobservacao = nullptr, *m_medataobs = nullptr, *m_mehoraobs = nullptr;
    QTableView* m_grid3 = nullptr;
    QStandardItemModel* m_model3 = nullptr;

    // Consulta.
    QList<QPair<arvo::PmeSearch, QRadioButton*>> m_options;
    QLineEdit* m_edpesquisa = nullptr;
    QTableView* m_grid1 = nullptr;
    QStandardItemModel* m_model1 = nullptr;
    QProgressBar* m_gauge = nullptr;
    QLabel* m_lbstatus = nullptr;
};
