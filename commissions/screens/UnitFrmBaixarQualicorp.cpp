/*
 * Imports a Qualicorp commission statement file for a credit date and branch, then shows the
 * receivables due on that date for that branch as a landscape report. btrelatorioClick checks the
 * date, the file and the branch before calling importQualicorp with a progress callback that
 * drives Gauge1 and Panel1. Lines the import skipped are listed in a warning, but the report is
 * still shown. The report is built by dueReceivablesReport and handed to m_viewer, a print preview
 * unless replaced.
 */
#include "commissions/screens/UnitFrmBaixarQualicorp.h"

#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kTitle = QStringLiteral("Baixar Extrato de Comissões - Qualicorp");

// Auto-default is off so Enter in a field never presses a focused button.
QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Every message is captioned with this dialog's title.
void say(const QString& text, MsgIcon icon = MsgIcon::Warning)
{
    messages().show(text, kTitle, icon, MsgButtons::Ok);
}

} // namespace

namespace arvo {

// Each DueReceivable becomes one report row, and a summary line "Total Geral" carries the sum of
// the value column.
report::Report dueReceivablesReport(const QDate& date, const QString& branchName,
                                    const QList<DueReceivable>& lines)
{
    using report::Align;
    using report::Column;
    using report::Mask;
    report::ReportDef def;
    def.title = QStringLiteral("Documentos à Receber em: ") +
                date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Filial: ") +
                branchName;
    def.orientation = QPageLayout::Landscape;
    // The trailing empty member of Column is left at its default.
    auto column = [](const char* heading, const char* field, double x, double width, Mask mask,
                     Align align) {
        return Column{QString::fromUtf8(heading), QString::fromLatin1(field), x, width, mask, align, {}};
    };
    // Each column's field name must match one of the names given to rowsOf below, or that column
    // prints empty.
    def.columns = {
        column("Parc", "parc", 0, 10, Mask::Integer, Align::Right),
        column("Proposta", "doc", 13, 32, Mask::Text, Align::Left),
        column("Valor R$", "valor", 46, 26, Mask::Money, Align::Right),
        column("Cliente", "cliente", 75, 16, Mask::Integer, Align::Right),
        column("Emissão", "emissao", 94, 20, Mask::Date, Align::Left),
        column("Vencto", "vencto", 116, 20, Mask::Date, Align::Left),
        column("Seguradora", "seguradora", 138, 60, Mask::Text, Align::Left),
        column("Repasse", "repasse", 200, 77, Mask::Text, Align::Left),
    };
    // Sums the value field over all rows; for example, 100 and 50.25 give moneyForDisplay(150.25)
    // under "Valor R$".
    def.summaryCells = [](const Rows& rows) {
        double total = 0;
        for (const Row& r : rows)
            total += r["valor"].toDouble();
        return QHash<QString, QString>{{QStringLiteral("valor"), moneyForDisplay(total)}};
    };
    def.summary = [](const Rows&) { return QStringLiteral("Total Geral"); };
    // The values are pushed in the same order as the field names passed to rowsOf, so the seller
    // goes into the "repasse" column.
    QList<QVariantList> values;
    for (const DueReceivable& d : lines)
        values << QVariantList{d.parc, d.doc, d.value, d.client, d.emission, d.due, d.insurer, d.seller};
    return report::Report(def, report::rowsOf({QStringLiteral("parc"), QStringLiteral("doc"),
                                               QStringLiteral("valor"), QStringLiteral("cliente"),
                                               QStringLiteral("emissao"), QStringLiteral("vencto"),
                                               QStringLiteral("seguradora"), QStringLiteral("repasse")},
                                              values));
}

} // namespace arvo

// By default the report opens as a preview parented to this dialog.
TFrmBaixarQualicorp::TFrmBaixarQualicorp(Db& db, const QString& currentUser, const QString& folder,
                                         QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_folder(folder),
      m_viewer([this](const report::Report& r) { r.preview(this); })
{
    setWindowTitle(kTitle);
    resize(560, 260);

    mepagto = new QLineEdit;
    mepagto->setObjectName(QStringLiteral("mepagto"));
    mepagto->setInputMask(QString::fromLatin1(masks::kDate));
    mepagto->setMaximumWidth(110);
    m_date = new DateField(mepagto, true);
    cb1 = new QComboBox;
    cb1->setObjectName(QStringLiteral("cb1"));
    // The statement files are listed once, at construction; files added to the folder later appear
    // only when the dialog is reopened.
    cb1->addItems(lifetimeStatementFiles(m_folder));
    cbfilial = new QComboBox;
    cbfilial->setObjectName(QStringLiteral("cbfilial"));
    // Typed names are not added to the list; a typed name is resolved by branch() through
    // qualicorpBranch.
    cbfilial->setEditable(true);
    cbfilial->setInsertPolicy(QComboBox::NoInsert);
    if (auto names = qualicorpBranchNames(m_db)) {
        cbfilial->addItem(QString());
        cbfilial->addItems(*names);
    } else {
        showError(names.error());
    }
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // A range of 0 to 1 at value 0 shows an empty bar rather than a busy indicator.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Panel1 = new QLabel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(26);
    btrelatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("Importar"));
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("Sair"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Data Crédito")), 0, 0);
    grid->addWidget(mepagto, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Nome do Arquivo:")), 1, 0);
    grid->addWidget(cb1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Filial")), 2, 0);
    grid->addWidget(cbfilial, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btrelatorio);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Gauge1);
    layout->addWidget(Panel1);
    layout->addStretch();
    layout->addLayout(buttons);

    // Connected to the combo's line edit, so the check runs when typing ends, not on every
    // selection change.
    connect(cbfilial->lineEdit(), &QLineEdit::editingFinished, this, &TFrmBaixarQualicorp::cbfilialExit);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmBaixarQualicorp::btrelatorioClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    FieldConventions::install(this);
}

TFrmBaixarQualicorp::~TFrmBaixarQualicorp() = default;

void TFrmBaixarQualicorp::setReportViewer(std::function<void(const report::Report&)> viewer)
{
    m_viewer = std::move(viewer);
}

// Returns the branch code, or nothing on a failed lookup; focus then moves back to the branch box
// whether or not the warning is shown.
std::optional<int> TFrmBaixarQualicorp::branch(bool warnUnknown)
{
    auto code = qualicorpBranch(m_db, cbfilial->currentText());
    if (code)
        return *code;
    if (warnUnknown)
        say(code.error().message);
    cbfilial->setFocus();
    return std::nullopt;
}

// A blank branch is not checked here; it is caught later, when the user clicks Import.
void TFrmBaixarQualicorp::cbfilialExit()
{
    if (!cbfilial->currentText().trimmed().isEmpty())
        (void)branch(true);
}

void TFrmBaixarQualicorp::btrelatorioClick()
{
    const auto date = m_date->date();
    if (!date) {
        say(QStringLiteral("Data Inválida!"));
        mepagto->setFocus();
        return;
    }
    // The file name is joined to m_folder below, so an empty name would point at the folder
    // itself.
    if (cb1->currentText().isEmpty()) {
        say(QStringLiteral("Escolha o arquivo."));
        cb1->setFocus();
        return;
    }
    // The branch is required: every receivable is written under it.
    const auto code = branch(true);
    if (!code)
        return;

    QualicorpImportRequest req;
    req.filePath = QDir(m_folder).filePath(cb1->currentText());
    req.creditDate = *date;
    req.branch = *code;
    req.user = m_user;
    // The button stays disabled for the whole import so it cannot be started twice.
    btrelatorio->setEnabled(false);
    auto out = importQualicorp(m_db, req, [this](qint64 done, qint64 total, const QString& status) {
        // The total is raised to at least 1 and the current count capped to it; a total of 0 gives
        // a range of 0 to 1, which keeps the bar out of busy mode.
        Gauge1->setRange(0, int(std::max<qint64>(total, 1)));
        Gauge1->setValue(int(std::min(done, std::max<qint64>(total, 1))));
        Panel1->setText(status);
        // Repaints the bar and status text while the import runs, but ignores user input so no
        // clicks are handled in the meantime.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    btrelatorio->setEnabled(true);
    if (!out) {
        say(out.error().message, MsgIcon::Error);
        return;
    }
    // Skipped lines do not stop the report; they are only listed for the user.
    if (!out->skipped.isEmpty())
        say(QStringLiteral("Linhas não importadas:\n") + out->skipped.join(QLatin1Char('\n')));
    auto due = receivablesDueOn(m_db, *date, *code);
    if (!due) {
        showError(due.error());
        return;
    }
    // The branch name in the title is the trimmed text of the box, as typed or picked.
    m_viewer(dueReceivablesReport(*date, cbfilial->currentText().trimmed(), *due));
}
