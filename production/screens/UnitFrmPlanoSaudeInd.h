/*
 * Declares the individual and adhesion health-plan proposal dialog and the hooks it is given by
 * the program around it. The dialog has four tabs: proposal, dependants, history notes and
 * consultation. Slots named after each tab's buttons and fields drive it. The proposal and the
 * dependant editors each keep their own Mode, and both start in Browse. m_code records the loaded
 * proposal, 0 when none, and the dependant, history and dossier lists belong to that proposal.
 */
#pragma once

#include "platform/db/Db.h"
#include "production/IndividualProposal.h"
#include "production/ProposalDependants.h"

#include <QDialog>

#include <functional>
#include <optional>

// Forward declarations are enough here because every widget member is held by pointer, so
// includers avoid pulling in the Qt widget headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace arvo {
// Forward-declared for the same reason: it is only held through pointers in m_dateFields.
class DateField;
}

/// What the proposal screen needs from the program around it.
struct PlanoSaudeIndHooks
{
    /// F10 in "Profissão" / "Entidade": opens the registry as a picker; the chosen code.
    std::function<std::optional<qint64>()> pickProfissao;
    std::function<std::optional<qint64>()> pickEntidade;
    /// "Conectar": reconnects the program's database connection.
    std::function<void()> reconnect;
    /// The folder of the proposals' documents (dossier).
    QString dossierFolder;
    /// Opens a document with the desktop's associated program; the default asks the desktop.
    std::function<void(const QString& path)> openDocument;
    /// F3's input dialog: the typed text, or nothing on Cancel; the default is QInputDialog.
    std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                         const QString& preset)>
        askText;
    int company = 1; ///< current company code
};

/// "Plano de Saúde Individual/Adesão": individual and adhesion proposals with the insured,
/// dependants, history notes, the dossier and the consultation tab.
class TFrmPlanoSaudeInd : public QDialog
{
    Q_OBJECT
public:
    // One enum serves both editors: m_mode tracks the proposal tab and m_depMode tracks the
    // dependant tab, independently of each other.
    enum class Mode { Browse, Insert, Change };

    // db is kept by reference in m_db, so it must outlive the dialog. With the default hooks, all
    // std::function members are empty and company is 1.
    TFrmPlanoSaudeInd(arvo::Db& db, QString currentUser, PlanoSaudeIndHooks hooks = {},
                      QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    Mode dependantMode() const { return m_depMode; }
    /// The loaded proposal's code, 0 when none.
    int loadedCode() const { return m_code; }
    /// Loads a proposal as the consultation grid does and shows the proposal tab.
    void loadProposal(int code);

public Q_SLOTS:
    // Proposal tab.
    void btconectarClick();
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btsairClick();
    void mecpfExit();
    void edcidadeSEnter();
    void edcidadeSExit();
    void ednomeSExit();
    void edprofissaoExit();
    void edentidadeExit();
    void edpropostaExit();
    // Takes the combo box itself, so one slot can serve several combo boxes instead of one slot
    // per box.
    void comboExit(QComboBox* combo);
    void lbdossieDblClick();
    // Dependant tab.
    void btnovoTClick();
    void btgravarTClick();
    void btalterarTClick();
    void btsairTClick();
    // DBGrid2 is the dependant grid (m_grid2); these two slots handle selecting a row and deleting
    // one.
    void DBGrid2Click();
    void DBGrid2Delete();
    // History tab.
    void btincluirClick();
    // Consultation tab.
    void rbopcaoClick();
    void edpesquisaExit();
    // DBGrid1 is the consultation grid (m_grid1), filled from the search options and m_edpesquisa.
    void DBGrid1DblClick();
    void DBGrid1ChangeLine();
    void DBGrid1Regenerate();

protected:
    // Receives events for the objects it is installed on; by Qt's rule, returning true stops an
    // event from reaching the watched widget.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildProposalTab();
    QWidget* buildDependantTab();
    QWidget* buildHistoryTab();
    QWidget* buildConsultTab();
    void fillLists();
    void setMode(Mode mode);
    void setDependantMode(Mode mode);
    void clearProposalFields(bool keepRepasseSupervisor);
    void clearDependantFields();
    // Being const, these two only read the current widgets and hooks into value objects and do not
    // change the dialog's state.
    arvo::ProposalForm readForm() const;
    arvo::ProposalContext context() const;
    // The caption is passed separately from the refusal so the message can name the field a caller
    // considers missing.
    void showRefusal(const arvo::ProposalRefusal& refusal, const QString& missingCaption);
    void focusControl(const QString& name);
    void runSearch(arvo::ProposalSearch option, const QString& text);
    void listDependants();
    void listHistory();
    void listDossier();
    void setHeaders();
    bool needsProposal();

    // A reference member, so the dialog cannot be reseated to another database after construction.
    arvo::Db& m_db;
    QString m_user;
    PlanoSaudeIndHooks m_hooks;
    Mode m_mode = Mode::Browse;
    Mode m_depMode = Mode::Browse;
    // 0 means no proposal is loaded; loadedCode() returns this value.
    int m_code = 0;
    QList<arvo::DependantRow> m_dependants;
    // Starts at -1, before any dependant row has been chosen.
    int m_depSelected = -1;
    bool m_inExit = false;

    QTabWidget* m_tabs = nullptr;
    QWidget* m_proposalTab = nullptr;
    QWidget* m_dependantTab = nullptr;
    QWidget* m_historyTab = nullptr;
    QWidget* m_consultTab = nullptr;

    // Proposal tab.
    QWidget* m_panel = nullptr;
    // Every widget pointer starts null and is only usable once it has been assigned a created
    // widget.
    QLabel* m_lbcodigo = nullptr;
    QLineEdit* m_mecpf = nullptr;
    QLineEdit* m_ednome = nullptr;
    QLineEdit* m_edendereco = nullptr;
    QLineEdit* m_edbairro = nullptr;
    QLineEdit* m_edcidade = nullptr;
    QComboBox* m_cbestado = nullptr;
    QLineEdit* m_mecep = nullptr;
    QLineEdit* m_mefone1 = nullptr;
    QLineEdit* m_mefone2 = nullptr;
    QLineEdit* m_edemail = nullptr;
    QLineEdit* m_medtnasc = nullptr;
    QLineEdit* m_edmae = nullptr;
    QLineEdit* m_edprofissao = nullptr;
    QLabel* m_lbprofissao = nullptr;
    QLineEdit* m_edentidade = nullptr;
    QLabel* m_lbentidade = nullptr;
    QComboBox* m_cbproduto = nullptr;
    QLineEdit* m_edproposta = nullptr;
    QLineEdit* m_edcontrato = nullptr;
    QComboBox* m_cbseguradora = nullptr;
    QLineEdit* m_meproducao = nullptr;
    QLineEdit* m_meefetivacao = nullptr;
    QLineEdit* m_edvalor = nullptr;
    QLineEdit* m_edcom1 = nullptr;
    QLineEdit* m_edvidas = nullptr;
    QComboBox* m_cbvendedor = nullptr;
    QComboBox* m_cbprodutor = nullptr;
    QComboBox* m_cbsupervisor = nullptr;
    QComboBox* m_cbstatus = nullptr;
    QComboBox* m_cbadministradora = nullptr;
    QListWidget* m_lbdossie = nullptr;
    QPushButton* m_btconectar = nullptr;
    QPushButton* m_btnovo = nullptr;
    QPushButton* m_btgravar = nullptr;
    QPushButton* m_btalterar = nullptr;
    QPushButton* m_btexcluir = nullptr;
    QPushButton* m_btrelatorio = nullptr;
    QPushButton* m_btsair = nullptr;
    QList<arvo::DateField*> m_dateFields;

    // Dependant tab.
    QLabel* m_lbnomeT = nullptr;
    QLabel* m_lbpropostaT = nullptr;
    QWidget* m_panelT = nullptr;
    QLineEdit* m_mecpfT = nullptr;
    QLineEdit* m_ednomeT = nullptr;
    QComboBox* m_cbsexoT = nullptr;
    QLineEdit* m_medtnascT = nullptr;
    QLineEdit* m_edpesoT = nullptr;
    QLineEdit* m_edalturaT = nullptr;
    QComboBox* m_cbestcivilT = nullptr;
    QLineEdit* m_edmaeT = nullptr;
    QLineEdit* m_edparentesco = nullptr;
    QComboBox* m_cbcarenciaT = nullptr;
    QLineEdit* m_edconvenioT = nullptr;
    // The dependant grid is a QTableView over a QStandardItemModel; m_grid3/m_model3 and
    // m_grid1/m_model1 follow the same pairing for history and consultation.
    QTableView* m_grid2 = nullptr;
    QStandardItemModel* m_model2 = nullptr;
    QPushButton* m_btnovoT = nullptr;
    QPushButton* m_btgravarT = nullptr;
    QPushButton* m_btalterarT = nullptr;
    QPushButton* m_btsairT = nullptr;

    // History tab.
    QLabel* m_lbnomeH = nullptr;
    QLineEdit* m_edobservacao = nullptr;
    QLineEdit* m_medataobs = nullptr;
    QLineEdit* m_mehoraobs = nullptr;
    QTableView* m_grid3 = nullptr;
    QStandardItemModel* m_model3 = nullptr;

    // Consultation tab.
    QList<QPair<arvo::ProposalSearch, QRadioButton*>> m_options;
    QLineEdit* m_edpesquisa = nullptr;
    QTableView* m_grid1 = nullptr;
    QStandardItemModel* m_model1 = nullptr;
    QProgressBar* m_gauge = nullptr;
    QLabel* m_lbstatus = nullptr;
};
