/*
 * Builds the payment-run dialog and turns its fields into a PaymentRunRequest that
 * runPaymentStatements() carries out. The insurer, administrator and producer combos are filled
 * once, at construction, and each keeps a name-to-code hash that both the exit warnings and the
 * request read. The document-origin list is refilled for the period each time the end date is
 * left. The constructor gives askPaymentDate, showReport and openSheet their dialog defaults, so
 * replacements must be set after construction and before btrelatorioClick(). A successful run is
 * kept in m_last; on screen output it then shows a summary report or, with Excel checked, writes
 * and opens a bank-transfer sheet in the statement folder.
 */
#include "commissions/screens/UnitFrmPgtoVendedores.h"

#include "commissions/StatementFiles.h"
#include "commissions/screens/PaymentReports.h"
#include "core/Parameters.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Caption of every inform() popup on this screen.
const QString kCaption = QStringLiteral("Atenção");

// Editable so a name can be typed, while NoInsert keeps typed text out of the item list; typed
// text is only matched against the code hash when the field is left or Visualizar is pressed.
QComboBox* namedCombo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(220);
    return c;
}

/// Fills a combo and its name-to-code table; an empty first item means "any".
void fill(Db& db, QComboBox* combo, QHash<QString, int>& codes, PaymentFilterList list)
{
    // The blank item is added before the query runs, so a failed load leaves only the blank choice
    // and an empty hash, and every typed name is then reported as not registered.
    combo->clear();
    combo->addItem(QString());
    codes.clear();
    // Column 0 of each row is read as the code and column 1 as the shown name.
    auto rows = paymentFilterChoices(db, list);
    if (!rows) {
        showError(rows.error());
        return;
    }
    for (const Row& r : *rows) {
        const QString name = r.value(1).toString();
        // Names are the hash keys, so a name repeated in the rows keeps the code of its first row
        // and is listed once: rows (4, X) then (9, X) map X to 4.
        if (name.isEmpty() || codes.contains(name))
            continue;
        codes.insert(name, r.value(0).toInt());
        combo->addItem(name);
    }
}

} // namespace

TFrmPgtoVendedores::TFrmPgtoVendedores(Db& db, const QString& currentUser,
                                       const QString& statementFolder, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_folder(statementFolder)
{
    setWindowTitle(QStringLiteral("Relatório - Pagamento dos Repasses"));
    setObjectName(QStringLiteral("FrmPgtoVendedores"));

    meinicial = new QLineEdit;
    meinicial->setObjectName(QStringLiteral("meinicial"));
    mefinal = new QLineEdit;
    mefinal->setObjectName(QStringLiteral("mefinal"));
    meinicial->setFixedWidth(100);
    mefinal->setFixedWidth(100);
    m_start = new DateField(meinicial, true);
    m_end = new DateField(mefinal, true, meinicial);
    // Leaving the end date reloads the document-origin list for the new period.
    connect(mefinal, &QLineEdit::editingFinished, this, &TFrmPgtoVendedores::mefinalExit);

    cbseguradora = namedCombo(QStringLiteral("cbseguradora"));
    // Bound to the combo's line edit, so the warning comes when editing the typed text finishes
    // (Return or focus leaving).
    connect(cbseguradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmPgtoVendedores::cbseguradoraExit);
    cbadministradora = namedCombo(QStringLiteral("cbadministradora"));
    connect(cbadministradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmPgtoVendedores::cbadministradoraExit);
    cbvendedor = namedCombo(QStringLiteral("cbvendedor"));
    cbdocorigem = namedCombo(QStringLiteral("cbdocorigem"));
    cbdocorigem->setMinimumWidth(320);

    chAntecipacao = new QCheckBox(QStringLiteral("Antecipação"));
    chAntecipacao->setObjectName(QStringLiteral("chAntecipacao"));
    chAntecipacaoN = new QCheckBox(QStringLiteral("Não Antecipação"));
    chAntecipacaoN->setObjectName(QStringLiteral("chAntecipacaoN"));
    chExcel = new QCheckBox(QStringLiteral("Excel"));
    chExcel->setObjectName(QStringLiteral("chExcel"));

    rbtela = new QRadioButton(QStringLiteral("Tela"));
    rbtela->setObjectName(QStringLiteral("rbtela"));
    rbtela->setChecked(true);
    rbPDF = new QRadioButton(QStringLiteral("PDF"));
    rbPDF->setObjectName(QStringLiteral("rbPDF"));
    auto* option = new QGroupBox(QStringLiteral("Opção"));
    auto* optionLayout = new QHBoxLayout(option);
    optionLayout->addWidget(rbtela);
    optionLayout->addWidget(rbPDF);
    optionLayout->addStretch();

    btrelatorio = new QPushButton(QStringLiteral("Visualizar"));
    btrelatorio->setObjectName(QStringLiteral("btrelatorio"));
    // Not auto-default, so pressing Return to finish a date or combo entry does not start a run.
    btrelatorio->setAutoDefault(false);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmPgtoVendedores::btrelatorioClick);
    BitBtn1 = new QPushButton(QStringLiteral("Sair"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    // Sair closes the dialog through reject(), without any result.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("Período")), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(meinicial);
    period->addWidget(label(QStringLiteral("à")));
    period->addWidget(mefinal);
    period->addStretch();
    fields->addLayout(period, 0, 1);
    fields->addWidget(label(QStringLiteral("Seguradora")), 1, 0);
    fields->addWidget(cbseguradora, 1, 1);
    fields->addWidget(label(QStringLiteral("Adma.")), 2, 0);
    fields->addWidget(cbadministradora, 2, 1);
    fields->addWidget(label(QStringLiteral("Repasse")), 3, 0);
    fields->addWidget(cbvendedor, 3, 1);
    fields->addWidget(label(QStringLiteral("Doc. Origem")), 4, 0);
    fields->addWidget(cbdocorigem, 4, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chAntecipacao);
    checks->addWidget(chAntecipacaoN);
    checks->addWidget(chExcel);
    checks->addStretch();
    fields->addLayout(checks, 5, 1);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(option);
    optionRow->addStretch();
    fields->addLayout(optionRow, 6, 1);

    // The mail fields are part of the form but no command uses them.
    auto* mail = new QGroupBox(QStringLiteral("E-mail"));
    auto* mailLayout = new QGridLayout(mail);
    const QStringList mailFields{QStringLiteral("Host"), QStringLiteral("Porta"),
                                 QStringLiteral("Conta"), QStringLiteral("Senha")};
    for (int i = 0; i < mailFields.size(); ++i) {
        auto* edit = new QLineEdit;
        // Object names come from the lowercased label: Porta gives edporta and Senha gives
        // edsenha, the only one with masked echo (i == 3).
        edit->setObjectName(QStringLiteral("ed") + mailFields[i].toLower());
        if (i == 3)
            edit->setEchoMode(QLineEdit::Password);
        // Two fields per row: i / 2 is the row and (i % 2) * 2 the label column, so Conta (i = 2)
        // goes to row 1 with its label in column 0 and its edit in column 1.
        mailLayout->addWidget(label(mailFields[i]), i / 2, (i % 2) * 2);
        mailLayout->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    auto* message = new QPlainTextEdit;
    message->setObjectName(QStringLiteral("memensagem"));
    message->setMaximumHeight(50);
    mailLayout->addWidget(label(QStringLiteral("Mensagem")), 2, 0);
    mailLayout->addWidget(message, 2, 1, 1, 3);
    btenviar = new QPushButton(QStringLiteral("Enviar"));
    btenviar->setObjectName(QStringLiteral("btenviar"));
    btenviar->setEnabled(false);
    btenviar->setVisible(false);
    mailLayout->addWidget(btenviar, 3, 3);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btrelatorio);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    lbstatus = new QLabel;
    lbstatus->setObjectName(QStringLiteral("lbstatus"));
    gauge = new QProgressBar;
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge->setValue(0);
    gauge->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mail);
    layout->addWidget(lbstatus);
    layout->addWidget(gauge);

    setTabOrder(meinicial, mefinal);
    setTabOrder(mefinal, cbseguradora);
    setTabOrder(cbseguradora, cbadministradora);
    setTabOrder(cbadministradora, cbvendedor);
    setTabOrder(cbvendedor, cbdocorigem);
    setTabOrder(cbdocorigem, chAntecipacao);
    setTabOrder(chAntecipacao, chAntecipacaoN);
    setTabOrder(chAntecipacaoN, chExcel);
    setTabOrder(chExcel, rbtela);
    setTabOrder(rbtela, btrelatorio);

    // Pre-filled with today's date as dd/MM/yyyy; cancelling does not abort the run.
    askPaymentDate = [this](const QString& today) {
        QInputDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Digite a Data do Pagamento"));
        dialog.setLabelText(QStringLiteral("Data do Pagamento"));
        dialog.setTextValue(today);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // The typed date is used either way; only a confirmed dialog records payments.
        return DateAnswer{dialog.textValue(), ok};
    };
    // Default report output: the print preview, parented to this dialog.
    showReport = [this](const report::Report& r) { r.preview(this); };
    // A sheet that cannot be opened only produces an error message; the run that wrote it has
    // already finished.
    openSheet = [](const QString& path) {
        if (auto st = openWithDesktop(path); !st)
            showError(st.error());
    };

    // Lists load only here, so names registered while the dialog is open are reported as not
    // registered until it is opened again.
    fillLists();
    FieldConventions::install(this);
}

TFrmPgtoVendedores::~TFrmPgtoVendedores() = default;

QLabel* TFrmPgtoVendedores::label(const QString& text)
{
    return new QLabel(text);
}

void TFrmPgtoVendedores::fillLists()
{
    fill(m_db, cbseguradora, m_insurers, PaymentFilterList::Insurers);
    fill(m_db, cbadministradora, m_administrators, PaymentFilterList::Administrators);
    fill(m_db, cbvendedor, m_producers, PaymentFilterList::Producers);
}

// Nothing is reloaded unless both dates parse and the end is not before the start. The typed text
// is put back after the refill, so a chosen document survives a change of period even when it is
// not among the new files.
void TFrmPgtoVendedores::mefinalExit()
{
    const auto start = m_start->date();
    const auto end = m_end->date();
    if (!start || !end || *end < *start)
        return;
    auto files = paymentDocOrigins(m_db, *start, *end);
    if (!files) {
        showError(files.error());
        return;
    }
    const QString current = cbdocorigem->currentText();
    cbdocorigem->clear();
    cbdocorigem->addItem(QString());
    cbdocorigem->addItems(*files);
    cbdocorigem->setCurrentText(current);
}

// Only warns; a blank field means any insurer. btrelatorioClick() repeats the check and stops the
// run.
void TFrmPgtoVendedores::cbseguradoraExit()
{
    const QString name = cbseguradora->currentText().trimmed();
    if (!name.isEmpty() && !m_insurers.contains(name))
        inform(QStringLiteral("Seguradora não Cadastrada!"), kCaption);
}

void TFrmPgtoVendedores::cbadministradoraExit()
{
    const QString name = cbadministradora->currentText().trimmed();
    if (!name.isEmpty() && !m_administrators.contains(name))
        inform(QStringLiteral("Administradora não Cadastrada!"), kCaption);
}

// An empty date stops silently; check() decides whether a filled date is acceptable.
void TFrmPgtoVendedores::btrelatorioClick()
{
    if (m_start->isEmpty() || m_end->isEmpty())
        return;
    if (!m_start->check() || !m_end->check())
        return;

    PaymentRunRequest req;
    req.filter.start = *m_start->date();
    req.filter.end = *m_end->date();
    const QString insurer = cbseguradora->currentText().trimmed();
    if (!insurer.isEmpty()) {
        if (!m_insurers.contains(insurer)) {
            inform(QStringLiteral("Seguradora não Cadastrada!"), kCaption);
            return;
        }
        req.filter.insurer = m_insurers.value(insurer);
        req.insurerName = insurer;
    }
    const QString administrator = cbadministradora->currentText().trimmed();
    if (!administrator.isEmpty()) {
        if (!m_administrators.contains(administrator)) {
            inform(QStringLiteral("Administradora não Cadastrada!"), kCaption);
            return;
        }
        req.filter.administrator = m_administrators.value(administrator);
    }
    // A nickname that is not registered narrows nothing.
    if (auto it = m_producers.constFind(cbvendedor->currentText().trimmed());
        it != m_producers.constEnd())
        req.filter.producer = it.value();
    req.filter.anticipation = chAntecipacao->isChecked();
    req.filter.noAnticipation = chAntecipacaoN->isChecked();
    // Free text from the combo, not checked against the listed files.
    req.filter.docOrigem = cbdocorigem->currentText().trimmed();

    const DateAnswer answer =
        askPaymentDate(screenToday().toString(QStringLiteral("dd/MM/yyyy")));
    // The answer is trimmed and must match dd/MM/yyyy exactly; otherwise the run stops with Data
    // Inválida before anything is written.
    req.paymentDate = QDate::fromString(answer.text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!req.paymentDate.isValid()) {
        inform(QStringLiteral("Data Inválida!"), kCaption);
        return;
    }

    const bool screen = rbtela->isChecked();
    const bool excel = chExcel->isChecked();
    // Tela without Excel writes no PDFs, Tela with Excel writes PDFs and the sheet, and PDF always
    // writes PDFs.
    req.writePdfs = !screen || excel;
    req.pdfFolder = m_folder;
    // Payments are recorded only for screen output with the date dialog confirmed; the PDF option
    // with OK records nothing.
    req.record = screen && answer.confirmed;
    req.user = m_user;
    // Parameters are loaded only when recording, because only the payment recording needs the cash
    // account.
    if (req.record) {
        auto params = loadParameters(m_db);
        if (!params) {
            showError(params.error());
            return;
        }
        req.contaCaixa = params->contaCaixa;
    }

    const QDate paymentDate = req.paymentDate;
    // Each detail report is previewed only on plain screen runs. The wait cursor is removed while
    // the modal preview is open and pushed again afterwards, so the restore after the run stays
    // balanced.
    auto detailReady = [this, screen, excel, paymentDate](const Rows& rows) {
        if (screen && !excel) {
            QApplication::restoreOverrideCursor();
            showReport(report::Report(paymentDetailReport(paymentDate), rows));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    };
    // PDF files use the same detail layout and payment date as the screen preview.
    auto writePdf = [paymentDate](const QString& path, const Rows& rows) {
        return report::Report(paymentDetailReport(paymentDate), rows).writePdf(path);
    };
    // Repaints the label and gauge while the run blocks the GUI thread; user input is excluded, so
    // clicks cannot reach the dialog mid-run.
    auto progress = [this](qint64 done, qint64 total, const QString& status) {
        lbstatus->setText(status);
        gauge->setMaximum(int(total));
        gauge->setValue(int(done));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    // The button, cursor, status and gauge are reset right after the run, whether it failed or
    // not, before any error is shown.
    btrelatorio->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto run = runPaymentStatements(m_db, req, detailReady, writePdf, progress);
    QApplication::restoreOverrideCursor();
    btrelatorio->setEnabled(true);
    lbstatus->clear();
    gauge->setValue(0);
    if (!run) {
        showError(run.error());
        return;
    }
    // m_last is replaced only on success; a failed run leaves the previous result in place.
    m_last = std::move(*run);
    // With the PDF option the written files are the whole output.
    if (!screen)
        return;
    // The summary title carries the insurer name, which stays empty when no insurer filter was
    // given.
    if (!excel) {
        showReport(report::Report(paymentSummaryReport(paymentSummaryTitle(paymentDate,
                                                                           req.insurerName)),
                                  m_last.summaryByInsurer));
        return;
    }
    // The folder must exist before the sheet is written into it.
    if (auto st = ensureStatementFolder(m_folder); !st) {
        showError(st.error());
        return;
    }
    // The name depends only on the payment date, so two runs for the same payment date use the
    // same path.
    const QString path = QDir(m_folder).filePath(
        QStringLiteral("Pagamento dos Repasses ") + paymentDate.toString(QStringLiteral("yyyyMMdd")) +
        QStringLiteral(".xlsx"));
    if (auto st = writeBankTransferSheet(path, m_last.bankTransfers); !st) {
        showError(st.error());
        return;
    }
    // Set only once the sheet was written, so lastSheet() keeps the previous path when writing
    // fails.
    m_lastSheet = path;
    openSheet(path);
    inform(QStringLiteral("Planilha Gerada!!!"), kCaption);
}
