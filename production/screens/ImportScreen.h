#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "production/SheetImport.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

/// What every spreadsheet import screen shares: the file list of a folder ("Nome do Arquivo:",
/// with "Procurar..." for a file anywhere), "Importar", "Sair", the status panel, a progress bar
/// and the list of rows the import skipped. A screen adds its own fields to fields() and runs
/// its rule in runImport().
class ImportScreen : public QDialog
{
    Q_OBJECT
public:
    /// `folder` and `patterns` ("*.xlsx") give the files listed when the screen opens.
    ImportScreen(const QString& caption, const QString& folder, const QStringList& patterns,
                 QWidget* parent = nullptr);

    /// The chosen file's full path; empty while none is chosen.
    QString chosenFile() const;
    /// Chooses a file as "Procurar..." would (tests).
    void chooseFile(const QString& path);
    /// What the last import did.
    const arvo::SheetImportRun& lastRun() const { return m_lastRun; }

public Q_SLOTS:
    void btrelatorioClick();

Q_SIGNALS:
    void statusChanged(const QString& text);

protected:
    /// The grid under the file line, for the screen's own fields (column 0 captions).
    QGridLayout* fields() const { return m_fields; }
    /// Checks the screen's own fields before the file is read; false stops quietly or after a
    /// message the screen showed.
    virtual bool ready() { return true; }
    /// Runs the screen's rule on the sheet.
    virtual arvo::Result<arvo::SheetImportRun> runImport(const arvo::Sheet& sheet,
                                                   const arvo::Progress& progress) = 0;
    /// Called after a successful run, before the skipped rows are listed.
    virtual void finished(const arvo::SheetImportRun& run) { Q_UNUSED(run); }
    QPlainTextEdit* memo() const { return Memo1; }
    void setStatus(const QString& text);

    void reject() override;

private:
    void fillFiles();
    void btprocurarClick();

    QString m_folder;
    QStringList m_patterns;
    QComboBox* cb1;
    QLabel* lbPasta;
    QPushButton* btprocurar;
    QGridLayout* m_fields;
    QPushButton* btrelatorio;
    QPushButton* btsair;
    QLabel* Panel1;
    QProgressBar* gauge;
    QPlainTextEdit* Memo1;
    bool m_running = false;
    arvo::SheetImportRun m_lastRun;
};
