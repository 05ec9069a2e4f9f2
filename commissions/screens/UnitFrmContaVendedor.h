#pragma once

#include "commissions/LedgerOperations.h"
#include "commissions/LedgerReceipt.h"
#include "commissions/SellerLedger.h"
#include "core/AppConfig.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace arvo {
class DateField;
namespace report {
class Report;
}
} // namespace arvo

/// The producer's commission account ("Conta Produtor"): lists one producer's ledger rows for
/// a period with the running balance, adds manual credits and debits with their payment
/// postings, corrects and deletes rows, prints the statement, the payment report and a
/// receipt, and e-mails the statement as a PDF.
class TFrmContaVendedor : public QDialog
{
    Q_OBJECT
public:
    TFrmContaVendedor(arvo::Db& db, const QString& currentUser, arvo::AppConfig config,
                      QWidget* parent = nullptr);
    ~TFrmContaVendedor() override;

    /// Shows a report (the statement, the payment report); a print preview unless replaced.
    using ReportViewer = std::function<void(const arvo::report::Report&)>;
    void setReportViewer(ReportViewer viewer) { m_reportViewer = std::move(viewer); }
    /// Shows a receipt; a print preview unless replaced.
    using ReceiptViewer = std::function<void(const arvo::LedgerReceipt&)>;
    void setReceiptViewer(ReceiptViewer viewer) { m_receiptViewer = std::move(viewer); }
    /// Asks for one value (title, prompt, initial text); nothing when cancelled.
    using InputAsker =
        std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
    void setInputAsker(InputAsker asker) { m_inputAsker = std::move(asker); }
    /// Chooses an insured for F10 in the insured field; the insured look-up unless replaced.
    void setInsuredPicker(std::function<std::optional<qint64>()> picker)
    {
        m_insuredPicker = std::move(picker);
    }

    /// The last listing ("Filtrar", "Pagamento").
    const arvo::LedgerListing& listing() const { return m_listing; }
    bool adding() const { return m_adding; }
    bool rawViewShown() const;

public Q_SLOTS:
    void FormShow();
    void btfiltrarClick();
    void btnovoClick();
    void btgravarClick();
    void btexcluirClick();
    void btcancelarClick();
    void btrelatorioClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void ExcluirBaixaClick();
    void ExcluirConsultaClick();
    void AlterarDataClick();
    void AlterarDebitoClick();
    void DBGrid1KeyF10();
    void DBGrid2DblClick();

    void cbvendedorExit();
    void edclienteExit();
    void cbseguradoraExit();
    void cbcorretoraExit();
    void cbcontaExit();
    void ednchequeExit();
    void edpremioExit();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void fillCombos();
    void fillGrid();
    void showRow(int index);
    void clearEntry();
    void setAdding(bool adding);
    void showRawView(bool shown);
    /// The row of the grid's current line, or nothing.
    std::optional<arvo::Row> currentRow() const;
    /// Code of the producer chosen in cbvendedor; 0 when none or not registered.
    int producerCode() const;
    QString producerNickname() const;
    /// Reads the entry panel into an entry; nothing (after its message) when a field is wrong.
    std::optional<arvo::LedgerEntry> readEntry();
    arvo::LedgerPayment payment() const;
    /// The statement of the current listing.
    std::optional<arvo::report::Report> statement(const QDate& printed);

    arvo::Db& m_db;
    QString m_user;
    arvo::AppConfig m_config;
    arvo::LedgerChoices m_choices;
    arvo::LedgerListing m_listing;
    arvo::Rows m_raw;
    QDate m_start;
    QDate m_end;
    bool m_listed = false;
    bool m_adding = false;
    bool m_shown = false;
    bool m_filling = false;
    ReportViewer m_reportViewer;
    ReceiptViewer m_receiptViewer;
    InputAsker m_inputAsker;
    std::function<std::optional<qint64>()> m_insuredPicker;

    // Filters
    QLineEdit* medatainicial;
    QLineEdit* medatafinal;
    QComboBox* cbvendedor;
    QLineEdit* edsegurado;
    QLineEdit* edhistoricoI;
    QLineEdit* edpropostaI;
    QLineEdit* edapoliceI;
    arvo::DateField* m_startField;
    arvo::DateField* m_endField;
    // Entry panel
    QWidget* p_dados;
    QLineEdit* medata;
    arvo::DateField* m_dateField;
    QLineEdit* edcliente;
    QLabel* lbcliente;
    QComboBox* cbseguradora;
    QLineEdit* edparc;
    QLineEdit* edcomissao;
    QLineEdit* eddesc;
    QLineEdit* edtaxa;
    QLineEdit* edpremio;
    QLineEdit* edapolice;
    QLineEdit* edobs;
    QRadioButton* rbcredito;
    QRadioButton* rbdebito;
    QLineEdit* edvalor;
    QComboBox* cbcorretora;
    QLineEdit* edproposta;
    QComboBox* cbpagamento;
    QLineEdit* edncheque;
    QComboBox* cbconta;
    QLabel* lbproducao;
    QLabel* lbProdutor;
    QLabel* lbRepasse;
    // Grids and buttons
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
    QTableView* DBGrid2;
    QStandardItemModel* m_rawModel;
    QMenu* PopupMenu1;
    QPushButton* btnovo;
    QPushButton* btgravar;
    QPushButton* btexcluir;
    QPushButton* btrelatorio;
    QPushButton* btcancelar;
    QPushButton* btfiltrar;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};
