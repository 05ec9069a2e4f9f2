#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

/// Processamento Financeiro: turns one month of the cash book into the month totals of the
/// accounts' yearly balances and, when asked, of the chart of accounts.
class TFrmProcFinanceiro : public QDialog
{
    Q_OBJECT
public:
    TFrmProcFinanceiro(arvo::Db& db, QWidget* parent = nullptr);

public Q_SLOTS:
    void btokClick();
    void edmesExit();
    void edanoEnter();

private:
    arvo::Db& m_db;
    QLineEdit* edmes;
    QLineEdit* edano;
    QCheckBox* ChAtualizarPl;
    QProgressBar* ProgressBar1;
    QPushButton* btok;
    QPushButton* btsair;
};
