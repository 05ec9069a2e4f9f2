#pragma once

#include "commissions/StatementImport.h"
#include "commissions/StatementSources.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace arvo {
class DateField;
namespace report {
class Report;
}
} // namespace arvo

/// Movimentação ▸ Baixar Extrato de Comissões: imports a commission statement and writes it
/// off, lists the lines that found no proposal, and compares a statement with the proposals'
/// commissioned values. The fields become a StatementImportForm; the rules do the work.
class TFrmBaixarParcAut : public QDialog
{
    Q_OBJECT
public:
    TFrmBaixarParcAut(arvo::Db& db, const QString& currentUser, const QString& programFolder,
                      QWidget* parent = nullptr);
    ~TFrmBaixarParcAut() override;

    /// The fields as typed.
    arvo::StatementImportForm form() const;
    /// What the last import did (nothing before the first one).
    const std::optional<arvo::StatementImportOutcome>& lastImport() const { return m_lastImport; }
    /// Whether an import or analysis is running.
    bool running() const { return m_running; }

    /// How "Relatório" shows its report; the print preview unless replaced (tests).
    void setReportViewer(std::function<void(const arvo::report::Report&)> viewer);
    /// How the spreadsheet export is opened; the desktop's spreadsheet program unless replaced.
    void setExportOpener(std::function<arvo::Status(const QString&)> opener);
    /// The folder the exports are written to; programFolder/relatorios unless replaced.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }
    /// How "Procurar..." asks for a statement file, starting in a folder; the file dialog
    /// unless replaced (tests). An empty answer chooses nothing.
    void setFileChooser(std::function<QString(const QString& folder)> chooser);

public Q_SLOTS:
    void cbseguradoraExit();
    void cbadministradoraExit();
    void cbcontaExit();
    void chAnalisarClick();
    void btbaixarClick();
    void BitBtn2Click();
    void BitBtn1Click();
    void btprocurarClick();

Q_SIGNALS:
    /// Every status text the panel shows, as it shows it.
    void statusChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void fillLists();
    void fillFiles(const QStringList& files);
    void fillFolderFiles(const QString& folder);
    void fillProgramFolderFiles();
    void fillLayouts();
    void showFolder(const QString& path);
    template <typename Code>
    bool known(const arvo::Result<std::optional<Code>>& code, QComboBox* box,
               const QString& warning, bool clearBox = false);
    void setStatus(const QString& text);
    arvo::Progress progress();
    bool refused(const arvo::Result<arvo::PreparedStatement>& prepared);
    void setRunning(bool running);

    arvo::Db& m_db;
    QString m_user;
    QString m_programFolder;
    QString m_exportFolder;
    std::optional<arvo::StatementImportOutcome> m_lastImport;
    std::function<void(const arvo::report::Report&)> m_viewer;
    std::function<arvo::Status(const QString&)> m_opener;
    std::function<QString(const QString&)> m_chooser;
    QString m_folder; ///< the folder whose files cb1 lists; empty when none
    bool m_running = false;
    bool m_checking = false;

    QWidget* m_fields;
    QComboBox* cbseguradora;
    QComboBox* cbadministradora;
    QComboBox* cb1;
    QComboBox* cblayout;
    QString m_layoutSource; ///< the source cblayout was filled for: route letter + name
    QLabel* lbpasta;
    QPushButton* btprocurar;
    QLineEdit* mepagto;
    QComboBox* cbconta;
    QCheckBox* chAnalisar;
    QCheckBox* chExcel;
    QCheckBox* chNovoLayout;
    QCheckBox* chSimular;
    QRadioButton* rbProposta;
    QRadioButton* rbNome;
    QCheckBox* chPME;
    QProgressBar* Gauge1;
    QLabel* Panel1;
    QLabel* lbResumo;
    QPushButton* btbaixar;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;
    arvo::DateField* m_date;
};
