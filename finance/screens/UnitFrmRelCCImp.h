#pragma once

#include "platform/db/Db.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace arvo {
class DateField;
}

/// Extrato de Conta: the statement of one account, or of every account, for a period; printed,
/// or sent to a workbook for the accountant.
class TFrmRelCCImp : public QDialog
{
    Q_OBJECT
public:
    TFrmRelCCImp(arvo::Db& db, const QString& user, QWidget* parent = nullptr);

    /// Where "Excel" writes the workbook; a file in the temporary folder unless set.
    void setExportPath(const QString& path) { m_exportPath = path; }
    /// Tests look at the report instead of the preview.
    void setPreview(std::function<void(const QString& title, int rows)> preview) { m_preview = std::move(preview); }

public Q_SLOTS:
    void btokClick();

private:
    arvo::Db& m_db;
    QString m_user;
    QString m_exportPath;
    std::function<void(const QString&, int)> m_preview;
    QLineEdit* medatainicial;
    QLineEdit* medatafinal;
    QComboBox* cbconta;
    QCheckBox* chexcel;
    QPushButton* btok;
    QPushButton* btsair;
    arvo::DateField* m_from;
    arvo::DateField* m_to;
};
