#pragma once

#include "finance/Listings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

/// Relatório - Clientes: the insured as an analytic or one-line list, or address labels.
class TFrmRelCliente : public QDialog
{
    Q_OBJECT
public:
    TFrmRelCliente(arvo::Db& db, const QString& user, QWidget* parent = nullptr);

public Q_SLOTS:
    void btvisualizarClick();

private:
    arvo::Db& m_db;
    QRadioButton* rbanalitico;
    QRadioButton* rbsintetico;
    QRadioButton* rbetiquetas;
    QComboBox* cbmes;
    QCheckBox* chemail;
    QPushButton* btvisualizar;
    QPushButton* btsair;
};
