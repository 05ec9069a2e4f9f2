/*
 * Tests the automatic statement write-off screen end to end. `writeStatement` builds spreadsheets
 * that follow a StatementLayout, `fixture` seeds HUMANA proposals P1..Pn, and the screen imports
 * the file with user "MARIA" from a temporary folder. Tests replace the file chooser, report
 * viewer, export folder and export opener, and watch `statusChanged`, so they can check progress,
 * locking, messages and written rows. `init` fixes today's date before each test. Pictures and
 * page images are made only when ARVO_SHOT_DIR is set, and the PDF checks run the external
 * `pdftotext` tool.
 */
#include "commissions/StatementLayout.h"
#include "commissions/StatementListing.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/WorkbookWriter.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// One statement line. By default it is installment 1 with a base of 1000 for JOSE DA SILVA, and
// each test sets `key` to the proposal to match.
struct Line
{
    QString key;
    int parc = 1;
    double base = 1000;
    QString name = QStringLiteral("JOSE DA SILVA");
};

void writeStatement(const QString& path, const StatementLayout& l, const QList<Line>& lines)
{
    // Creates the parent folder first, so paths such as HUMANA/maio.xlsx work inside an empty
    // temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    WorkbookWriter w(path);
    w.write(1, 1, QStringLiteral("Extrato"));
    // Rows start at the layout's first data row. The cell at row 1, column 1 is only a title.
    int row = l.firstRow;
    for (const Line& line : lines) {
        // The multi-insurer sheet's key is the text before the first blank.
        w.write(row, l.keyColumn, l.id == LayoutId::MultiInsurer ? line.key + QStringLiteral(" X")
                                                                  : line.key);
        w.write(row, l.installmentColumn, line.parc);
        w.write(row, l.baseColumns.first(), line.base);
        // The paid value is always 80% of the base, so a base of 1000 writes 800.
        w.write(row, l.paidColumn, line.base * 0.8);
        w.write(row, l.dateColumn, QStringLiteral("10/05/2024"));
        // Layouts with no name column have `nameColumn` of 0 or less, and then the name is
        // skipped.
        if (l.nameColumn > 0)
            w.write(row, l.nameColumn, line.name);
        ++row;
    }
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
}

void run(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
}

// Returns the single value of a one-value query as an int.
int count(Db& db, const QString& sql)
{
    return db.scalar(sql).value().toInt();
}

/// HUMANA (code 7) with proposals P1..Pn (commissioned value 1000), QUALICORP, two accounts,
/// the office's bank account 00002.
void fixture(Db& db, int proposals = 2)
{
    run(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (7, 'HUMANA', "
                           "'HUMANA'), (8, 'AMIL', 'AMIL')"));
    // ANTIGA is inactive ('N'), and the screen leaves it out of its administrator list.
    run(db, QStringLiteral("INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'QUALICORP', 'S'), "
                           "(4, 'ANTIGA', 'N')"));
    // Seller 10 and producer 11. Producer 11 has only a trade name, and both have `debencargos` 0.
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, fantasia, "
                           "debencargos) VALUES (10, 'F', 'ANA', 'ANINHA', NULL, 0), "
                           "(11, 'J', 'REPASSE', NULL, 'REPASSE', 0)"));
    run(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO')"));
    run(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')"));
    run(db, QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('00001', 'CAIXA'), "
                           "('00002', 'BANCO DO BRASIL')"));
    // Account 00002 is the office bank account, which the screen offers as its default, BANCO DO
    // BRASIL.
    run(db, QStringLiteral("UPDATE parametros SET ContaBanco = '00002'"));
    // Each proposal Pi is stored as both `proposta` and `contrato`, with insurer 7, producer 11,
    // administrator 3, every rate at 10 and a commissioned value of 1000. The tests expect a
    // credit of 100, which is 10% of 1000, for each matched line.
    for (int i = 1; i <= proposals; ++i)
        run(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                               "seguradora, vendedor, producao, efetivacao, com1, com2, com3, com4, "
                               "com5, com6, produtor, tipo, administradora, vlrcomissionado) VALUES "
                               "(1, 1, :p, :p, 7, 10, '2024/01/02', '2024/01/10', 10, 10, 10, 10, "
                               "10, 10, 11, '02', 3, 1000)"),
            {{QStringLiteral("p"), QStringLiteral("P%1").arg(i)}});
}

QString runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    // Waits up to 60 seconds and returns only standard output. If the program cannot start, the
    // result is an empty string.
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Where pictures of the screen and report go when someone wants to look at them.
QString shotPath(const QString& name)
{
    // An unset variable gives an empty path, and the callers take that to mean no picture.
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

template <typename T>
T* child(QObject& screen, const char* name)
{
    // qFatal stops the run with the missing widget's name, so a renamed widget cannot lead to a
    // null dereference.
    auto* w = screen.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

} // namespace

class TestFrmBaixarParcAut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes today at 15/05/2024, so the payment date starts as 15/05/2024 in every test.
    void init() { DateField::setToday(QDate(2024, 5, 15)); }
    void fieldsListsAndLeavingThem();
    void procurarTakesAStatementFromAnyFolder();
    void importShowsProgressAndStaysResponsive();
    void dryRunWritesNothing();
    void importRefusedOrFailed_data();
    void importRefusedOrFailed();
    void multiInsurerSheetEndsWithoutMessage();
    void reportOfLinesNotFound();
    void analysisExportsDivergences();
};

void TestFrmBaixarParcAut::fieldsListsAndLeavingThem()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    QTemporaryDir dir;
    // Creates empty files only to fill the folder lists. Two sit in insurer and administrator
    // subfolders, one xlsx sits at the root and one file is not xlsx.
    for (const char* name : {"HUMANA/maio.xlsx", "QUALICORP/q1.xlsx", "multi.xlsx", "outro.pdf"}) {
        QDir().mkpath(QFileInfo(dir.filePath(QLatin1String(name))).path());
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(t.db(), QStringLiteral("MARIA"), dir.path());
    QCOMPARE(screen.windowTitle(), QStringLiteral("Baixar Extrato de Comissões"));
    auto* insurer = child<QComboBox>(screen, "cbseguradora");
    auto* adm = child<QComboBox>(screen, "cbadministradora");
    auto* files = child<QComboBox>(screen, "cb1");
    auto* account = child<QComboBox>(screen, "cbconta");
    auto* baixar = child<QPushButton>(screen, "btbaixar");
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // Insurer and administrator lists start with a blank entry. The inactive administrator is
    // absent.
    QCOMPARE(items(insurer), (QStringList{"", "AMIL", "HUMANA"}));
    QCOMPARE(items(adm), (QStringList{"", "QUALICORP"}));
    QCOMPARE(account->currentText(), QStringLiteral("BANCO DO BRASIL"));
    QCOMPARE(child<QLineEdit>(screen, "mepagto")->text(), QStringLiteral("15/05/2024"));
    QVERIFY(child<QCheckBox>(screen, "chNovoLayout")->isChecked());
    QVERIFY(child<QRadioButton>(screen, "rbProposta")->isChecked());
    QVERIFY(!child<QCheckBox>(screen, "chSimular")->isChecked());
    // With no insurer or administrator chosen, the root folder is listed, and only its .xlsx file
    // shows.
    QCOMPARE(items(files), QStringList{"multi.xlsx"});
    QCOMPARE(files->currentText(), QString()); // chosen by the user, never by default

    insurer->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    // Choosing an insurer lists that insurer's folder instead. The exit handler is called directly
    // because setting the text does not run it.
    QCOMPARE(items(files), QStringList{"maio.xlsx"});
    insurer->setCurrentText(QStringLiteral("AMIL"));
    screen.cbseguradoraExit();
    QCOMPARE(items(files), QStringList()); // its folder is missing here
    // An unknown insurer shows a message. Clearing the insurer brings back the root listing.
    insurer->setCurrentText(QStringLiteral("HUMANAS"));
    screen.cbseguradoraExit();
    insurer->setCurrentText(QString());
    screen.cbseguradoraExit();
    QCOMPARE(items(files), QStringList{"multi.xlsx"});
    // The inactive administrator is refused like an unknown one. QUALICORP lists its own folder.
    adm->setCurrentText(QStringLiteral("ANTIGA"));
    screen.cbadministradoraExit();
    adm->setCurrentText(QStringLiteral("QUALICORP"));
    screen.cbadministradoraExit();
    QCOMPARE(items(files), QStringList{"q1.xlsx"});
    // "BANCO" matches no account exactly, so the field is cleared and a message is shown.
    account->setCurrentText(QStringLiteral("BANCO"));
    screen.cbcontaExit();
    QCOMPARE(account->currentText(), QString());
    // The three refusals arrive in this order, each with the caption "Atenção".
    QCOMPARE(recorder.texts(), (QStringList{"Seguradora não Cadastrada!",
                                            "Administradora não Cadastrada!",
                                            "Conta não Cadastrada"}));
    for (const auto& shown : recorder.shown())
        QCOMPARE(shown.caption, QStringLiteral("Atenção"));

    // While the analysis is ticked there is nothing to write off.
    QVERIFY(baixar->isEnabled());
    child<QCheckBox>(screen, "chAnalisar")->setChecked(true);
    QVERIFY(!baixar->isEnabled());
    child<QCheckBox>(screen, "chAnalisar")->setChecked(false);
    QVERIFY(baixar->isEnabled());
}

void TestFrmBaixarParcAut::procurarTakesAStatementFromAnyFolder()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // The statement lives outside the screen's folder, with a space in its name, to show the
    // chooser accepts any path.
    const QString file = elsewhere.filePath(QStringLiteral("extrato de maio.xlsx"));
    writeStatement(file, layoutById(LayoutId::HumanaNew), {{QStringLiteral("P1")}});
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    // The screen says which folder it lists, and the file dialog starts there.
    const QString humana = QDir(dir.path()).absoluteFilePath(QStringLiteral("HUMANA"));
    // The label uses native separators, while the chooser receives the folder with forward
    // slashes.
    QCOMPARE(child<QLabel>(screen, "lbpasta")->text(),
             QStringLiteral("Arquivos da pasta: ") + QDir::toNativeSeparators(humana));
    QString askedIn;
    screen.setFileChooser([&](const QString& folder) {
        askedIn = folder;
        return file;
    });
    child<QPushButton>(screen, "btprocurar")->click();
    QCOMPARE(askedIn, humana);
    // After Procurar, the file field holds the full chosen path, not only the file name.
    QCOMPARE(child<QComboBox>(screen, "cb1")->currentText(), file);
    child<QPushButton>(screen, "btbaixar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Importação Finalizada!!!"});
    // The import finishes with one message and credits P1 with 100.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE credito = 100")), 1);
}

void TestFrmBaixarParcAut::importShowsProgressAndStaysResponsive()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Sixty proposals plus one unknown key give 61 lines, enough to watch progress.
    fixture(db, 60);
    QTemporaryDir dir;
    QList<Line> lines;
    for (int i = 1; i <= 60; ++i)
        lines << Line{QStringLiteral("P%1").arg(i)};
    lines << Line{QStringLiteral("NAOEXISTE")};
    writeStatement(dir.filePath(QStringLiteral("HUMANA/maio.xlsx")), layoutById(LayoutId::HumanaNew),
                   lines);

    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    // The window must be shown and exposed for the grab and for widget state during the import.
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("maio.xlsx"));

    auto* gauge = child<QProgressBar>(screen, "Gauge1");
    auto* panel = child<QLabel>(screen, "Panel1");
    bool timerRan = false;
    bool lockedWhileRunning = true;
    QStringList statuses;
    const QString shot = shotPath(QStringLiteral("import-screen-during-import.png"));
    // Each processing status checks that the screen reports it is running and that BitBtn1, Baixar
    // and the insurer box are disabled. A single miss leaves the flag false.
    connect(&screen, &TFrmBaixarParcAut::statusChanged, this, [&](const QString& text) {
        statuses << text;
        if (text.startsWith(QLatin1String("Aguarde...Processando"))) {
            lockedWhileRunning = lockedWhileRunning && screen.running() &&
                                 !child<QPushButton>(screen, "BitBtn1")->isEnabled() &&
                                 !child<QPushButton>(screen, "btbaixar")->isEnabled() &&
                                 !child<QComboBox>(screen, "cbseguradora")->isEnabled();
            if (text.endsWith(QLatin1String("P40")) && !shot.isEmpty())
                screen.grab().save(shot);
        }
    });
    // Events keep flowing while the statement is written off.
    QTimer::singleShot(0, this, [&] { timerRan = !recorder.shown().size() && screen.running(); });
    child<QPushButton>(screen, "btbaixar")->click();

    QCOMPARE(recorder.texts(), QStringList{"Importação Finalizada!!!"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QVERIFY(timerRan);
    QVERIFY(lockedWhileRunning);
    QVERIFY(!screen.running());
    // The first three statuses are reading, imported and processing NAOEXISTE, so the unknown key
    // is processed first even though it is the last line.
    QCOMPARE(statuses.mid(0, 3), (QStringList{"Aguarde...Lendo Apólice: ", "Dados Importados...",
                                              "Aguarde...Processando Apólice: NAOEXISTE"}));
    QVERIFY(statuses.contains(QStringLiteral("Aguarde...Processando Apólice: P1")));
    QCOMPARE(statuses.last(), QStringLiteral("Importação Finalizada!!!"));
    QCOMPARE(panel->text(), QStringLiteral("Importação Finalizada!!!"));
    // The progress bar counts every line, 60 found plus 1 not found, and ends full.
    QCOMPARE(gauge->maximum(), 61);
    QCOMPARE(gauge->value(), 61);
    QVERIFY(child<QPushButton>(screen, "BitBtn1")->isEnabled());

    QVERIFY(screen.lastImport().has_value());
    // The import summary counts 60 commissions written and 1 key not found, matching 60 credits of
    // 100.
    QCOMPARE(screen.lastImport()->outcomes.value(kCommissionWritten), 60);
    QCOMPARE(screen.lastImport()->outcomes.value(kNotFound), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE credito = 100")), 60);
    // The receivables go to the account the screen offered by default.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE conta = '00002'")), 60);
    QVERIFY(child<QLabel>(screen, "lbResumo")->text().contains(QStringLiteral("NÃO LOC.: 1")));
    if (const QString done = shotPath(QStringLiteral("import-screen-finished.png")); !done.isEmpty())
        screen.grab().save(done);
}

void TestFrmBaixarParcAut::dryRunWritesNothing()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    QTemporaryDir dir;
    // P1 exists in the fixture and P9 does not, so the simulation finds one and misses one.
    writeStatement(dir.filePath(QStringLiteral("HUMANA/maio.xlsx")), layoutById(LayoutId::HumanaNew),
                   {{QStringLiteral("P1")}, {QStringLiteral("P9")}});
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("maio.xlsx"));
    child<QCheckBox>(screen, "chSimular")->setChecked(true);
    child<QPushButton>(screen, "btbaixar")->click();
    // A simulation shows exactly one message whose first line says nothing was saved, followed by
    // the per-outcome counts.
    QCOMPARE(recorder.shown().size(), 1);
    QVERIFY2(recorder.lastText().startsWith(QStringLiteral("Simulação concluída: nada foi gravado.\n")),
             qPrintable(recorder.lastText()));
    QVERIFY(recorder.lastText().contains(QStringLiteral("COM.GERADA: 1")));
    QVERIFY(recorder.lastText().contains(QStringLiteral("NÃO LOC.: 1")));
    // None of the four tables an import writes may gain a row.
    for (const char* table : {"conta_produtor", "docreceber", "retorno", "rastro"})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0);
}

// Each row gives the insurer, payment date and file problem, plus the one message expected and its
// caption. An empty problem leaves the file intact.
void TestFrmBaixarParcAut::importRefusedOrFailed_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");

    QTest::newRow("insurer without layout")
        << "AMIL" << "15/05/2024" << "" << "Atenção"
        << "Não há layout de extrato para a seguradora AMIL; nada foi importado.";
    QTest::newRow("impossible date") << "HUMANA" << "32/05/2024" << "" << "Atenção" << "Data Inválida!";
    QTest::newRow("truncated file") << "HUMANA" << "15/05/2024" << "truncated" << "Erro"
                                    << "O arquivo maio.xlsx está danificado e não pôde ser lido.";
    QTest::newRow("file not in the layout")
        << "HUMANA" << "15/05/2024" << "layout" << "Erro"
        << "O arquivo maio.xlsx não está no layout Humana: na planilha \"Plan1\", linha 2, coluna 13 "
           "deveria conter o valor pago, mas contém \"PAGO\". Nada foi importado.";
    QTest::newRow("another seat importing")
        << "HUMANA" << "15/05/2024" << "locked" << "Erro"
        << "Outra estação está importando um extrato de comissões. Aguarde o fim da importação e "
           "tente de novo.";
}

void TestFrmBaixarParcAut::importRefusedOrFailed()
{
    QFETCH(QString, insurer);
    QFETCH(QString, date);
    QFETCH(QString, problem);
    QFETCH(QString, caption);
    QFETCH(QString, message);

    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    // An older import's not-found line is seeded, so the test can check that a refused import
    // keeps it.
    run(db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, apolice, obs) VALUES "
                           "('2024/01/01', 1, 'OLD', 'NÃO LOC.')"));
    QTemporaryDir dir;
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    const QString path = dir.filePath(QStringLiteral("HUMANA/maio.xlsx"));
    writeStatement(path, l, {{QStringLiteral("P1")}, {QStringLiteral("P2")}});
    QFile::copy(path, dir.filePath(QStringLiteral("AMIL/maio.xlsx")));
    // Cutting the saved workbook in half leaves a damaged file.
    if (problem == QLatin1String("truncated")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    } else if (problem == QLatin1String("layout")) {
        // Rewrites the path with text "PAGO" where row 2's paid value should be a number.
        WorkbookWriter w(path);
        w.write(2, l.keyColumn, QStringLiteral("P1"));
        w.write(2, l.paidColumn, QStringLiteral("PAGO"));
        QVERIFY(w.save());
    }
    std::optional<Db> other;
    // A second connection takes the MySQL named lock `arvo_retorno_` plus the database name with
    // no wait. A result of 1 means it holds the lock, and the lock is released when that session
    // ends.
    if (problem == QLatin1String("locked")) {
        auto seat = t.connectAgain(QStringLiteral("other_seat"));
        QVERIFY(seat);
        other = std::move(*seat);
        QCOMPARE(other->scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('arvo_retorno_', DATABASE()), 0)"))->toInt(), 1);
    }

    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(insurer);
    screen.cbseguradoraExit();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("maio.xlsx"));
    child<QLineEdit>(screen, "mepagto")->setText(date);
    child<QPushButton>(screen, "btbaixar")->click();

    // Every case shows exactly one message. Only its first line is compared, so further detail
    // lines may follow.
    QCOMPARE(recorder.shown().size(), 1);
    QCOMPARE(recorder.lastCaption(), caption);
    QCOMPARE(recorder.shown().first().text.section(u'\n', 0, 0), message);
    // After a refusal the screen is idle and Baixar is usable again.
    QVERIFY(!screen.running());
    QVERIFY(child<QPushButton>(screen, "btbaixar")->isEnabled());
    // The last import's lines stay for its report; nothing is written.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE apolice = 'OLD'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

void TestFrmBaixarParcAut::multiInsurerSheetEndsWithoutMessage()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    QTemporaryDir dir;
    // The multi-insurer statement sits at the root. P2 is written as installment 2.
    writeStatement(dir.filePath(QStringLiteral("adms.xlsx")), multiInsurerLayout(),
                   {{QStringLiteral("P1")}, {QStringLiteral("P2"), 2}});
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    // Without a file there is nothing to import.
    child<QPushButton>(screen, "btbaixar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Selecione o Nome do Arquivo!"});
    recorder.clear();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("adms.xlsx"));
    child<QPushButton>(screen, "btbaixar")->click();
    // This import ends silently. The panel alone reports the end, and one `rastro` row records the
    // run.
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(child<QLabel>(screen, "Panel1")->text(), QStringLiteral("Importação Finalizada!!!"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = 'Baixar Adms'")), 1);
}

void TestFrmBaixarParcAut::reportOfLinesNotFound()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    QTemporaryDir dir;
    QList<Line> lines{{QStringLiteral("P1")}};
    // Enough lines that found nothing to fill more than one page.
    for (int i = 0; i < 45; ++i)
        lines << Line{QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0')), 1 + i % 3, 100.0 + i,
                      QStringLiteral("SEGURADO %1").arg(44 - i, 2, 10, QLatin1Char('0'))};
    writeStatement(dir.filePath(QStringLiteral("HUMANA/maio.xlsx")), layoutById(LayoutId::HumanaNew),
                   lines);
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    std::optional<report::Report> shown;
    // Copies the report, so it can be inspected after the viewer returns.
    screen.setReportViewer([&](const report::Report& r) { shown.emplace(r); });

    // Nothing imported yet: nothing to list.
    child<QPushButton>(screen, "BitBtn2")->click();
    QCOMPARE(recorder.texts(), QStringList{"Nenhum registro encontrado!"});
    QVERIFY(!shown);
    recorder.clear();

    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("maio.xlsx"));
    child<QPushButton>(screen, "btbaixar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Importação Finalizada!!!"});
    child<QRadioButton>(screen, "rbNome")->setChecked(true);
    child<QPushButton>(screen, "BitBtn2")->click();
    QVERIFY(shown);
    QCOMPARE(shown->definition().title, QStringLiteral("Relatório de Comissões - Seguradora: HUMANA"));
    QCOMPARE(shown->definition().orientation, QPageLayout::Landscape);
    QVERIFY(shown->pageCount() >= 2);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("nao_loc.pdf"));
    QVERIFY(shown->writePdf(pdf));
    const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The title appears once per page, so the page count is confirmed from the extracted text.
    QCOMPARE(text.count(QStringLiteral("Relatório de Comissões - Seguradora: HUMANA")), shown->pageCount());
    for (const char* heading : {"Data Pagto", "Valor Doc.", "Parcela", "Proposta / Apólice",
                                "Valor Base", "Data Baixa", "Nome", "Valor Comis.", "Página"})
        QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    // Ordered by name: the last statement line comes first; the matched one is not listed.
    QVERIFY(text.indexOf(QStringLiteral("SEGURADO 00")) < text.indexOf(QStringLiteral("SEGURADO 44")));
    // The matched P1 line is not listed, and the footer counts the 45 unmatched lines.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\bP1\\b"))));
    QVERIFY(text.contains(QStringLiteral("Linhas: 45")));
    QVERIFY(text.contains(QStringLiteral("144,00"))); // X044's base

    // Renders only the first page, at 80 dpi, to a single PNG.
    if (const QString png = shotPath(QStringLiteral("import-screen-nao-loc-report")); !png.isEmpty())
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                QStringLiteral("80"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                pdf, png});
}

void TestFrmBaixarParcAut::analysisExportsDivergences()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db);
    QTemporaryDir dir;
    // P1's base equals its commissioned value of 1000, P2's base of 950 differs from it, and Z1
    // matches no proposal, so only P2 and Z1 diverge.
    writeStatement(dir.filePath(QStringLiteral("HUMANA/maio.xlsx")), layoutById(LayoutId::HumanaNew),
                   {{QStringLiteral("P1"), 1, 1000}, {QStringLiteral("P2"), 1, 950},
                    {QStringLiteral("Z1"), 1, 10}});
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    const QString exports = dir.filePath(QStringLiteral("saida"));
    // Exports go to a known folder, and the opener is replaced so no program is launched. The
    // opener's returned Status counts as a successful open.
    screen.setExportFolder(exports);
    QString opened;
    screen.setExportOpener([&](const QString& path) {
        opened = path;
        return Status();
    });
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA"));
    screen.cbseguradoraExit();
    child<QComboBox>(screen, "cb1")->setCurrentText(QStringLiteral("maio.xlsx"));
    child<QCheckBox>(screen, "chAnalisar")->setChecked(true);
    child<QCheckBox>(screen, "chExcel")->setChecked(true);
    // Baixar is off while analysing, even when clicked through code.
    screen.btbaixarClick();
    child<QPushButton>(screen, "BitBtn2")->click();
    QCOMPARE(recorder.texts(), QStringList());
    QVERIFY(opened.startsWith(exports + QStringLiteral("/Valores Divergentes ")));
    // Analysis stops after reading: the panel stays at "Dados Importados..." and no credit or
    // receivable is written.
    QCOMPARE(child<QLabel>(screen, "Panel1")->text(), QStringLiteral("Dados Importados..."));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    // Row 1 is the header. P2 shows base 950 beside commissioned 1000, and Z1 shows commissioned
    // 0. Row 4 is empty, so exactly two divergences are exported.
    auto sheet = readSheet(opened);
    QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
    QCOMPARE(sheet->text(1, 6), QStringLiteral("Proposta / Apólice"));
    QCOMPARE(sheet->text(2, 6), QStringLiteral("P2"));
    QCOMPARE(sheet->number(2, 2), 950.0);
    QCOMPARE(sheet->number(2, 3), 1000.0);
    QCOMPARE(sheet->text(3, 6), QStringLiteral("Z1"));
    QCOMPARE(sheet->number(3, 3), 0.0);
    QVERIFY(sheet->isEmpty(4, 6));

    // The same analysis as a report: the commissioned value beside the base.
    std::optional<report::Report> shown;
    screen.setReportViewer([&](const report::Report& r) { shown.emplace(r); });
    child<QCheckBox>(screen, "chExcel")->setChecked(false);
    child<QPushButton>(screen, "BitBtn2")->click();
    QVERIFY(shown);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("divergentes.pdf"));
    QVERIFY(shown->writePdf(pdf));
    const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("Relatório de Valores Divergentes: Valor Base X Valor "
                                         "Comissionado - Seguradora: HUMANA")));
    // In the PDF, P2's row shows the base, the statement date, the name and then the commissioned
    // value, in that order.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("P2\\s+950,00\\s+10/05/2024\\s+JOSE DA SILVA\\s+1.000,00"))));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\bP1\\b"))));
    if (const QString png = shotPath(QStringLiteral("import-screen-divergences-report")); !png.isEmpty())
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                QStringLiteral("80"), QStringLiteral("-singlefile"),
                                                pdf, png});
}

QTEST_MAIN(TestFrmBaixarParcAut)
#include "tst_frm_baixar_parc_aut.moc"
