#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

/// Financeiro - Plano de Contas: the chart of accounts with the balances of one month.
class TFrmRelplano : public QDialog
{
    Q_OBJECT
public:
    TFrmRelplano(arvo::Db& db, const QString& user, QWidget* parent = nullptr);

public Q_SLOTS:
    void btvisualizarClick();

private:
    arvo::Db& m_db;
    QComboBox* cbmes;
    QRadioButton* rbtela;
    QRadioButton* rbimprimir;
    QPushButton* btvisualizar;
    QPushButton* btsair;
};
