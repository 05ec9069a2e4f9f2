/*
 * Builds a commission reconciliation screen with two tabs, "Conciliação" and "Importações".
 * readRequest turns the month, insurer and tolerance fields into a request, and
 * reconcileCommissions answers it; the result is kept in m_rec and drawn into DBGrid1, the chart
 * and the two total labels. showImports loads the month's import runs into m_runs and DBGrid2, and
 * selecting a run fills DBGrid3 with that run's statement lines. Both undo and rematch write to
 * the database, run the reconciliation again when one is on screen, and then reload the imports so
 * all three grids match the data. Report viewing, workbook opening and proposal choosing go
 * through replaceable std::function members.
 */
#include "commissions/screens/UnitFrmConciliacaoComissoes.h"

#include "commissions/ImportRematch.h"
#include "commissions/ImportUndo.h"
#include "commissions/ManualWriteOff.h"
#include "commissions/StatementSources.h"
#include "commissions/screens/ReconciliationReport.h"
#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Caption for the warnings and notices that are not tied to rematching or undoing.
const QString kCaption = QStringLiteral("Atenção");

// autoDefault is off so that pressing Enter in a field of a QDialog does not click whichever push
// button last had focus.
QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Each grid on the screen is read-only and selects one whole row at a time. The row header is
// hidden and the last column takes the spare width.
QTableWidget* grid(const QString& name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headings);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// setItem replaces any item already in the cell, so refilling a grid row by row needs no clearing
// first. With number set, the text is right-aligned.
void setCell(QTableWidget* g, int row, int column, const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(row, column, item);
}

// An invalid or null date, as on lines without a due or payment date, shows as a blank cell.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

const QString kRematchCaption = QStringLiteral("Vincular Proposta");

/// Asks which proposal a statement line belongs to: a search by number, contract or insured's
/// name, starting with the line's key; the chosen proposal's code.
std::optional<int> searchProposal(Db& db, const QString& key, QWidget* parent)
{
    // The dialog lives on the stack and exec() is modal, so the lambdas below may capture locals
    // by reference: they cannot run after this function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(kRematchCaption);
    dialog.resize(760, 420);
    auto* by = new QComboBox;
    by->setObjectName(QStringLiteral("cbpesquisa"));
    by->addItems({QStringLiteral("Proposta"), QStringLiteral("Contrato"), QStringLiteral("Nome Segurado")});
    auto* text = new QLineEdit(key);
    text->setObjectName(QStringLiteral("edpesquisa"));
    auto* search = button(QStringLiteral("btpesquisar"), QStringLiteral("&Pesquisar"));
    auto* found = grid(QStringLiteral("DBGrid1"),
                       {QStringLiteral("Código"), QStringLiteral("Proposta"), QStringLiteral("Contrato"),
                        QStringLiteral("Segurado"), QStringLiteral("Seguradora"), QStringLiteral("Vendedor"),
                        QStringLiteral("Produto")});
    // Only the first six columns get a fixed width; "Produto" is last and takes the rest through
    // the stretch set in grid().
    const int widths[] = {60, 90, 90, 170, 120, 90};
    for (int c = 0; c < 6; ++c)
        found->setColumnWidth(c, widths[c]);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&Baixar Linha"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btok"));
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Pesquisar por")));
    fields->addWidget(by);
    fields->addWidget(text, 1);
    fields->addWidget(search);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Linha do extrato: %1").arg(key)));
    layout->addLayout(fields);
    layout->addWidget(found, 1);
    layout->addWidget(buttons);

    // The search never runs by itself; the user presses Pesquisar or Enter. The combo index picks
    // the field: 0 searches proposals, 1 contracts, and any other index the insured's name.
    QObject::connect(search, &QPushButton::clicked, &dialog, [&] {
        auto rows = writeOffProposals(db, ProposalSearch(by->currentIndex() == 0   ? ProposalSearch::Proposal
                                                         : by->currentIndex() == 1 ? ProposalSearch::Contract
                                                                                   : ProposalSearch::Name),
                                      text->text());
        // On a database error the grid keeps its previous results.
        if (!rows) {
            showError(rows.error());
            return;
        }
        found->setRowCount(int(rows->size()));
        for (int i = 0; i < rows->size(); ++i) {
            const Row& r = (*rows)[i];
            setCell(found, i, 0, r["codigo"].toString(), true);
            setCell(found, i, 1, r["proposta"].toString());
            setCell(found, i, 2, r["contrato"].toString());
            setCell(found, i, 3, r["nomesegurado"].toString());
            setCell(found, i, 4, r["fantasia"].toString());
            setCell(found, i, 5, r["apelido"].toString());
            setCell(found, i, 6, r["produto"].toString());
        }
        // The first row is selected so that "Baixar Linha" works at once, without a click.
        if (rows->isEmpty())
            inform(QStringLiteral("Nenhuma proposta encontrada."), kRematchCaption);
        else
            found->selectRow(0);
    });
    QObject::connect(text, &QLineEdit::returnPressed, search, &QPushButton::click);
    // The OK button only closes the dialog when a row is selected; otherwise it asks for one and
    // stays open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (found->currentRow() < 0)
            inform(QStringLiteral("Selecione uma proposta."), kRematchCaption);
        else
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click selects the clicked row first, so currentRow is valid when the dialog closes.
    QObject::connect(found, &QTableWidget::cellDoubleClicked, &dialog, [&] { dialog.accept(); });
    // Cancelling, or closing with no row selected, yields nothing. Otherwise column 0 holds the
    // proposal code, read back as an int.
    if (dialog.exec() != QDialog::Accepted || found->currentRow() < 0)
        return std::nullopt;
    return found->item(found->currentRow(), 0)->text().toInt();
}

} // namespace

// The export folder defaults to "relatorios" in the home folder. The viewer defaults to a print
// preview parented here, and the proposal chooser defaults to the search dialog above on this
// screen's database.
TFrmConciliacaoComissoes::TFrmConciliacaoComissoes(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser),
      m_exportFolder(QDir::home().filePath(QStringLiteral("relatorios"))),
      m_viewer([this](const report::Report& r) { r.preview(this); }), m_opener(&openWithDesktop),
      m_chooseProposal([this](const QString& key) { return searchProposal(m_db, key, this); })
{
    setWindowTitle(QStringLiteral("Conciliação de Comissões"));
    resize(1200, 680);

    memes = new QLineEdit;
    memes->setObjectName(QStringLiteral("memes"));
    // The mask takes two digits, a slash and four digits, with '_' as the blank; readRequest and
    // showImports put "01/" in front of it to make a date.
    memes->setInputMask(QStringLiteral("99/9999;_"));
    // Opens on the month before the screen date: a March screen date shows February, and a January
    // one shows December of the year before.
    memes->setText(screenToday().addMonths(-1).toString(QStringLiteral("MM/yyyy")));
    memes->setMaximumWidth(80);
    cbseguradora = new QComboBox;
    cbseguradora->setObjectName(QStringLiteral("cbseguradora"));
    cbseguradora->setEditable(true);
    cbseguradora->setMinimumWidth(220);
    // The blank first entry means "all insurers": readRequest sets no insurer when the trimmed
    // text is empty.
    cbseguradora->addItem(QString());
    // If the insurer list cannot be read, only the blank entry stays and no error is shown.
    if (auto names = insurerNames(db); names)
        cbseguradora->addItems(*names);
    // Starts as zero written with a decimal comma; moneyFromText reads it when reconciling.
    edtolerancia = new QLineEdit(QStringLiteral("0,00"));
    edtolerancia->setObjectName(QStringLiteral("edtolerancia"));
    edtolerancia->setAlignment(Qt::AlignRight);
    edtolerancia->setMaximumWidth(90);
    btconciliar = button(QStringLiteral("btconciliar"), QStringLiteral("&Conciliar"));
    btrelatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("&Relatório"));
    btexcel = button(QStringLiteral("btexcel"), QStringLiteral("&Excel"));
    btsair = button(QStringLiteral("btsair"), QStringLiteral("&Sair"));

    DBGrid1 = grid(QStringLiteral("DBGrid1"),
                   {QStringLiteral("Seguradora"), QStringLiteral("Situação"), QStringLiteral("Proposta"),
                    QStringLiteral("Parc"), QStringLiteral("Vencimento"), QStringLiteral("Esperado"),
                    QStringLiteral("Recebido"), QStringLiteral("Diferença"), QStringLiteral("Importação"),
                    QStringLiteral("Linha")});
    // One width for each of the ten headings above, in the same order.
    const int widths[] = {120, 125, 80, 40, 85, 75, 75, 75, 80, 45};
    for (int c = 0; c < 10; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    m_chart = new QChartView;
    m_chart->setObjectName(QStringLiteral("m_chart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumWidth(300);
    lbtotais = new QLabel;
    lbtotais->setObjectName(QStringLiteral("lbtotais"));
    lbtotais->setWordWrap(true);
    lbtotais->setMinimumHeight(40);
    lbfaltando = new QLabel;
    lbfaltando->setObjectName(QStringLiteral("lbfaltando"));
    lbfaltando->setWordWrap(true);
    btproposta = button(QStringLiteral("btproposta"), QStringLiteral("Abrir &Proposta"));
    btimportacao = button(QStringLiteral("btimportacao"), QStringLiteral("Ver &Importação"));
    btvincular = button(QStringLiteral("btvincular"), QStringLiteral("&Vincular Proposta"));

    DBGrid2 = grid(QStringLiteral("DBGrid2"),
                   {QStringLiteral("Nº"), QStringLiteral("Data/Hora"), QStringLiteral("Usuário"),
                    QStringLiteral("Arquivo"), QStringLiteral("Origem"), QStringLiteral("Pgto"),
                    QStringLiteral("Linhas"), QStringLiteral("Créditos"), QStringLiteral("Total"),
                    QStringLiteral("Situação")});
    DBGrid2->setColumnWidth(1, 125);
    DBGrid2->setColumnWidth(3, 200);
    DBGrid2->setColumnWidth(4, 150);
    DBGrid3 = grid(QStringLiteral("DBGrid3"),
                   {QStringLiteral("Linha"), QStringLiteral("Apólice"), QStringLiteral("Parc"),
                    QStringLiteral("Valor Base"), QStringLiteral("Valor Pago"), QStringLiteral("Resultado"),
                    QStringLiteral("Nome")});
    DBGrid3->setColumnWidth(1, 140);
    DBGrid3->setColumnWidth(5, 140);
    btdesfazer = button(QStringLiteral("btdesfazer"), QStringLiteral("&Desfazer Importação"));
    btvincularlinha = button(QStringLiteral("btvincularlinha"), QStringLiteral("&Vincular Proposta"));

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Mês")));
    fields->addWidget(memes);
    fields->addSpacing(12);
    fields->addWidget(new QLabel(QStringLiteral("Seguradora")));
    fields->addWidget(cbseguradora);
    fields->addSpacing(12);
    fields->addWidget(new QLabel(QStringLiteral("Tolerância (R$)")));
    fields->addWidget(edtolerancia);
    fields->addStretch();
    fields->addWidget(btconciliar);
    fields->addWidget(btrelatorio);
    fields->addWidget(btexcel);

    auto* recPage = new QWidget;
    auto* split = new QSplitter;
    split->addWidget(DBGrid1);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 2);
    // Starting widths for the grid and the chart; the stretch factors then share any resizing 5 to
    // 2.
    split->setSizes({860, 300});
    auto* recButtons = new QHBoxLayout;
    recButtons->addWidget(btproposta);
    recButtons->addWidget(btimportacao);
    recButtons->addWidget(btvincular);
    recButtons->addStretch();
    auto* recLayout = new QVBoxLayout(recPage);
    recLayout->addWidget(split, 1);
    recLayout->addWidget(lbtotais);
    recLayout->addWidget(lbfaltando);
    recLayout->addLayout(recButtons);

    auto* importPage = new QWidget;
    auto* importButtons = new QHBoxLayout;
    importButtons->addWidget(btdesfazer);
    importButtons->addWidget(btvincularlinha);
    importButtons->addStretch();
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->addWidget(DBGrid2, 1);
    importLayout->addWidget(new QLabel(QStringLiteral("Linhas do extrato")));
    importLayout->addWidget(DBGrid3, 1);
    importLayout->addLayout(importButtons);

    // Tab 0 is the reconciliation and tab 1 the imports; btimportacaoClick switches to index 1 by
    // number.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(recPage, QStringLiteral("Conciliação"));
    PageControl1->addTab(importPage, QStringLiteral("Importações"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btsair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    connect(btconciliar, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btconciliarClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btrelatorioClick);
    connect(btexcel, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btexcelClick);
    connect(btproposta, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btpropostaClick);
    connect(btimportacao, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btimportacaoClick);
    connect(btdesfazer, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btdesfazerClick);
    connect(btvincular, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btvincularClick);
    connect(btvincularlinha, &QPushButton::clicked, this, &TFrmConciliacaoComissoes::btvincularlinhaClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::accept);
    // showImports selects a run with selectRow, which fires this signal; that is how DBGrid3 gets
    // loaded both on a click and from code.
    connect(DBGrid2, &QTableWidget::itemSelectionChanged, this, &TFrmConciliacaoComissoes::DBGrid2Click);
    // A double click on a reconciliation line works like "Abrir Proposta".
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &TFrmConciliacaoComissoes::btpropostaClick);
    FieldConventions::install(this);
}

void TFrmConciliacaoComissoes::setReportViewer(std::function<void(const report::Report&)> viewer)
{
    m_viewer = std::move(viewer);
}

void TFrmConciliacaoComissoes::setExportOpener(std::function<Status(const QString&)> opener)
{
    m_opener = std::move(opener);
}

// Any failed field shows its own warning, moves focus to that field and returns nothing, so the
// caller just stops.
std::optional<ReconciliationRequest> TFrmConciliacaoComissoes::readRequest()
{
    ReconciliationRequest req;
    // "02/2024" becomes "01/02/2024", the first day of the month. A month field that is incomplete
    // or out of range does not parse and is refused.
    req.month = QDate::fromString(QStringLiteral("01/") + memes->text(), QStringLiteral("dd/MM/yyyy"));
    if (!req.month.isValid()) {
        inform(QStringLiteral("Mês Inválido!"), kCaption, MsgIcon::Warning);
        memes->setFocus();
        return std::nullopt;
    }
    // An empty field counts as zero; text that is not money, or a negative amount, is refused.
    const auto tolerance = moneyFromText(edtolerancia->text().isEmpty() ? QStringLiteral("0")
                                                                          : edtolerancia->text());
    if (!tolerance || *tolerance < 0) {
        inform(QStringLiteral("Tolerância Inválida!"), kCaption, MsgIcon::Warning);
        edtolerancia->setFocus();
        return std::nullopt;
    }
    req.tolerance = *tolerance;
    const QString insurer = cbseguradora->currentText().trimmed();
    // insurerCode has two failure levels: an outer error is a database failure, and an empty inner
    // value means the typed name is not a registered insurer.
    if (!insurer.isEmpty()) {
        auto code = insurerCode(m_db, insurer);
        if (!code) {
            showError(code.error());
            return std::nullopt;
        }
        if (!code->has_value()) {
            inform(QStringLiteral("Seguradora não Cadastrada!"), kCaption, MsgIcon::Warning);
            cbseguradora->setFocus();
            return std::nullopt;
        }
        req.insurer = **code;
    }
    req.today = screenToday();
    // The title is only updated for a request that passed every check, so the report and workbook
    // titles always match the last successful request.
    m_title = reconciliationTitle(req.month, insurer);
    return req;
}

// While the database runs, the busy cursor is on. On failure m_rec and the grids keep the previous
// result.
void TFrmConciliacaoComissoes::btconciliarClick()
{
    const auto req = readRequest();
    if (!req)
        return;
    setCursor(Qt::BusyCursor);
    auto rec = reconcileCommissions(m_db, *req);
    unsetCursor();
    if (!rec) {
        showError(rec.error());
        return;
    }
    m_rec = *rec;
    // showReconciliation reads m_rec, so it must run after the assignment. showImports then
    // reloads the runs for the same month field.
    showReconciliation();
    showImports();
}

// Needs m_rec to be set; it is only called after a successful reconciliation.
void TFrmConciliacaoComissoes::showReconciliation()
{
    const Reconciliation& rec = *m_rec;
    DBGrid1->setRowCount(int(rec.lines.size()));
    for (int i = 0; i < rec.lines.size(); ++i) {
        const ReconciliationLine& l = rec.lines[i];
        setCell(DBGrid1, i, 0, l.insurerName);
        setCell(DBGrid1, i, 1, reconciliationStatusText(l.status));
        setCell(DBGrid1, i, 2, l.doc);
        setCell(DBGrid1, i, 3, QString::number(l.installment), true);
        setCell(DBGrid1, i, 4, dateText(l.due));
        setCell(DBGrid1, i, 5, moneyForDisplay(l.expected), true);
        setCell(DBGrid1, i, 6, moneyForDisplay(l.received), true);
        setCell(DBGrid1, i, 7, moneyForDisplay(l.difference), true);
        // Lines that did not come from an import carry a run and sheet row of 0 or less, and show
        // blank there.
        setCell(DBGrid1, i, 8, l.importRun > 0 ? QString::number(l.importRun) : QString(), true);
        setCell(DBGrid1, i, 9, l.sheetRow > 0 ? QString::number(l.sheetRow) : QString(), true);
    }
    // QChartView::setChart gives up ownership of the previous chart without deleting it, so the
    // old chart is deleted here after the swap.
    QChart* old = m_chart->chart();
    m_chart->setChart(reconciliationChart(rec));
    delete old;
    QStringList counts;
    // Statuses 0 to 4 are cast to ReconciliationStatus and paired with office.counts at the same
    // index, so the status order and the counts array must match.
    for (int s = 0; s < 5; ++s)
        counts << QStringLiteral("%1: %2").arg(reconciliationStatusText(ReconciliationStatus(s)))
                      .arg(rec.office.counts[s]);
    lbtotais->setText(QStringLiteral("Esperado: %1    Recebido: %2    Diferença: %3\n%4")
                          .arg(moneyForDisplay(rec.office.expected), moneyForDisplay(rec.office.received),
                               moneyForDisplay(rec.office.difference), counts.join(QStringLiteral("    "))));
    lbfaltando->setText(rec.missingStatements.isEmpty()
                            ? QStringLiteral("Extratos não recebidos: nenhum")
                            : QStringLiteral("Extratos não recebidos: ") +
                                  rec.missingStatements.join(QStringLiteral(", ")));
}

// select is a run id, not a row. With the default 0, a row is selected only if a run has id 0;
// otherwise the lines grid is emptied.
void TFrmConciliacaoComissoes::showImports(int select)
{
    // Parses the month again instead of using a stored request, so the run list follows whatever
    // the month field holds now. An unreadable month passes std::nullopt to importRuns.
    const QDate month = QDate::fromString(QStringLiteral("01/") + memes->text(), QStringLiteral("dd/MM/yyyy"));
    auto runs = importRuns(m_db, month.isValid() ? std::optional<QDate>(month) : std::nullopt);
    if (!runs) {
        showError(runs.error());
        return;
    }
    // m_runs is indexed by DBGrid2 row. DBGrid2Click, btdesfazerClick and btvincularlinhaClick all
    // rely on that.
    m_runs = *runs;
    DBGrid2->setRowCount(int(m_runs.size()));
    int selected = -1;
    for (int i = 0; i < m_runs.size(); ++i) {
        const ImportRun& r = m_runs[i];
        setCell(DBGrid2, i, 0, QString::number(r.id), true);
        setCell(DBGrid2, i, 1, r.when.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        setCell(DBGrid2, i, 2, r.user);
        setCell(DBGrid2, i, 3, r.file);
        setCell(DBGrid2, i, 4, r.source);
        setCell(DBGrid2, i, 5, dateText(r.paymentDate));
        setCell(DBGrid2, i, 6, QString::number(r.lines), true);
        setCell(DBGrid2, i, 7, QString::number(r.credits), true);
        setCell(DBGrid2, i, 8, moneyForDisplay(r.totalPaid), true);
        setCell(DBGrid2, i, 9, importStateText(r.state));
        if (r.id == select)
            selected = i;
    }
    // selectRow fires itemSelectionChanged, and DBGrid2Click then loads the chosen run's lines
    // into DBGrid3.
    if (selected >= 0)
        DBGrid2->selectRow(selected);
    else
        DBGrid3->setRowCount(0);
}

void TFrmConciliacaoComissoes::DBGrid2Click()
{
    const int row = DBGrid2->currentRow();
    // The range check keeps a row that has no matching entry in m_runs from being used.
    if (row < 0 || row >= m_runs.size())
        return;
    auto lines = importLines(m_db, m_runs[row].id);
    if (!lines) {
        showError(lines.error());
        return;
    }
    DBGrid3->setRowCount(int(lines->size()));
    for (int i = 0; i < lines->size(); ++i) {
        const Row& r = (*lines)[i];
        // Column 0 (sheet line), column 1 (policy key) and column 5 (result) are read back by
        // btvincularlinhaClick and rematchLine.
        setCell(DBGrid3, i, 0, r["linha"].toString(), true);
        setCell(DBGrid3, i, 1, r["apolice"].toString());
        setCell(DBGrid3, i, 2, r["parcela"].toString(), true);
        setCell(DBGrid3, i, 3, moneyForDisplay(r["valor_base"].toDouble()), true);
        setCell(DBGrid3, i, 4, moneyForDisplay(r["valor_doc"].toDouble()), true);
        setCell(DBGrid3, i, 5, r["resultado"].toString());
        setCell(DBGrid3, i, 6, r["nome"].toString());
    }
}

// Returns a pointer into m_rec. It stays valid only until m_rec is assigned again, which
// btconciliarClick does.
const ReconciliationLine* TFrmConciliacaoComissoes::currentLine() const
{
    const int row = DBGrid1->currentRow();
    if (!m_rec || row < 0 || row >= m_rec->lines.size())
        return nullptr;
    return &m_rec->lines[row];
}

void TFrmConciliacaoComissoes::btpropostaClick()
{
    const ReconciliationLine* l = currentLine();
    if (!l) {
        inform(QStringLiteral("Selecione uma linha da conciliação."), kCaption);
        return;
    }
    // A proposal code of 0 or less means the line has no proposal located. If no opener is set,
    // the button does nothing further.
    if (l->proposal <= 0) {
        inform(QStringLiteral("Esta linha não tem proposta localizada."), kCaption);
        return;
    }
    if (m_openProposal)
        m_openProposal(l->proposal);
}

void TFrmConciliacaoComissoes::btimportacaoClick()
{
    const ReconciliationLine* l = currentLine();
    if (!l || l->importRun <= 0) {
        inform(QStringLiteral("Esta linha não veio de uma importação de extrato."), kCaption);
        return;
    }
    // Run and key are copied first, because the calls below rebuild the grids.
    const int run = l->importRun;
    const QString doc = l->doc;
    PageControl1->setCurrentIndex(1);
    // Selecting the run loads its lines through DBGrid2Click. The loop then picks the first line
    // whose policy key equals the reconciliation document, ignoring case.
    showImports(run);
    for (int i = 0; i < DBGrid3->rowCount(); ++i) {
        if (DBGrid3->item(i, 1) && DBGrid3->item(i, 1)->text().compare(doc, Qt::CaseInsensitive) == 0) {
            DBGrid3->selectRow(i);
            break;
        }
    }
}

void TFrmConciliacaoComissoes::btdesfazerClick()
{
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= m_runs.size()) {
        inform(QStringLiteral("Selecione uma importação."), kCaption);
        return;
    }
    // A copy, because showImports below replaces m_runs.
    const ImportRun run = m_runs[row];
    if (!ask(QStringLiteral("Deseja desfazer a importação Nº %1 (%2)?").arg(run.id).arg(run.file),
             QStringLiteral("Desfazer Importação")))
        return;
    setCursor(Qt::BusyCursor);
    auto out = undoImport(m_db, run.id, m_user);
    unsetCursor();
    if (!out) {
        // An error with no detail is a refusal the user can act on, shown as a warning. One with
        // detail goes to the full error display.
        if (out.error().detail.isEmpty())
            inform(out.error().message, QStringLiteral("Desfazer Importação"), MsgIcon::Warning);
        else
            showError(out.error());
        return;
    }
    inform(QStringLiteral("Importação Nº %1 desfeita.").arg(run.id), QStringLiteral("Desfazer Importação"));
    // Reloads the runs and keeps the same run selected. Then, if a reconciliation is on screen, it
    // is run again so undone payments disappear from it.
    showImports(run.id);
    if (m_rec)
        btconciliarClick();
}

void TFrmConciliacaoComissoes::btvincularClick()
{
    const ReconciliationLine* l = currentLine();
    // Only lines that came from an import and have a sheet row can be relinked.
    if (!l || l->importRun <= 0 || l->sheetRow <= 0) {
        inform(QStringLiteral("Selecione uma linha do extrato sem proposta localizada."), kRematchCaption);
        return;
    }
    rematchLine(l->importRun, l->sheetRow, l->doc);
}

void TFrmConciliacaoComissoes::btvincularlinhaClick()
{
    const int run = DBGrid2->currentRow();
    const int line = DBGrid3->currentRow();
    // Only a DBGrid3 line whose result column reads kNotFound can be relinked.
    if (run < 0 || run >= m_runs.size() || line < 0 || !DBGrid3->item(line, 5) ||
        DBGrid3->item(line, 5)->text() != kNotFound) {
        inform(QStringLiteral("Selecione uma linha do extrato sem proposta localizada."), kRematchCaption);
        return;
    }
    rematchLine(m_runs[run].id, DBGrid3->item(line, 0)->text().toInt(), DBGrid3->item(line, 1)->text());
}

// The chooser returning nothing means the user cancelled, and nothing is written.
void TFrmConciliacaoComissoes::rematchLine(int run, int line, const QString& key)
{
    const std::optional<int> proposal = m_chooseProposal(key);
    if (!proposal)
        return;
    RematchRequest req;
    req.run = run;
    req.line = line;
    req.proposal = *proposal;
    req.user = m_user;
    req.today = screenToday();
    setCursor(Qt::BusyCursor);
    auto out = rematchImportLine(m_db, req);
    unsetCursor();
    if (!out) {
        if (out.error().detail.isEmpty())
            inform(out.error().message, kRematchCaption, MsgIcon::Warning);
        else
            showError(out.error());
        return;
    }
    inform(QStringLiteral("Linha %1 da importação Nº %2 baixada: %3.").arg(line).arg(run).arg(out->marker),
           kRematchCaption);
    // The reconciliation runs before the reload, because btconciliarClick calls showImports with
    // no selection and empties DBGrid3. Selecting the run afterwards reloads its lines, and the
    // loop then highlights the line that was just relinked.
    if (m_rec)
        btconciliarClick();
    showImports(run);
    const int at = [&] {
        for (int i = 0; i < DBGrid3->rowCount(); ++i) {
            if (DBGrid3->item(i, 0) && DBGrid3->item(i, 0)->text().toInt() == line)
                return i;
        }
        return -1;
    }();
    if (at >= 0)
        DBGrid3->selectRow(at);
}

// The report and the workbook both need a reconciliation on screen.
void TFrmConciliacaoComissoes::btrelatorioClick()
{
    if (!m_rec) {
        inform(QStringLiteral("Concilie um mês primeiro."), kCaption);
        return;
    }
    m_viewer(report::Report(reconciliationReport(m_title, *m_rec), reconciliationRows(*m_rec)));
}

void TFrmConciliacaoComissoes::btexcelClick()
{
    if (!m_rec) {
        inform(QStringLiteral("Concilie um mês primeiro."), kCaption);
        return;
    }
    // mkpath also creates missing parent folders, and returns true when the folder already exists.
    if (!QDir().mkpath(m_exportFolder)) {
        showError(Error{QStringLiteral("Não foi possível criar a pasta %1.").arg(m_exportFolder), {}});
        return;
    }
    // The file name carries the current date and time down to the second, so exports never
    // overwrite each other unless they fall in the same second.
    const QString path = QDir(m_exportFolder)
                             .filePath(QStringLiteral("Conciliacao de Comissoes ") +
                                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                                       QStringLiteral(".xlsx"));
    if (auto st = exportReconciliation(path, m_title, *m_rec); !st) {
        showError(st.error());
        return;
    }
    // The workbook opens only after it was written successfully; an opening failure is reported,
    // but the file stays.
    if (auto st = m_opener(path); !st)
        showError(st.error());
}
