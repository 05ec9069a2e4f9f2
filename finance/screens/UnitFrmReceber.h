#pragma once

#include "finance/Receivables.h"
#include "finance/ReceivablesQuery.h"
#include "finance/screens/ReceivablesReport.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QGroupBox;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace arvo {
class DateField;
namespace report {
class Report;
}
} // namespace arvo

class ReceivablesModel;

/// What the receivables screen reaches outside finance, set by whoever opens it.
struct ReceberHooks
{
    /// F10 in an insurer code field: the clients look-up.
    std::function<std::optional<qint64>()> pickInsurer;
    /// F10 in "Plano Contas": the chart-of-accounts look-up (chosen code).
    std::function<std::optional<QString>()> pickChartCode;
    /// The name of a chart-of-accounts code, shown beside the field.
    std::function<QString(const QString&)> chartName;
    /// Shows a report; the print preview unless set.
    std::function<void(const arvo::report::Report&)> showReport;
    /// The workbook written by "Excel": opened with the spreadsheet program unless set.
    std::function<void(const QString&)> openWorkbook;
    /// Where "Excel" writes; a file in the temporary folder unless set.
    std::function<QString()> workbookPath;
    /// Asks for one text (title, prompt, proposal); nothing when cancelled.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> askText;
    /// Opens the receipt screen with value, payer and text; TFrmRecibo unless set.
    std::function<void(double, const QString&, const QString&)> openReceipt;
    int company = 1;
};

/// "Contas a Receber": documents to receive — entry, settlement with the cash-book posting,
/// cancellation, consult with totals, report, workbook, chart and the maintenance actions.
class TFrmReceber : public QDialog
{
    Q_OBJECT
public:
    TFrmReceber(arvo::Db& db, const QString& currentUser, ReceberHooks hooks,
                QWidget* parent = nullptr);
    ~TFrmReceber() override;

    int mode() const { return m_mode; }
    qint64 currentCod() const { return m_cod; }
    const arvo::ReceivableConsult& consulted() const { return m_consult; }
    QChartView* chartView() const { return m_chartView; }
    QTableView* grid() const { return DBGrid1; }
    QMenu* popupMenu() const { return m_popup; }

public Q_SLOTS:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btbaixarClick();
    void btconfirmarClick();
    void btreciboClick();
    void btsairClick();
    void btconsultarClick();
    void btrelatorioClick();
    void btgerarClick();
    void DBGrid1DblClick();
    void ExcluirTitulosClick();
    void ProcessarParcelasClick();
    void ApagarInexistentesClick();
    void VincularContasClick();
    void VincularContaClick();
    void VincularPorPropostaClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// A popup action's count said as "what: N", then the consult again; its error shown.
    void countDone(const arvo::Result<int>& done, const QString& what);
    void buildDocumentPage(QWidget* page);
    void buildConsultPage(QWidget* page);
    void buildChartPage(QWidget* page);
    void setBrowsing();
    void clearDocument();
    void clearSettlement();
    void enableDocument(bool on);
    void enableSettlement(bool on);
    void showDocument(const arvo::ReceivableView& v);
    void openDocument(qint64 cod);
    void edclienteExit(QLineEdit* field, QLabel* label);
    void EdDocumentoExit();
    void mevenctoExit();
    void cbcontaExit();
    void mepagtoExit();
    void mefinalExit();
    void edimpostoExit();
    void edplanocontaExit();
    std::optional<qint64> insurerCode(QLineEdit* field) const;
    std::optional<QString> accountCode(const QString& name) const;
    std::optional<arvo::ReceivableFilter> readFilter();
    std::optional<arvo::ReceivablesReportRequest> readReportRequest();
    const arvo::Row* currentRow() const;
    QString level();
    std::optional<QString> askText(const QString& title, const QString& prompt,
                                   const QString& initial);

    arvo::Db& m_db;
    QString m_user;
    ReceberHooks m_hooks;
    bool m_shown = false;
    int m_mode = 0; ///< 0 browsing, 1 new, 2 change, 3 settlement
    qint64 m_cod = 0;
    double m_shownPaid = 0;
    arvo::ReceivablesScreenStart m_start;
    arvo::ReceivableConsult m_consult;
    arvo::ReceivableFilter m_lastFilter;

    QTabWidget* m_tabs = nullptr;
    QGroupBox* P_dados = nullptr;
    QGroupBox* P_Baixar = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLineEdit* EdDocumento = nullptr;
    QLineEdit* meemissao = nullptr;
    QLineEdit* mevencto = nullptr;
    QLineEdit* edvalor = nullptr;
    QLineEdit* edliquido = nullptr;
    QLineEdit* ednf = nullptr;
    QLabel* lbparcela = nullptr;
    QLabel* lbvendedor = nullptr;
    QLabel* lbrepasse = nullptr;
    QLabel* lbadm = nullptr;
    QLabel* lbsegurado = nullptr;
    QComboBox* cbconta = nullptr;
    QLineEdit* eddocorigem = nullptr;
    QLineEdit* edvalorpago = nullptr;
    QLineEdit* mepagto = nullptr;
    QLineEdit* edplanoconta = nullptr;
    QLabel* lbplanoconta = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btbaixar = nullptr;
    QPushButton* btconfirmar = nullptr;
    QPushButton* btrecibo = nullptr;
    QPushButton* btsair = nullptr;

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbgeral = nullptr;
    QComboBox* cbtipoI = nullptr;
    QLineEdit* MeDataInicial = nullptr;
    QLineEdit* MeDataFinal = nullptr;
    QLineEdit* medtinicial = nullptr;
    QLineEdit* medtfinal = nullptr;
    QLineEdit* meinicial = nullptr;
    QLineEdit* mefinal = nullptr;
    QLineEdit* edclienteI = nullptr;
    QLabel* lbclienteI = nullptr;
    QComboBox* cbadministradora = nullptr;
    QLineEdit* eddoc = nullptr;
    QLineEdit* edapolice = nullptr;
    QLineEdit* edimposto = nullptr;
    QComboBox* cbdocorigem = nullptr;
    QCheckBox* chquebrar = nullptr;
    QCheckBox* chagrupar = nullptr;
    QCheckBox* chexcel = nullptr;
    QCheckBox* ch180 = nullptr;
    QLabel* lbvencidos = nullptr;
    QLabel* lbavencer = nullptr;
    QLabel* lbaberto = nullptr;
    QLabel* lbliquidados = nullptr;
    QLabel* lbtotal = nullptr;
    QTableView* DBGrid1 = nullptr;
    ReceivablesModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* btconsultar = nullptr;
    QPushButton* btrelatorio = nullptr;

    QLineEdit* mevenctoinicial = nullptr;
    QLineEdit* mevenctofinal = nullptr;
    QLineEdit* edclienteII = nullptr;
    QLabel* lbclienteII = nullptr;
    QPushButton* btgerar = nullptr;
    QChartView* m_chartView = nullptr;

    QList<arvo::DateField*> m_dates;
};
