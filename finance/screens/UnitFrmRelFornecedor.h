/*
 * Declares the supplier listing dialog. filter() is public, so the criteria built from its widgets
 * can be read without pressing a button, and setExportPath replaces the temporary workbook
 * location used by btexcelClick.
 */
#pragma once

#include "finance/Listings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// Relatório - Fornecedor: suppliers, sellers and producers as cards, an analytic or a
/// one-line list, or a workbook.
class TFrmRelFornecedor : public QDialog
{
    Q_OBJECT
public:
    TFrmRelFornecedor(arvo::Db& db, const QString& user, QWidget* parent = nullptr);

    arvo::SupplierFilter filter() const;
    // An empty path restores the temp-folder file, which is then opened on the desktop after
    // export.
    void setExportPath(const QString& path) { m_exportPath = path; }

public Q_SLOTS:
    void btvisualizarClick();
    void btexcelClick();

private:
    arvo::Db& m_db;
    QString m_exportPath;
    QRadioButton* rbficha;
    QRadioButton* rbanalitico;
    QRadioButton* rbsintetico;
    QCheckBox* chprodutores;
    QLineEdit* edrepasse;
    QComboBox* cbmes;
    QCheckBox* chativo;
    QComboBox* cbempresa;
    QPushButton* btvisualizar;
    QPushButton* btexcel;
    QPushButton* btsair;
};
