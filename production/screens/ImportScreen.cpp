/*
 * Provides the base dialog of the spreadsheet imports. It lists the folder's matching files, lets
 * the user browse for another, then reads the chosen file and hands the sheet to the subclass's
 * runImport. Progress reported by runImport drives the bar and the status panel and processes
 * pending events, while m_running blocks a second start and blocks closing the dialog. After a
 * successful run, finished() is called, the result is kept as lastRun(), and each skipped row is
 * listed in the memo.
 */
#include "production/screens/ImportScreen.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

ImportScreen::ImportScreen(const QString& caption, const QString& folder,
                           const QStringList& patterns, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_patterns(patterns)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    auto* fileLine = new QGridLayout;
    fileLine->addWidget(new QLabel(QStringLiteral("Nome do Arquivo:")), 0, 0);
    cb1 = new QComboBox;
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setMinimumWidth(360);
    fileLine->addWidget(cb1, 0, 1);
    btprocurar = new QPushButton(QStringLiteral("Procurar..."));
    btprocurar->setObjectName(QStringLiteral("btprocurar"));
    fileLine->addWidget(btprocurar, 0, 2);
    lbPasta = new QLabel(QStringLiteral("Pasta: ") + QDir::toNativeSeparators(folder));
    lbPasta->setObjectName(QStringLiteral("lbPasta"));
    lbPasta->setWordWrap(true);
    fileLine->addWidget(lbPasta, 1, 1, 1, 2);
    layout->addLayout(fileLine);

    m_fields = new QGridLayout;
    m_fields->setColumnStretch(1, 1);
    layout->addLayout(m_fields);

    auto* buttons = new QHBoxLayout;
    btrelatorio = new QPushButton(QStringLiteral("Importar"));
    btrelatorio->setObjectName(QStringLiteral("btrelatorio"));
    btsair = new QPushButton(QStringLiteral("Sair"));
    btsair->setObjectName(QStringLiteral("btsair"));
    buttons->addStretch();
    buttons->addWidget(btrelatorio);
    buttons->addWidget(btsair);
    layout->addLayout(buttons);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlaceholderText(QStringLiteral("Linhas não importadas"));
    layout->addWidget(Memo1, 1);

    gauge = new QProgressBar;
    gauge->setObjectName(QStringLiteral("gauge"));
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress callback sets the
    // real range.
    gauge->setRange(0, 1);
    gauge->setValue(0);
    layout->addWidget(gauge);
    Panel1 = new QLabel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumHeight(26);
    Panel1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Panel1);

    connect(btrelatorio, &QPushButton::clicked, this, &ImportScreen::btrelatorioClick);
    connect(btsair, &QPushButton::clicked, this, &ImportScreen::reject);
    connect(btprocurar, &QPushButton::clicked, this, &ImportScreen::btprocurarClick);
    resize(640, 460);
    FieldConventions::install(this);
    fillFiles();
}

void ImportScreen::fillFiles()
{
    cb1->clear();
    // Any file attributes, as the folder listing of the workbooks always did.
    const QStringList names = QDir(m_folder).entryList(
        m_patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    // The entries are bare names relative to the folder; chosenFile() joins them to m_folder
    // again.
    cb1->addItems(names);
    // Nothing is preselected, so chosenFile() stays empty until the user picks a file.
    cb1->setCurrentIndex(-1);
}

void ImportScreen::btprocurarClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Procurar planilha"), m_folder,
        QStringLiteral("Planilhas (*.xlsx *.xls *.ods *.csv *.txt);;Todos os arquivos (*)"));
    if (!path.isEmpty())
        chooseFile(path);
}

void ImportScreen::chooseFile(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // A file already listed under its absolute path is selected rather than added twice. Folder
    // entries are bare names, so a browsed file from the listed folder still comes in as a new
    // absolute entry.
    int index = cb1->findText(full);
    if (index < 0) {
        cb1->addItem(full);
        index = cb1->count() - 1;
    }
    cb1->setCurrentIndex(index);
}

QString ImportScreen::chosenFile() const
{
    const QString name = cb1->currentText().trimmed();
    if (name.isEmpty())
        return {};
    // A bare name resolves against the folder: "maio.xlsx" becomes the folder path plus
    // "maio.xlsx". Absolute paths from Procurar are used as they are.
    return QFileInfo(name).isAbsolute() ? name : QDir(m_folder).filePath(name);
}

void ImportScreen::setStatus(const QString& text)
{
    // A repeated text is dropped, so progress callbacks with an unchanged status neither repaint
    // nor emit statusChanged again.
    if (Panel1->text() == text)
        return;
    Panel1->setText(text);
    // repaint() paints at once instead of waiting for the event loop, which is busy while the
    // import runs.
    Panel1->repaint();
    emit statusChanged(text);
}

void ImportScreen::btrelatorioClick()
{
    // Together with the disabled button, this keeps only one import running at a time.
    if (m_running)
        return;
    const QString path = chosenFile();
    // An empty choice, or a false ready(), stops the click before anything is read or changed.
    if (path.isEmpty() || !ready())
        return;
    m_running = true;
    btrelatorio->setEnabled(false);
    Memo1->clear();
    setStatus(QStringLiteral("Aguarde...Lendo Planilha"));
    auto sheet = readSheet(path);
    // When reading fails, the button is re-enabled and the status is cleared before the error is
    // shown.
    if (!sheet) {
        m_running = false;
        btrelatorio->setEnabled(true);
        setStatus({});
        showError(sheet.error());
        return;
    }
    auto run = runImport(*sheet, [this](qint64 done, qint64 total, const QString& status) {
        // A total of 0 is treated as 1, so the range is never empty, and done is capped at that
        // maximum: done 300 of a total of 250 shows 250 of 250.
        gauge->setRange(0, int(std::max<qint64>(total, 1)));
        gauge->setValue(int(std::min(done, std::max<qint64>(total, 1))));
        setStatus(status);
        // Events are processed so that the bar and the panel update during the run; user input is
        // excluded, so clicks and typing do not act mid-run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_running = false;
    btrelatorio->setEnabled(true);
    if (!run) {
        setStatus({});
        showError(run.error());
        return;
    }
    // lastRun() changes only on success; a failed run keeps the previous result.
    m_lastRun = *run;
    setStatus(QStringLiteral("Dados Importados..."));
    finished(*run);
    // The memo is filled after finished() returns, so any text a screen writes to memo() there
    // comes before the skipped lines.
    for (const QString& line : run->skippedLines())
        Memo1->appendPlainText(line);
}

void ImportScreen::reject()
{
    // A running import finishes its rows first; it writes nothing half-done either way.
    if (!m_running)
        QDialog::reject();
}
