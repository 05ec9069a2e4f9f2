#pragma once

#include "commissions/PaymentRun.h"
#include "platform/db/Db.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace arvo {
class DateField;
namespace report {
class Report;
}
} // namespace arvo

/// Relatório - Pagamento dos Repasses (Movimentação ▸ Relatórios ▸ Pagamento Vendedores):
/// closes a commission period with each producer's statement, the PDF files, the summary, the
/// payment recording and the bank-transfer sheet. The run itself is runPaymentStatements().
class TFrmPgtoVendedores : public QDialog
{
    Q_OBJECT
public:
    /// What the payment-date dialog gave: the text typed and whether it was confirmed.
    struct DateAnswer
    {
        QString text;
        bool confirmed = false;
    };

    TFrmPgtoVendedores(arvo::Db& db, const QString& currentUser, const QString& statementFolder,
                       QWidget* parent = nullptr);
    ~TFrmPgtoVendedores() override;

    /// Asks for the payment date, pre-filled with `today`; an input dialog unless replaced.
    std::function<DateAnswer(const QString& today)> askPaymentDate;
    /// Shows a report; the print preview unless replaced.
    std::function<void(const arvo::report::Report&)> showReport;
    /// Opens the bank-transfer sheet once written; the desktop's spreadsheet unless replaced.
    std::function<void(const QString& path)> openSheet;

    /// The last run's outcome (empty before the first).
    const arvo::PaymentRunResult& lastRun() const { return m_last; }
    /// Where the last bank-transfer sheet was written.
    QString lastSheet() const { return m_lastSheet; }

public Q_SLOTS:
    void btrelatorioClick();
    void mefinalExit();
    void cbseguradoraExit();
    void cbadministradoraExit();

private:
    void fillLists();
    QLabel* label(const QString& text);

    arvo::Db& m_db;
    QString m_user;
    QString m_folder;
    QHash<QString, int> m_insurers;
    QHash<QString, int> m_administrators;
    QHash<QString, int> m_producers;
    arvo::PaymentRunResult m_last;
    QString m_lastSheet;

    QLineEdit* meinicial;
    QLineEdit* mefinal;
    QComboBox* cbseguradora;
    QComboBox* cbadministradora;
    QComboBox* cbvendedor;
    QComboBox* cbdocorigem;
    QCheckBox* chAntecipacao;
    QCheckBox* chAntecipacaoN;
    QCheckBox* chExcel;
    QRadioButton* rbtela;
    QRadioButton* rbPDF;
    QPushButton* btrelatorio;
    QPushButton* BitBtn1;
    QPushButton* btenviar;
    QLabel* lbstatus;
    QProgressBar* gauge;
    arvo::DateField* m_start;
    arvo::DateField* m_end;
};
