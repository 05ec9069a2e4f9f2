#pragma once

#include "commissions/CommissionReconciliation.h"
#include "commissions/ImportHistory.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace arvo::report {
class Report;
}

/// Movimentação ▸ Conciliação de Comissões: the month's expected commissions against what the
/// statements paid, per insurer, with the chart and the insurers whose statement is missing;
/// and the month's statement imports, their lines, and "Desfazer Importação".
class TFrmConciliacaoComissoes : public QDialog
{
    Q_OBJECT
public:
    TFrmConciliacaoComissoes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// The last reconciliation shown (nothing before the first).
    const std::optional<arvo::Reconciliation>& reconciliation() const { return m_rec; }
    /// How "Relatório" shows its report; the print preview unless replaced (tests).
    void setReportViewer(std::function<void(const arvo::report::Report&)> viewer);
    /// How "Abrir Proposta" opens a proposal (seguros.codigo).
    void setProposalOpener(std::function<void(int)> opener) { m_openProposal = std::move(opener); }
    /// Where "Excel" writes and how it opens the workbook.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }
    void setExportOpener(std::function<arvo::Status(const QString&)> opener);
    /// How "Vincular Proposta" asks for the proposal of an unmatched line (its statement key
    /// given): seguros.codigo, or nothing when the user gives up. A search dialog unless
    /// replaced (tests).
    void setProposalChooser(std::function<std::optional<int>(const QString&)> chooser)
    {
        m_chooseProposal = std::move(chooser);
    }

public Q_SLOTS:
    void btconciliarClick();
    void btrelatorioClick();
    void btexcelClick();
    void btpropostaClick();
    void btimportacaoClick();
    void btdesfazerClick();
    void btvincularClick();
    void btvincularlinhaClick();
    void DBGrid2Click();

private:
    std::optional<arvo::ReconciliationRequest> readRequest();
    void showReconciliation();
    void showImports(int select = 0);
    const arvo::ReconciliationLine* currentLine() const;
    void rematchLine(int run, int line, const QString& key);

    arvo::Db& m_db;
    QString m_user;
    QString m_exportFolder;
    std::optional<arvo::Reconciliation> m_rec;
    QString m_title;
    QList<arvo::ImportRun> m_runs;
    std::function<void(const arvo::report::Report&)> m_viewer;
    std::function<void(int)> m_openProposal;
    std::function<arvo::Status(const QString&)> m_opener;
    std::function<std::optional<int>(const QString&)> m_chooseProposal;

    QLineEdit* memes;
    QComboBox* cbseguradora;
    QLineEdit* edtolerancia;
    QPushButton* btconciliar;
    QPushButton* btrelatorio;
    QPushButton* btexcel;
    QPushButton* btsair;
    QTabWidget* PageControl1;
    QTableWidget* DBGrid1;
    QChartView* m_chart;
    QLabel* lbtotais;
    QLabel* lbfaltando;
    QPushButton* btproposta;
    QPushButton* btimportacao;
    QPushButton* btvincular;
    QTableWidget* DBGrid2;
    QTableWidget* DBGrid3;
    QPushButton* btdesfazer;
    QPushButton* btvincularlinha;
};
