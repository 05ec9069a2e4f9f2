#pragma once

#include "commissions/QualicorpImport.h"
#include "platform/db/Db.h"
#include "platform/report/Report.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace arvo {
class DateField;
}

/// Movimentação ▸ Baixar Extrato de Comissões - Qualicorp: turns the administrator's paid
/// lifetime contracts into second-installment receivables and previews those due on the date.
class TFrmBaixarQualicorp : public QDialog
{
    Q_OBJECT
public:
    /// `folder`: where the "Vital*" spreadsheets are kept (the program folder's "Vital").
    TFrmBaixarQualicorp(arvo::Db& db, const QString& currentUser, const QString& folder,
                        QWidget* parent = nullptr);
    ~TFrmBaixarQualicorp() override;

    /// How the preview is shown; the print preview unless replaced (tests).
    void setReportViewer(std::function<void(const arvo::report::Report&)> viewer);

public Q_SLOTS:
    void cbfilialExit();
    void btrelatorioClick();

private:
    std::optional<int> branch(bool warnUnknown);

    arvo::Db& m_db;
    QString m_user;
    QString m_folder;
    std::function<void(const arvo::report::Report&)> m_viewer;
    QLineEdit* mepagto;
    QComboBox* cb1;
    QComboBox* cbfilial;
    QProgressBar* Gauge1;
    QLabel* Panel1;
    QPushButton* btrelatorio;
    QPushButton* BitBtn1;
    arvo::DateField* m_date;
};

namespace arvo {
/// "Documentos à Receber em: <date> - Filial: <branch>", with "Total Geral".
report::Report dueReceivablesReport(const QDate& date, const QString& branchName,
                                    const QList<DueReceivable>& lines);
} // namespace arvo
