/*
 * Declares a registry dialog that lists a search result in a grid and shows one row at a time
 * across general and employee tabs, with grids of per-employee records (DBGrid2 to DBGrid5) beside
 * them. Opened with FornecedorPicker::None it only maintains the registry; any other picker value
 * makes the chosen row's key end up in m_chosen, which pick returns. State separates browsing from
 * entering a new row and changing one. The two hooks are static, so one reconnect function and one
 * listing opener serve every instance, and each must be set before its button does its full work.
 */
#pragma once

// Producers, sellers, suppliers and employees, with the employee records (loans, absences,
// overtime, branch assignment). Opened with three captions; the buttons follow the user's
// `cadastro` level and the pay data the `rh` level.

#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace arvo {
class DateField;
struct Employee;
}

/// Who opened the screen as a picker, which decides the gesture that chooses a row: payables
/// take Enter or a double-click, parameters Enter only, receipts a double-click only.
enum class FornecedorPicker { None, Payables, Parameters, Receipts };

// A QDialog, so pick can run it with exec and read the accepted or rejected result.
class TFrmCadFornecedores : public QDialog
{
    Q_OBJECT
public:
    enum class State { Browse, New, Change };

    // The dialog keeps db as a reference (m_db), so the Db must outlive it; picker defaults to
    // None, which gives the plain maintenance screen.
    TFrmCadFornecedores(arvo::Db& db, QString currentUser, QWidget* parent = nullptr,
                        FornecedorPicker picker = FornecedorPicker::None);
    ~TFrmCadFornecedores() override;

    /// Opens the screen modally as a picker ("Cadastro de Fornecedores"); the chosen row's
    /// `codigo`, or nothing when the user left without choosing.
    static std::optional<qint64> pick(arvo::Db& db, const QString& user, FornecedorPicker picker,
                                      QWidget* parent);
    // Empty until a row is chosen in picker mode, so callers must treat nullopt as "left without
    // choosing".
    std::optional<qint64> chosenKey() const { return m_chosen; }

    /// "Conectar" runs this (the program's reconnect); without it the button does nothing.
    static void setReconnect(std::function<arvo::Status()> reconnect);
    /// "Relatório" runs this with the listing's title when set (the supplier listing screen);
    /// otherwise it previews a plain listing of the search result.
    static void setListingOpener(std::function<void(QWidget* parent, const QString& title)> open);

    // Starts as State::Browse (see m_state).
    State state() const { return m_state; }
    int mode() const { return m_mode; }
    // An optional key: nullopt when no row is on display.
    std::optional<qint64> currentKey() const { return m_key; }
    /// The listing's title for this caption.
    QString reportTitle() const;

public Q_SLOTS:
    void FormShow();
    void edpesquisaExit();
    void searchOptionClick();
    void rbgeralClick();
    void DBGrid1DblClick();
    void DBGrid1Enter();
    void DBGrid1F12();
    void btnovoClick();
    void btalterarClick();
    void btalterarFClick();
    void btgravarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btcancelarClick();
    void btClienteClick();
    void BitBtn9Click();
    void btprimeiroClick();
    void btanteriorClick();
    void btproximoClick();
    void btultimoClick();
    void cbtipoExit();
    void mecgcExit();
    void mecpfExit();
    void EdFuncaoExit();
    void cbfilialExit();
    // Employee records.
    void edvalorEExit();
    void DBGrid2DblClick();
    void btrelatorioEClick();
    void edqtdFExit();
    void edobsFExit();
    void DBGrid3DblClick();
    void edqtdHEExit();
    void DBGrid4DblClick();
    void RadioButton5Click();
    void cbfilial2Exit();
    void BitBtn7Click();
    void BitBtn3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSearchTab();
    QWidget* buildGeneralTab();
    QWidget* buildEmployeeTab();
    QWidget* buildLoanTab();
    QWidget* buildAbsenceTab();
    QWidget* buildOvertimeTab();
    QWidget* buildBranchTab();
    void readLevels();
    void applyButtonRule();
    void setEditing(State state);
    void runSearch(int option, const QString& text);
    void fillGrid();
    void showRow(int index);
    void displayRow(const arvo::Row& row);
    void clearFields();
    void reloadEmployeeLists();
    void choose(int index);
    bool checkDocument(bool cnpj);
    bool isPhysical() const;
    void reloadAfterSave(qint64 key);
    void reportError(const arvo::Error& error);
    // Called with only a name, the defaults give maxLength 0 and upper true.
    QLineEdit* edit(const char* name, int maxLength = 0, bool upper = true);
    // The model is passed as a reference to a pointer, so the builder can store the model it makes
    // straight into the member handed in, such as m_loanModel; onDoubleClick is one of this
    // class's argument-less slots, such as DBGrid2DblClick.
    QTableView* recordGrid(const char* name, QStandardItemModel*& model,
                           void (TFrmCadFornecedores::*onDoubleClick)());
    QPushButton* exitButton(const char* name);
    void openOrChoose(bool picks);
    void noticeOnExit(const QString& text);
    void startChange(QWidget* tab, QWidget* focus);
    using RecordDelete = arvo::Status (*)(arvo::Db&, const arvo::Employee&, qint64, const QString&);
    bool recorded(const arvo::Status& added);
    // Takes the grid, the rows behind it and the delete function together, so the selected grid
    // row can be matched to its entry in rows.
    bool deleteCurrentRecord(QTableView* g, const arvo::Rows& rows, RecordDelete remove);

    // Not owned: a reference to the caller's Db.
    arvo::Db& m_db;
    QString m_user;
    FornecedorPicker m_picker;
    // Only set when the user chooses a row; chosenKey and pick read it.
    std::optional<qint64> m_chosen;
    QString m_cadastro;
    QString m_rh;
    // Starts in browsing; New and Change are the two editing states.
    State m_state = State::Browse;
    int m_mode = 0;
    bool m_shownOnce = false;
    bool m_checking = false;

    arvo::Rows m_rows;
    int m_current = -1;
    // Optional because no row may be on display, for example when a search finds nothing.
    std::optional<qint64> m_key;
    QString m_name;
    int m_lastOption = 5;
    QString m_lastText;
    // Each record list is held beside its own model below (m_loanModel, m_absenceModel,
    // m_overtimeModel, m_sellerModel).
    arvo::Rows m_loans, m_absences, m_overtime, m_sellers;

    QTabWidget* m_tabs = nullptr;
    QWidget* m_searchTab = nullptr;
    QWidget* m_generalTab = nullptr;
    QWidget* m_employeeTab = nullptr;
    QWidget* m_generalPanel = nullptr;
    QWidget* m_employeePanel = nullptr;
    QLineEdit* m_search = nullptr;
    // The search option buttons as a list, so the checked one can be found by position.
    QList<QRadioButton*> m_options;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;

    QComboBox* cbtipo = nullptr;
    QLineEdit *mecgc = nullptr, *edie = nullptr, *edim = nullptr, *mecpf = nullptr,
              *edrg = nullptr, *meorgao = nullptr, *EdCodigo = nullptr, *ednome = nullptr,
              *edfantasia = nullptr, *EdContato = nullptr, *EdEndereco = nullptr,
              *EdBairro = nullptr, *EdCidade = nullptr, *mecep = nullptr, *mefone1 = nullptr,
              *mefone2 = nullptr, *mefone3 = nullptr, *Edemail = nullptr, *edhome = nullptr,
              *edapelido = nullptr, *EdFuncao = nullptr, *edbanco = nullptr,
              *edagencia = nullptr, *edcc = nullptr, *medtnasc = nullptr;
    QComboBox *cbestado = nullptr, *cbsituacao = nullptr, *cbsexo = nullptr;
    QCheckBox *chtipocc = nullptr, *chpagarvital = nullptr, *chDebencargos = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    QComboBox* cbfilial = nullptr;
    QLineEdit *edinss = nullptr, *eddepartamento = nullptr, *edpai = nullptr, *edmae = nullptr,
              *Edcnh = nullptr, *Edfilhos = nullptr, *Eddependentes = nullptr,
              *medtadmissao = nullptr, *medtdemissao = nullptr, *EdPsaude = nullptr,
              *Edctps = nullptr, *edsalario = nullptr, *edpremio = nullptr, *medtcnh = nullptr,
              *edtipocnh = nullptr;
    QCheckBox* chComPME = nullptr;

    QPushButton *btnovo = nullptr, *btgravar = nullptr, *btalterar = nullptr,
                *btexcluir = nullptr, *btrelatorio = nullptr, *btcancelar = nullptr,
                *btCliente = nullptr, *btgravarF = nullptr, *btalterarF = nullptr,
                *btcancelarF = nullptr;
    // The navigation buttons kept as a list so they can be enabled or disabled together.
    QList<QPushButton*> m_navigation;

    QLabel *lbcodigoI = nullptr, *lbnomeI = nullptr, *lbcodigoII = nullptr,
           *lbnomeII = nullptr, *lbcodigoIII = nullptr, *lbnomeIII = nullptr;
    QLineEdit *medataE = nullptr, *edvalorE = nullptr, *medatafalta = nullptr,
              *edqtdF = nullptr, *edobsF = nullptr, *medataHE = nullptr, *edqtdHE = nullptr;
    arvo::DateField *m_dataE = nullptr, *m_dataFalta = nullptr, *m_dataHE = nullptr;
    QRadioButton *rbc = nullptr, *rbd = nullptr, *rbfalta = nullptr, *rbfaltaJ = nullptr,
                 *RadioButton5 = nullptr;
    QTableView *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid4 = nullptr, *DBGrid5 = nullptr;
    QStandardItemModel *m_loanModel = nullptr, *m_absenceModel = nullptr,
                       *m_overtimeModel = nullptr, *m_sellerModel = nullptr;
    QComboBox* cbfilial2 = nullptr;
};
