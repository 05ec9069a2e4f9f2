/*
 * Declares the payables dialog TFrmPagar and PagarHooks, the callbacks it uses to reach the
 * supplier registry, report display and a text prompt. The dialog has a tab widget and two pages,
 * a document page and a consult page. Its button slots drive the mode held in m_mode. The
 * currently open document is held in m_cod, m_valor, m_settled and m_fixa. Callers can read the
 * mode, the open code, the last consult result, the grid and the cost-centre panel through
 * read-only accessors.
 */
#pragma once

#include "finance/Payables.h"
#include "finance/PayablesQuery.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

// Forward declarations are enough here because the header only holds pointers to these widgets.
// Each user of a widget's members includes its Qt header itself.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace arvo {
// These are declared inside the same nested namespaces as the real types, so the names resolve to
// them. A declaration at global scope would name a different, unrelated type.
class DateField;
namespace report {
class Report;
}
namespace finance {
class CostCentrePanel;
}
} // namespace arvo

// Declared at global scope, so the model class it refers to must also live outside any namespace.
class PayablesModel;

/// What the payables screen reaches outside finance, set by whoever opens it.
struct PagarHooks
{
    /// F10 in a creditor field: the supplier registry.
    std::function<std::optional<qint64>()> pickSupplier;
    /// Shows a report; the print preview unless set.
    std::function<void(const arvo::report::Report&)> showReport;
    /// Asks for one text (title, prompt); nothing when cancelled.
    std::function<std::optional<QString>(const QString&, const QString&)> askText;
};

/// "Financeiro - Contas a Pagar": documents to pay — entry, late charges, authorisation,
/// settlement with the cash-book posting and the cost centres, cancellation, consult, reports.
class TFrmPagar : public QDialog
{
    Q_OBJECT
public:
    // db is held by reference in m_db, so the Db must outlive the dialog.
    TFrmPagar(arvo::Db& db, const QString& currentUser, PagarHooks hooks,
              QWidget* parent = nullptr);
    ~TFrmPagar() override;

    int mode() const { return m_mode; }
    qint64 currentCod() const { return m_cod; }
    // The reference points into the dialog's own m_consult, so it stays usable only while the
    // dialog exists.
    const arvo::PayableConsult& consulted() const { return m_consult; }
    QTableView* grid() const { return DBGrid1; }
    arvo::finance::CostCentrePanel* costCentres() const { return m_costCentres; }

public Q_SLOTS:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btbaixarClick();
    void btconfirmarClick();
    void btsairClick();
    void btconsultarClick();
    void btrelatorioClick();
    void DBGrid1DblClick();
    /// F5 on the grid: toggles the payment authorisation of the current row.
    void authoriseCurrentRow();

protected:
    // In Qt a dialog's keyPressEvent only receives keys that the focused child leaves unhandled.
    // QDialog's own version also turns Escape into reject(), so an override that does not forward
    // Escape changes how the dialog closes.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildDocumentPage(QWidget* page);
    void buildConsultPage(QWidget* page);
    void setBrowsing();
    void clearDocument();
    void clearSettlement();
    void openDocument(qint64 cod);
    void creditorExit(QLineEdit* field, QLabel* label);
    void EdDocumentoExit();
    void recomputePaid();
    void edccgerExit();
    std::optional<QString> accountCode(const QString& name) const;
    arvo::PayableInput readDocument() const;
    arvo::PayableFilter readFilter() const;
    void selectCod(qint64 cod);
    QString level();
    std::optional<QString> askText(const QString& title, const QString& prompt);

    // Because this member is a reference, the Db outlives the dialog by contract, not by
    // ownership.
    arvo::Db& m_db;
    QString m_user;
    PagarHooks m_hooks;
    bool m_shown = false;
    int m_mode = 0; ///< 0 browsing, 1 new, 2 change, 3 settlement
    qint64 m_cod = 0;
    double m_valor = 0;
    bool m_settled = false;
    bool m_fixa = false;
    QList<QPair<QString, QString>> m_accounts; ///< conta, descricao
    arvo::PayableConsult m_consult;
    arvo::PayableFilter m_lastFilter;

    // These are non-owning pointers that start as null. Qt deletes each widget with the dialog
    // only once the widget has a parent.
    QTabWidget* m_tabs = nullptr;
    QGroupBox* P_dados = nullptr;
    QGroupBox* P_Baixar = nullptr;
    QLineEdit* edfornecedor = nullptr;
    QLabel* lbfornecedor = nullptr;
    QLineEdit* EdDocumento = nullptr;
    QComboBox* cbtipo = nullptr;
    QRadioButton* rbsim = nullptr;
    QRadioButton* rbnao = nullptr;
    QLineEdit* meemissao = nullptr;
    QLineEdit* mevencto = nullptr;
    QLineEdit* edvalor = nullptr;
    QLineEdit* EdLocal = nullptr;
    QLineEdit* EdJurosVlr = nullptr;
    QLineEdit* EdJurosPerc = nullptr;
    QLineEdit* EdMultaPerc = nullptr;
    QLineEdit* eddesc = nullptr;
    QLineEdit* mepgtoate = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edbanco = nullptr;
    QLineEdit* edagencia = nullptr;
    QLineEdit* EdCC = nullptr;
    QLineEdit* Edcheque = nullptr;
    QCheckBox* chvale = nullptr;
    QComboBox* cbconta = nullptr;
    QLineEdit* eddocorigem = nullptr;
    QLineEdit* mepagto = nullptr;
    QLineEdit* EdJuros = nullptr;
    QLineEdit* EdDesconto = nullptr;
    QLineEdit* edvalorpago = nullptr;
    QComboBox* cbpagtoem = nullptr;
    QLineEdit* edplanoconta = nullptr;
    QLabel* lbplanoconta = nullptr;
    arvo::finance::CostCentrePanel* m_costCentres = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btbaixar = nullptr;
    QPushButton* btconfirmar = nullptr;
    QPushButton* btsair = nullptr;

    QLineEdit* edfornecedorI = nullptr;
    QLabel* lbfornecedorI = nullptr;
    QLineEdit* MeDataInicial = nullptr;
    QLineEdit* MeDataFinal = nullptr;
    QLineEdit* medtinicial = nullptr;
    QLineEdit* medtfinal = nullptr;
    QLineEdit* meinicial = nullptr;
    QLineEdit* mefinal = nullptr;
    QComboBox* cbtipoI = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbgeral = nullptr;
    QLineEdit* eddoc = nullptr;
    QLineEdit* edvlrdoc = nullptr;
    QLineEdit* edautorizacao = nullptr;
    QLineEdit* edccger = nullptr;
    QLabel* lbccger = nullptr;
    QCheckBox* chVALEI = nullptr;
    QLabel* lbvencidos = nullptr;
    QLabel* lbavencer = nullptr;
    QLabel* lbaberto = nullptr;
    QLabel* lbliquidados = nullptr;
    QLabel* lbtotal = nullptr;
    QTableView* DBGrid1 = nullptr;
    // The model type is only forward-declared, so this header can hold the pointer but cannot call
    // through it.
    PayablesModel* m_model = nullptr;
    QPushButton* btconsultar = nullptr;
    QPushButton* btrelatorio = nullptr;

    // The pointers are kept as a list so that code can walk every date field together rather than
    // each member by name.
    QList<arvo::DateField*> m_dates;
};
