/*
 * A dialog that imports a commission statement file for an insurer, an administrator or neither,
 * or analyses a statement against proposal values, and then prints or exports the resulting
 * listing. The chosen source decides which folder's files fill cb1 and which layouts fill
 * cblayout. form() gathers the widgets into a StatementImportForm, which the prepare functions
 * check before importStatement or analyseStatement runs. During a run, m_running blocks the
 * buttons, the field exit handlers and closing, and the callback from progress() updates Gauge1
 * and Panel1 and lets events through. The viewer, the export opener and the file chooser are
 * replaceable function members.
 */
#include "commissions/screens/UnitFrmBaixarParcAut.h"

#include "commissions/ImportHistory.h"
#include "commissions/StatementAnalysis.h"
#include "commissions/StatementLayouts.h"
#include "commissions/StatementListing.h"
#include "commissions/screens/StatementListingReport.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");

// An editable combo that never adds typed text as an item, with case-insensitive popup completion.
// Free text is allowed, and the exit handlers check it against the database.
QComboBox* nameCombo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

QCheckBox* checkBox(const QString& name, const QString& caption, bool checked = false)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void warn(const QString& text)
{
    messages().show(text, kCaption, MsgIcon::Warning, MsgButtons::Ok);
}

// Builds one line: line and group counts, then each outcome key with its count in the map's key
// order, then credits, charges and the total paid formatted as money.
QString outcomeSummary(const StatementImportOutcome& out)
{
    QStringList parts{QStringLiteral("Linhas: %1").arg(out.lines),
                      QStringLiteral("Grupos: %1").arg(out.groups)};
    for (auto it = out.outcomes.cbegin(); it != out.outcomes.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + QString::number(it.value());
    parts << QStringLiteral("Créditos: %1").arg(out.credits)
          << QStringLiteral("Encargos: %1").arg(out.charges)
          << QStringLiteral("Total: %1").arg(moneyForDisplay(out.totalPaid));
    return parts.join(QStringLiteral("   "));
}

} // namespace

// Exports go to "relatorios" under the program folder. By default, reports are previewed with this
// dialog as parent and exported files are opened with openWithDesktop. The file chooser default is
// set in the body.
TFrmBaixarParcAut::TFrmBaixarParcAut(Db& db, const QString& currentUser,
                                     const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_programFolder(programFolder),
      m_exportFolder(QDir(programFolder).filePath(QStringLiteral("relatorios"))),
      m_viewer([this](const report::Report& r) { r.preview(this); }), m_opener(&openWithDesktop)
{
    setWindowTitle(QStringLiteral("Baixar Extrato de Comissões"));
    resize(760, 460);

    cbseguradora = nameCombo(QStringLiteral("cbseguradora"));
    cbadministradora = nameCombo(QStringLiteral("cbadministradora"));
    cb1 = new QComboBox;
    cb1->setObjectName(QStringLiteral("cb1"));
    cblayout = new QComboBox;
    cblayout->setObjectName(QStringLiteral("cblayout"));
    cblayout->setToolTip(QStringLiteral("Layouts de extrato que servem à seguradora ou "
                                        "administradora escolhida; o primeiro é o de costume."));
    lbpasta = new QLabel;
    lbpasta->setObjectName(QStringLiteral("lbpasta"));
    lbpasta->setWordWrap(true);
    btprocurar = button(QStringLiteral("btprocurar"), QStringLiteral("Procurar..."));
    btprocurar->setToolTip(QStringLiteral("Escolher um extrato em qualquer pasta"));
    // By default, opens a file dialog in the given folder, filtered to spreadsheet and text files,
    // and returns an empty string when it is cancelled.
    m_chooser = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Escolha o extrato"), folder,
            QStringLiteral("Planilhas (*.xlsx *.xls *.ods *.csv *.txt);;Todos os arquivos (*)"));
    };
    mepagto = new QLineEdit;
    mepagto->setObjectName(QStringLiteral("mepagto"));
    mepagto->setInputMask(QString::fromLatin1(masks::kDate));
    // The date starts as today in the same dd/MM/yyyy form as the input mask.
    mepagto->setText(screenToday().toString(QStringLiteral("dd/MM/yyyy")));
    mepagto->setMaximumWidth(110);
    m_date = new DateField(mepagto, true);
    cbconta = nameCombo(QStringLiteral("cbconta"));

    chAnalisar = checkBox(QStringLiteral("chAnalisar"),
                          QStringLiteral("Analisar Extrato (Recebimento) X Valor Proposta"));
    chExcel = checkBox(QStringLiteral("chExcel"), QStringLiteral("Excel"));
    chNovoLayout = checkBox(QStringLiteral("chNovoLayout"), QStringLiteral("Novo Layout"), true);
    chSimular = checkBox(QStringLiteral("chSimular"), QStringLiteral("Simular (não grava nada)"));
    chSimular->setToolTip(QStringLiteral("Executa a baixa e desfaz tudo no fim, para conferir o "
                                         "resultado antes de baixar de verdade."));
    rbProposta = new QRadioButton(QStringLiteral("Proposta"));
    rbProposta->setObjectName(QStringLiteral("rbProposta"));
    rbProposta->setChecked(true);
    rbNome = new QRadioButton(QStringLiteral("Nome"));
    rbNome->setObjectName(QStringLiteral("rbNome"));
    chPME = checkBox(QStringLiteral("chPME"), QStringLiteral("PME"));

    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // A range of 0..1 at value 0 shows an empty bar until a run reports its real total.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Panel1 = new QLabel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumHeight(26);
    Panel1->setAlignment(Qt::AlignCenter);
    lbResumo = new QLabel;
    lbResumo->setObjectName(QStringLiteral("lbResumo"));
    lbResumo->setWordWrap(true);

    btbaixar = button(QStringLiteral("btbaixar"), QStringLiteral("&Baixar"));
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("&Relatório"));
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("&Sair"));

    // Everything the user may change; disabled while a run lets events through.
    m_fields = new QWidget;
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Seguradora")), 0, 0);
    grid->addWidget(cbseguradora, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Administradora")), 0, 2);
    grid->addWidget(cbadministradora, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Nome do Arquivo:")), 1, 0);
    auto* file = new QHBoxLayout;
    file->addWidget(cb1, 1);
    file->addWidget(btprocurar);
    grid->addLayout(file, 1, 1, 1, 3);
    grid->addWidget(lbpasta, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Data Crédito")), 3, 0);
    grid->addWidget(mepagto, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Conta Corrente Crédito")), 3, 2);
    grid->addWidget(cbconta, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* checks = new QGridLayout;
    checks->addWidget(chAnalisar, 0, 0, 1, 2);
    checks->addWidget(chExcel, 1, 0);
    checks->addWidget(chNovoLayout, 1, 1);
    checks->addWidget(chSimular, 2, 0, 1, 2);
    auto* organise = new QGroupBox(QStringLiteral("Organizar por"));
    auto* orgLayout = new QHBoxLayout(organise);
    orgLayout->addWidget(rbProposta);
    orgLayout->addWidget(rbNome);
    orgLayout->addWidget(chPME);
    auto* options = new QHBoxLayout;
    options->addLayout(checks, 1);
    options->addWidget(organise);
    grid->addLayout(options, 4, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Layout")), 5, 0);
    grid->addWidget(cblayout, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btbaixar);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fields);
    layout->addSpacing(8);
    layout->addWidget(Gauge1);
    layout->addWidget(Panel1);
    layout->addWidget(lbResumo);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(cbseguradora, cbadministradora);
    setTabOrder(cbadministradora, cb1);
    setTabOrder(cb1, btprocurar);
    setTabOrder(btprocurar, mepagto);
    setTabOrder(mepagto, cbconta);
    setTabOrder(cbconta, chAnalisar);

    // The lookups run when the combo's line edit finishes editing, that is on Return or when focus
    // leaves the box, not on every keystroke.
    connect(cbseguradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmBaixarParcAut::cbseguradoraExit);
    connect(cbadministradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmBaixarParcAut::cbadministradoraExit);
    connect(cbconta->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmBaixarParcAut::cbcontaExit);
    connect(chAnalisar, &QCheckBox::toggled, this, &TFrmBaixarParcAut::chAnalisarClick);
    connect(btbaixar, &QPushButton::clicked, this, &TFrmBaixarParcAut::btbaixarClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmBaixarParcAut::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmBaixarParcAut::BitBtn1Click);
    connect(btprocurar, &QPushButton::clicked, this, &TFrmBaixarParcAut::btprocurarClick);
    // layoutsFor filters by the Novo Layout flag, so toggling it refills the list.
    connect(chNovoLayout, &QCheckBox::toggled, this, &TFrmBaixarParcAut::fillLayouts);

    // fillLists runs first so cbconta can take the office account. The files and layouts then
    // start with no source chosen, which means the program folder and the multi-insurer layouts.
    fillLists();
    fillProgramFolderFiles();
    fillLayouts();
    FieldConventions::install(this);
}

TFrmBaixarParcAut::~TFrmBaixarParcAut() = default;

void TFrmBaixarParcAut::fillLists()
{
    // On a lookup error, the error is shown and that combo stays empty. Otherwise an empty first
    // item is selected, so nothing is chosen at the start.
    auto fill = [](QComboBox* combo, const Result<QStringList>& items) {
        if (!items) {
            showError(items.error());
            return;
        }
        combo->addItem(QString());
        combo->addItems(*items);
        combo->setCurrentIndex(0);
    };
    fill(cbseguradora, insurerNames(m_db));
    fill(cbadministradora, administratorNames(m_db));
    fill(cbconta, accountDescriptions(m_db));

    // The office's bank account, when it is registered.
    auto params = loadParameters(m_db);
    if (!params) {
        showError(params.error());
        return;
    }
    // With no account in the parameters, the empty choice stays.
    if (params->contaBanco.isEmpty())
        return;
    auto description = accountDescription(m_db, params->contaBanco);
    if (!description) {
        showError(description.error());
        return;
    }
    cbconta->setCurrentText(*description);
}

void TFrmBaixarParcAut::fillFiles(const QStringList& files)
{
    cb1->clear();
    cb1->addItems(files);
    // The file is always chosen by the user: a list refilled on leaving a field must not
    // import its first file unasked.
    cb1->setCurrentIndex(-1);
}

// Reads the widgets as they stand: names and account trimmed, the file name untrimmed, and the
// date as the masked text.
StatementImportForm TFrmBaixarParcAut::form() const
{
    StatementImportForm f;
    f.programFolder = m_programFolder;
    f.insurer = cbseguradora->currentText().trimmed();
    f.administrator = cbadministradora->currentText().trimmed();
    f.fileName = cb1->currentText();
    f.paymentDate = mepagto->text();
    f.account = cbconta->currentText().trimmed();
    // A list filled for another source than the one now typed is not this statement's.
    const QString source = f.insurer.isEmpty() ? QStringLiteral("A") + f.administrator
                                               : QStringLiteral("S") + f.insurer;
    // m_layoutSource is set by fillLayouts. For example, if layouts were filled for insurer X ("S"
    // + X) and the user has since cleared it and typed administrator Y without leaving the box,
    // the source is "A" + Y, there is no match, and f.layout stays empty.
    if (source == m_layoutSource)
        f.layout = cblayout->currentText();
    f.newLayout = chNovoLayout->isChecked();
    f.pme = chPME->isChecked();
    f.dryRun = chSimular->isChecked();
    f.user = m_user;
    return f;
}

// The layouts that serve the source typed, the one the import takes by default first.
void TFrmBaixarParcAut::fillLayouts()
{
    const QString insurer = cbseguradora->currentText().trimmed();
    const QString administrator = cbadministradora->currentText().trimmed();
    // An insurer takes precedence over an administrator. The name passed is the insurer's, or else
    // the administrator's, which is empty when neither is typed.
    const LayoutOrigin origin = !insurer.isEmpty()         ? LayoutOrigin::Insurer
                                : !administrator.isEmpty() ? LayoutOrigin::Administrator
                                                           : LayoutOrigin::MultiInsurer;
    cblayout->clear();
    // Set before the lookup, so even when it fails and the list stays empty, form() compares
    // against the source now typed.
    m_layoutSource = insurer.isEmpty() ? QStringLiteral("A") + administrator
                                       : QStringLiteral("S") + insurer;
    auto layouts = layoutsFor(m_db, origin, insurer.isEmpty() ? administrator : insurer,
                              chNovoLayout->isChecked());
    if (!layouts) {
        showError(layouts.error());
        return;
    }
    for (const LayoutDefinition& d : *layouts)
        cblayout->addItem(d.layout.name);
}

void TFrmBaixarParcAut::setReportViewer(std::function<void(const report::Report&)> viewer)
{
    m_viewer = std::move(viewer);
}

void TFrmBaixarParcAut::setExportOpener(std::function<Status(const QString&)> opener)
{
    m_opener = std::move(opener);
}

// Whether the lookup found the typed entry. A miss is warned about and the focus goes back to
// the box (emptied first when `clearBox`); the box's own exit must not run again meanwhile.
template <typename Code>
bool TFrmBaixarParcAut::known(const Result<std::optional<Code>>& code, QComboBox* box,
                              const QString& warning, bool clearBox)
{
    // A failed lookup shows the error and counts as unknown, without moving focus or clearing the
    // box.
    if (!code) {
        showError(code.error());
        return false;
    }
    if (code->has_value())
        return true;
    // A modal warning and setFocus can make the line edit lose focus and emit editingFinished. The
    // exit handlers return early while m_checking is set, so the warning is not shown a second
    // time.
    m_checking = true;
    warn(warning);
    if (clearBox) {
        // Index -1 clears the selection, and the empty edit text clears what was typed.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    box->setFocus();
    m_checking = false;
    return false;
}

// The statement files of a source's folder; none when the source has no folder.
void TFrmBaixarParcAut::fillFolderFiles(const QString& folder)
{
    // No folder leaves an empty list, and showFolder then tells the user to use Procurar.
    fillFiles(folder.isEmpty() ? QStringList() : statementFileNames(m_programFolder, folder));
    showFolder(folder.isEmpty() ? QString() : statementFolderPath(m_programFolder, folder));
}

// With no insurer chosen, the files of the program folder itself.
void TFrmBaixarParcAut::fillProgramFolderFiles()
{
    fillFiles(statementFileNames(m_programFolder, {}));
    showFolder(statementFolderPath(m_programFolder, {}));
}

// Says where the list comes from, so a file kept elsewhere is looked for with "Procurar...".
void TFrmBaixarParcAut::showFolder(const QString& path)
{
    m_folder = path;
    lbpasta->setText(path.isEmpty()
                         ? QStringLiteral("Sem pasta de extratos para esta escolha: use Procurar...")
                         : QStringLiteral("Arquivos da pasta: ") + QDir::toNativeSeparators(path));
}

void TFrmBaixarParcAut::setFileChooser(std::function<QString(const QString&)> chooser)
{
    m_chooser = std::move(chooser);
}

void TFrmBaixarParcAut::btprocurarClick()
{
    // The dialog opens in the listed source's folder, or in the program folder when that source
    // has none.
    const QString file = m_chooser(m_folder.isEmpty() ? m_programFolder : m_folder);
    if (file.isEmpty())
        return;
    // The chosen file is stored as an absolute path, added only once and then selected. Choosing
    // it again just reselects it.
    const QString path = QFileInfo(file).absoluteFilePath();
    if (cb1->findText(path) < 0)
        cb1->addItem(path);
    cb1->setCurrentIndex(cb1->findText(path));
}

void TFrmBaixarParcAut::cbseguradoraExit()
{
    // Ignored while a lookup warning is handling focus or a run is going on.
    if (m_checking || m_running)
        return;
    const QString name = cbseguradora->currentText().trimmed();
    // Clearing the insurer goes back to the program folder's files and refills the layouts, for
    // the administrator if one is typed, or else the multi-insurer ones.
    if (name.isEmpty()) {
        fillProgramFolderFiles();
        fillLayouts();
        return;
    }
    // An unknown insurer leaves the files and layouts as they were before.
    if (known(insurerCode(m_db, name), cbseguradora, QStringLiteral("Seguradora não Cadastrada!"))) {
        fillFolderFiles(insurerStatementFolder(name));
        fillLayouts();
    }
}

void TFrmBaixarParcAut::cbadministradoraExit()
{
    if (m_checking || m_running)
        return;
    const QString name = cbadministradora->currentText().trimmed();
    // Unlike the insurer, clearing the administrator keeps the current files and layouts.
    if (name.isEmpty())
        return;
    if (known(administratorCode(m_db, name), cbadministradora,
              QStringLiteral("Administradora não Cadastrada!"))) {
        fillFolderFiles(administratorStatementFolder(name));
        fillLayouts();
    }
}

void TFrmBaixarParcAut::cbcontaExit()
{
    if (m_checking || m_running)
        return;
    const QString description = cbconta->currentText().trimmed();
    if (description.isEmpty())
        return;
    // An unknown account empties the box (clearBox). Nothing else here depends on the result.
    known(accountCode(m_db, description), cbconta, QStringLiteral("Conta não Cadastrada"), true);
}

void TFrmBaixarParcAut::chAnalisarClick()
{
    // In analysis mode, the work is started from Relatório, so Baixar stays disabled.
    btbaixar->setEnabled(!chAnalisar->isChecked() && !m_running);
}

void TFrmBaixarParcAut::setStatus(const QString& text)
{
    // Identical texts are skipped, so statusChanged is emitted only on a real change even though
    // progress reports often.
    if (Panel1->text() == text)
        return;
    Panel1->setText(text);
    Q_EMIT statusChanged(text);
}

Progress TFrmBaixarParcAut::progress()
{
    // Held by a shared_ptr, so every copy of the returned callback uses the same timer.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [this, timer](qint64 done, qint64 total, const QString& status) {
        // A total of zero or less leaves the bar alone. The range is reset only when the total
        // changes.
        if (total > 0) {
            if (Gauge1->maximum() != int(total))
                Gauge1->setRange(0, int(total));
            Gauge1->setValue(int(done));
        }
        setStatus(status);
        // Let the window repaint and answer, without paying for it on every group.
        if (timer->elapsed() >= 40 || done == total) {
            QCoreApplication::processEvents();
            timer->restart();
        }
    };
}

void TFrmBaixarParcAut::setRunning(bool running)
{
    m_running = running;
    // Disabling m_fields greys every input at once. The buttons are handled one by one because
    // they lie outside it.
    m_fields->setEnabled(!running);
    btbaixar->setEnabled(!running && !chAnalisar->isChecked());
    BitBtn2->setEnabled(!running);
    BitBtn1->setEnabled(!running);
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Returns true when preparation failed (the error is shown) or came back with refusal text (shown
// as a warning). In both cases the caller stops.
bool TFrmBaixarParcAut::refused(const Result<PreparedStatement>& prepared)
{
    if (!prepared) {
        showError(prepared.error());
        return true;
    }
    if (!prepared->refusal.isEmpty()) {
        warn(prepared->refusal);
        return true;
    }
    return false;
}

void TFrmBaixarParcAut::btbaixarClick()
{
    // Guards against a click arriving during processEvents and against analysis mode.
    if (m_running || chAnalisar->isChecked())
        return;
    const auto prepared = prepareStatementImport(m_db, form());
    if (refused(prepared))
        return;
    // A file already imported is imported again only when the user confirms it.
    if (!prepared->request.dryRun) {
        // Dry runs skip this check. A lookup error stops before anything runs.
        const auto previous = previousImportOfFile(m_db, prepared->request.filePath);
        if (!previous) {
            showError(previous.error());
            return;
        }
        if (previous->has_value() &&
            !ask(alreadyImportedText(**previous) + QStringLiteral("\nDeseja importá-lo novamente?"),
                 kCaption))
            return;
    }

    // Resets the summary and the bar and sets the first status. processEvents then paints the
    // disabled dialog before importStatement blocks.
    setRunning(true);
    lbResumo->clear();
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    setStatus(QStringLiteral("Aguarde...Lendo Apólice: "));
    QCoreApplication::processEvents();
    // The rules report from the first group on: the lines are read and stored by then.
    bool read = false;
    const Progress shown = progress();
    // Wraps the progress callback so the first report switches the status to "Dados Importados..."
    // once. Every call is then forwarded to the throttled callback.
    auto out = importStatement(m_db, prepared->request, {},
                               [&](qint64 done, qint64 total, const QString& status) {
                                   if (!read) {
                                       read = true;
                                       setStatus(QStringLiteral("Dados Importados..."));
                                   }
                                   shown(done, total, status);
                               });
    // Re-enabled before the result is examined, so a failed import still leaves the dialog usable.
    setRunning(false);
    if (!out) {
        setStatus(QString());
        showError(out.error());
        return;
    }
    // Kept, together with its summary, even after a dry run.
    m_lastImport = *out;
    lbResumo->setText(outcomeSummary(*out));
    if (prepared->request.dryRun) {
        setStatus(QStringLiteral("Simulação concluída: nada foi gravado."));
        inform(QStringLiteral("Simulação concluída: nada foi gravado.\n") + outcomeSummary(*out),
               kCaption);
        return;
    }
    setStatus(QStringLiteral("Importação Finalizada!!!"));
    // The multi-insurer sheet ends without a message.
    if (prepared->route != StatementRoute::ProgramFolder)
        inform(QStringLiteral("Importação Finalizada!!!"), kCaption);
}

void TFrmBaixarParcAut::BitBtn2Click()
{
    if (m_running)
        return;
    // Relatório has two modes. With chAnalisar checked it first analyses the prepared statement
    // and then lists the lines. Otherwise it lists directly.
    const bool analysis = chAnalisar->isChecked();
    if (analysis) {
        const auto prepared = prepareStatementAnalysis(m_db, form());
        if (refused(prepared))
            return;
        setRunning(true);
        lbResumo->clear();
        Gauge1->setRange(0, 1);
        Gauge1->setValue(0);
        auto out = analyseStatement(m_db, prepared->request, progress());
        setRunning(false);
        if (!out) {
            setStatus(QString());
            showError(out.error());
            return;
        }
        lbResumo->setText(QStringLiteral("Linhas: %1   Não localizadas: %2   Divergentes: %3")
                              .arg(out->lines)
                              .arg(out->notFound)
                              .arg(out->divergent));
    }

    // The listing takes the analysis flag and whether to order by name instead of proposal.
    auto rows = statementListing(m_db, {analysis, rbNome->isChecked()});
    if (!rows) {
        showError(rows.error());
        return;
    }
    // An empty listing only informs the user. No report is shown and no file is written.
    if (rows->isEmpty()) {
        inform(QStringLiteral("Nenhum registro encontrado!"), kCaption);
        return;
    }
    const QString title = statementListingTitle(analysis, cbseguradora->currentText().trimmed());
    // Without Excel checked, the rows go to m_viewer and nothing is written to disk.
    if (!chExcel->isChecked()) {
        m_viewer(report::Report(statementListingReport(title), *rows));
        return;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_exportFolder)) {
        showError(
            Error{QStringLiteral("Não foi possível criar a pasta %1.").arg(m_exportFolder), {}});
        return;
    }
    // The name says which listing it is, followed by the current date and time down to the second.
    const QString path =
        QDir(m_exportFolder)
            .filePath((analysis ? QStringLiteral("Valores Divergentes ")
                                : QStringLiteral("Relatorio de Comissoes ")) +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                      QStringLiteral(".xlsx"));
    if (auto st = exportStatementListing(path, *rows); !st) {
        showError(st.error());
        return;
    }
    // If the opener fails, its error is shown, but the exported file stays where it was written.
    if (auto st = m_opener(path); !st)
        showError(st.error());
}

void TFrmBaixarParcAut::BitBtn1Click()
{
    // Sair does nothing while a run is going on.
    if (!m_running)
        accept();
}

void TFrmBaixarParcAut::closeEvent(QCloseEvent* event)
{
    // A run in progress finishes before the screen goes away.
    if (m_running) {
        // Ignoring the event keeps the window open. The user can close it again once the run ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmBaixarParcAut::reject()
{
    // Escape and the title-bar close reach reject. Blocking it here keeps the dialog from ending
    // during a run.
    if (!m_running)
        QDialog::reject();
}
