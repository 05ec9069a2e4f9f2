#pragma once

#include "finance/FinanceReports.h"

#include <QDialog>

class QGridLayout;
class QPushButton;

/// Resumo Financeiro: open receivables and payables by due date, their lateness bands and
/// the cash position, computed when the screen opens.
class TFrmResumoGerenciais : public QDialog
{
    Q_OBJECT
public:
    TFrmResumoGerenciais(arvo::Db& db, const QString& user, QWidget* parent = nullptr,
                         QDate today = {});

    const arvo::ManagementSummary& summary() const { return m_summary; }

public Q_SLOTS:
    void btimprimirClick();

private:
    arvo::Db& m_db;
    arvo::ManagementSummary m_summary;
    QPushButton* btimprimir;
    QPushButton* btsair;
};
