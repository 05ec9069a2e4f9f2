/*
 * Client registry dialog with two tabs: Consulta, where runSearch fills m_rows and the grid, and
 * Cadastro, where showRow copies one row into the fields. setState switches between browsing
 * (navigation and record buttons on, fields off) and editing (fields and Gravar on), and tells the
 * DiscardGuard so leaving an edit can be confirmed. Saving checks the required fields, reads and
 * converts the rest, inserts or updates depending on m_mode, and then showKey finds the stored row
 * again by its codigo. The current key is always read back from EdCodigo, so whatever clears that
 * field also clears the selection. pick runs the dialog modally and returns the codigo chosen with
 * Enter on the grid.
 */
#include "registries/screens/UnitFrmClientes.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "registries/Clientes.h"
#include "registries/NameFilter.h"
#include "registries/screens/ClienteReport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");

// Characters the name field refuses, so names are stored without digits, punctuation or
// accents.
QString upper(const QString& text)
{
    return text.toUpper();
}

// A maxLength of 0 or less leaves QLineEdit's own default limit in place.
QLineEdit* edit(const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Typed text is uppercased as it is entered, through rewriteTyping.
QLineEdit* upperEdit(const QString& name, int maxLength)
{
    QLineEdit* e = edit(name, maxLength);
    rewriteTyping(e, upper);
    return e;
}

QLineEdit* lowerEdit(const QString& name, int maxLength)
{
    QLineEdit* e = edit(name, maxLength);
    rewriteTyping(e, [](const QString& t) { return t.toLower(); });
    return e;
}

// No length is set, because the input mask alone fixes how many characters fit.
QLineEdit* maskedEdit(const QString& name, const char* mask)
{
    QLineEdit* e = edit(name);
    e->setInputMask(QString::fromLatin1(mask));
    return e;
}

// Only a CNPJ/CPF search is reduced to digits, so a document typed with its dots and dashes still
// matches; every other option searches the text as typed.
QString optionText(SearchOption option, const QString& text)
{
    return option == SearchOption::CnpjCpf ? digitsOnly(text) : text;
}

} // namespace

// The tabs are built first because every step after them (field conventions, the first search,
// showRow, setState) works on the widgets the builders create.
TFrmClientes::TFrmClientes(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Cadastro de Clientes/Seguradoras"));
    resize(900, 560);
    // Parented to the dialog; DiscardGuard::of(this) finds it again from setState, btcancelarClick
    // and mecgcExit.
    new DiscardGuard(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildSearchTab();
    buildDataTab();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(keyHintLine({QStringLiteral("F12 gravar"), QStringLiteral("ESC sair")}));

    FieldConventions::install(this, FieldOptions{true, true, btgravar});
    // Opens with the Geral search and empty text, so the grid starts full; showRow(-1) clears the
    // form when nothing was found.
    runSearch(SearchOption::Geral, {});
    showRow(m_rows.isEmpty() ? -1 : 0);
    setState(State::Browse);
    PageControl1->setCurrentWidget(tsconsulta);
    edpesquisa->setFocus();
}

void TFrmClientes::buildSearchTab()
{
    tsconsulta = new QWidget;
    tsconsulta->setObjectName(QStringLiteral("tsconsulta"));
    edpesquisa = upperEdit(QStringLiteral("edpesquisa"), 70);
    // Leaving the search field runs the search; edpesquisaExit ignores an empty field.
    onFieldExit(edpesquisa, [this]() { edpesquisaExit(); });

    auto* options = new QGroupBox(QStringLiteral("Opção"));
    auto* o = new QHBoxLayout(options);
    auto radio = [&](const char* name, const QString& text) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(QString::fromLatin1(name));
        o->addWidget(rb);
        return rb;
    };
    rbcodigo = radio("rbcodigo", QStringLiteral("Código"));
    rbnome = radio("rbnome", QStringLiteral("Nome"));
    rbfantasia = radio("rbfantasia", QStringLiteral("Fantasia"));
    rbcpf = radio("rbcpf", QStringLiteral("CNPJ/CPF"));
    rbgeral = radio("rbgeral", QStringLiteral("Geral"));
    // Nome starts checked, and Nome is also what edpesquisaExit falls back to when no other option
    // is checked.
    rbnome->setChecked(true);
    // The four text options share rbOptionClick, which empties the result; Geral lists everything
    // at once instead.
    for (QRadioButton* rb : {rbcodigo, rbnome, rbfantasia, rbcpf})
        connect(rb, &QRadioButton::clicked, this, &TFrmClientes::rbOptionClick);
    connect(rbgeral, &QRadioButton::clicked, this, &TFrmClientes::rbgeralClick);

    btsair = new QPushButton(QStringLiteral("Sair"));
    btsair->setObjectName(QStringLiteral("btsair"));
    // With autoDefault off, pressing Enter elsewhere in the dialog does not press Sair.
    btsair->setAutoDefault(false);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Read-only, whole-row, single selection: the row of currentIndex() is then a direct index
    // into m_rows, which DBGrid1DblClick and eventFilter rely on.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new QStandardItemModel(this);
    DBGrid1->setModel(m_model);
    // The filter catches Return and Enter on the grid before the view handles them (see
    // eventFilter).
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmClientes::DBGrid1DblClick);

    auto* top = new QHBoxLayout;
    auto* searchBox = new QVBoxLayout;
    searchBox->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    searchBox->addWidget(edpesquisa);
    top->addLayout(searchBox, 1);
    top->addWidget(options);
    top->addWidget(btsair, 0, Qt::AlignBottom);
    auto* v = new QVBoxLayout(tsconsulta);
    v->addLayout(top);
    v->addWidget(DBGrid1, 1);
    PageControl1->addTab(tsconsulta, QStringLiteral("Consulta"));
}

void TFrmClientes::buildDataTab()
{
    tscadastro = new QWidget;
    tscadastro->setObjectName(QStringLiteral("tscadastro"));
    pndados = new QWidget;
    pndados->setObjectName(QStringLiteral("pndados"));

    mecgc = edit(QStringLiteral("mecgc"));
    // Digits only while no mask is set; the mask is set on leaving the field.
    rewriteTyping(mecgc, [this](const QString& t) {
        return mecgc->inputMask().isEmpty() ? digitsOnly(t) : t;
    });
    onFieldEnter(mecgc, [this]() {
        // Editing starts from the bare digits, so a CPF can become a CNPJ.
        if (m_state != State::Browse && !mecgc->inputMask().isEmpty()) {
            const QString digits = documentText();
            unmaskDocument();
            mecgc->setText(digits);
        }
    });
    onFieldExit(mecgc, [this]() { mecgcExit(); });
    // 14 is the CNPJ length, the longest document setDocument masks; unmaskDocument sets the same
    // limit again.
    mecgc->setMaxLength(14);
    edie = upperEdit(QStringLiteral("edie"), 15);
    edtaxaPME = edit(QStringLiteral("edtaxaPME"));
    makeMoneyField(edtaxaPME);
    edtaxaInd = edit(QStringLiteral("edtaxaInd"));
    makeMoneyField(edtaxaInd);
    // The key is only displayed here, never typed, yet currentKey parses this field, so its text
    // decides which record Alterar, Excluir and Relatório act on.
    EdCodigo = edit(QStringLiteral("EdCodigo"));
    EdCodigo->setReadOnly(true);
    EdCodigo->setFocusPolicy(Qt::NoFocus);
    // makeNumeric is applied to the key display as well.
    makeNumeric(EdCodigo);
    ednome = edit(QStringLiteral("ednome"), 70);
    // Accented letters typed in the name turn plain; digits and punctuation are dropped.
    rewriteTyping(ednome, nameFieldText);
    EdContato = upperEdit(QStringLiteral("EdContato"), 30);
    EdFantasia = upperEdit(QStringLiteral("EdFantasia"), 50);
    EdEndereco = upperEdit(QStringLiteral("EdEndereco"), 70);
    EdBairro = upperEdit(QStringLiteral("EdBairro"), 30);
    EdCidade = upperEdit(QStringLiteral("EdCidade"), 30);
    onFieldEnter(EdCidade, [this]() { EdCidadeEnter(); });
    onFieldExit(EdCidade, [this]() { EdCidadeExit(); });
    cbestado = new QComboBox;
    cbestado->setObjectName(QStringLiteral("cbestado"));
    // Editable with NoInsert: a typed state stays the current text without being added to the
    // three listed items; it starts blank, and two uppercase letters are the limit.
    cbestado->setEditable(true);
    cbestado->setInsertPolicy(QComboBox::NoInsert);
    cbestado->addItems({QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")});
    cbestado->lineEdit()->setMaxLength(2);
    rewriteTyping(cbestado->lineEdit(), upper);
    cbestado->setCurrentText(QString());
    mecep = maskedEdit(QStringLiteral("mecep"), masks::kCep);
    mefone1 = maskedEdit(QStringLiteral("mefone1"), masks::kPhone);
    mefone2 = maskedEdit(QStringLiteral("mefone2"), masks::kPhone);
    mefone3 = maskedEdit(QStringLiteral("mefone3"), masks::kPhone);
    cbsexo = new QComboBox;
    cbsexo->setObjectName(QStringLiteral("cbsexo"));
    // Index 0 is blank, so "no sex given" is a real choice; readInput stores the first letter, for
    // example "FEMININO" gives "F" and the blank gives "".
    cbsexo->addItems({QString(), QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    medtnasc = edit(QStringLiteral("medtnasc"));
    m_dtnasc = new DateField(medtnasc, false);
    Edemail = lowerEdit(QStringLiteral("Edemail"), 60);
    edhome = lowerEdit(QStringLiteral("edhome"), 40);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // With this set, Tab leaves the memo for the next field instead of inserting a tab character.
    Memo1->setTabChangesFocus(true);
    Memo1->setMaximumHeight(70);

    auto* g = new QGridLayout(pndados);
    // A caption in `col` with its field beside it, `span` columns wide.
    auto place = [g](const QString& caption, QWidget* field, int row, int col, int span = 1) {
        g->addWidget(new QLabel(caption), row, col);
        g->addWidget(field, row, col + 1, 1, span);
    };
    place(QStringLiteral("CNPJ/CPF"), mecgc, 0, 0);
    place(QStringLiteral("I.E./RG"), edie, 0, 2);
    place(QStringLiteral("Taxa PME"), edtaxaPME, 0, 4);
    place(QStringLiteral("Taxa Ind."), edtaxaInd, 0, 6);
    place(QStringLiteral("Código"), EdCodigo, 1, 0);
    place(QStringLiteral("Cliente"), ednome, 1, 2, 5);
    place(QStringLiteral("Contato"), EdContato, 2, 0, 3);
    place(QStringLiteral("Fantasia"), EdFantasia, 2, 4, 3);
    place(QStringLiteral("Endereço"), EdEndereco, 3, 0, 7);
    place(QStringLiteral("Bairro"), EdBairro, 4, 0, 3);
    place(QStringLiteral("Cidade"), EdCidade, 4, 4, 3);
    place(QStringLiteral("Estado"), cbestado, 5, 0);
    place(QStringLiteral("CEP"), mecep, 5, 2);
    place(QStringLiteral("Telefones"), mefone1, 6, 0);
    g->addWidget(mefone2, 6, 2, 1, 2);
    g->addWidget(mefone3, 6, 4, 1, 2);
    place(QStringLiteral("Sexo"), cbsexo, 7, 0);
    place(QStringLiteral("Data Nasc"), medtnasc, 7, 2);
    place(QStringLiteral("E-mail"), Edemail, 8, 0, 3);
    place(QStringLiteral("Home Page"), edhome, 8, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("Observação")), 9, 0, Qt::AlignTop);
    g->addWidget(Memo1, 9, 1, 1, 7);
    // Only the field columns stretch; the caption columns 0, 2, 4 and 6 keep their natural width.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);

    // Tab order as the fields are listed.
    const QList<QWidget*> order{mecgc,    edie,     edtaxaPME, edtaxaInd, ednome,
                                EdContato, EdFantasia, EdEndereco, EdBairro, EdCidade,
                                cbestado, mecep,    mefone1,   mefone2,   mefone3,
                                cbsexo,   medtnasc, Edemail,   edhome,    Memo1};
    // Starts at 1 so each field is chained to the one listed before it.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Each button has autoDefault off, for the same reason as btsair, and is wired to its slot
    // here.
    auto button = [this](const char* name, const QString& text, void (TFrmClientes::*slot)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btprimeiro = button("btprimeiro", QStringLiteral("|<"), &TFrmClientes::btprimeiroClick);
    btanterior = button("btanterior", QStringLiteral("<"), &TFrmClientes::btanteriorClick);
    btproximo = button("btproximo", QStringLiteral(">"), &TFrmClientes::btproximoClick);
    btultimo = button("btultimo", QStringLiteral(">|"), &TFrmClientes::btultimoClick);
    btprimeiro->setToolTip(QStringLiteral("Primeiro Registro"));
    btanterior->setToolTip(QStringLiteral("Registro Anterior"));
    btproximo->setToolTip(QStringLiteral("Próximo Registro"));
    btultimo->setToolTip(QStringLiteral("Último Registro"));
    btnovo = button("btnovo", QStringLiteral("Novo"), &TFrmClientes::btnovoClick);
    btgravar = button("btgravar", QStringLiteral("Gravar"), &TFrmClientes::btgravarClick);
    btalterar = button("btalterar", QStringLiteral("Alterar"), &TFrmClientes::btalterarClick);
    btexcluir = button("btexcluir", QStringLiteral("Excluir"), &TFrmClientes::btexcluirClick);
    btrelatorio = button("btrelatorio", QStringLiteral("Relatório"),
                         &TFrmClientes::btrelatorioClick);
    // Starts as Sair; setState renames it Cancelar while a record is being edited.
    btcancelar = button("btcancelar", QStringLiteral("Sair"), &TFrmClientes::btcancelarClick);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo})
        bar->addWidget(b);
    bar->addStretch();
    for (QPushButton* b : {btnovo, btgravar, btalterar, btexcluir, btrelatorio, btcancelar})
        bar->addWidget(b);
    auto* v = new QVBoxLayout(tscadastro);
    v->addWidget(pndados);
    v->addStretch();
    v->addLayout(bar);
    PageControl1->addTab(tscadastro, QStringLiteral("Cadastro"));
}

// An empty or non-numeric EdCodigo gives nullopt; this happens after clearFields, including on a
// new record that has not been saved yet.
std::optional<qint64> TFrmClientes::currentKey() const
{
    bool ok = false;
    const qint64 key = EdCodigo->text().toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

// Browsing enables navigation, Novo, Alterar, Excluir and Relatório and disables the data panel
// and Gravar; either editing state does the reverse.
void TFrmClientes::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    pndados->setEnabled(!browsing);
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btalterar,
                           btexcluir, btrelatorio})
        b->setEnabled(browsing);
    btgravar->setEnabled(!browsing);
    btcancelar->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    DiscardGuard::of(this)->setEditing(!browsing);
}

// The option and text are stored even if the search fails, so showKey and btexcluirClick repeat
// exactly this search; on failure the error is shown and the grid is emptied rather than left
// stale.
void TFrmClientes::runSearch(SearchOption option, const QString& text)
{
    m_lastOption = option;
    m_lastText = text;
    auto rows = searchRegistry(m_db, clientesTable(), option, optionText(option, text));
    if (!rows) {
        showError(rows.error());
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    fillGrid();
}

// The model is cleared and its headings set again on each call; rows are appended in m_rows order,
// so grid row i is m_rows[i].
void TFrmClientes::fillGrid()
{
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("Código"), QStringLiteral("codigo")},
        {QStringLiteral("Nome"), QStringLiteral("nome")},
        {QStringLiteral("Fantasia"), QStringLiteral("fantasia")},
        {QStringLiteral("CNPJ/CPF"), QStringLiteral("cnpj_cpf")},
        {QStringLiteral("Endereço"), QStringLiteral("endereco")},
        {QStringLiteral("Cidade"), QStringLiteral("cidade")},
        {QStringLiteral("Telefone"), QStringLiteral("fone1")},
    };
    m_model->clear();
    QStringList headings;
    for (const auto& c : columns)
        headings << c.first;
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items;
        for (const auto& c : columns)
            items << new QStandardItem(r[c.second].toString());
        m_model->appendRow(items);
    }
    DBGrid1->resizeColumnsToContents();
}

// Any other length, such as 9 digits, is left unmasked. The mask goes on before the text so the
// digits are laid into it.
void TFrmClientes::setDocument(const QString& digits)
{
    // The mask follows the kind of document: CPF up to 11 digits, CNPJ at 14.
    if (digits.size() == 11)
        mecgc->setInputMask(QString::fromLatin1(masks::kCpf));
    else if (digits.size() == 14)
        mecgc->setInputMask(QString::fromLatin1(masks::kCnpj));
    else
        unmaskDocument();
    mecgc->setText(digits);
}

QString TFrmClientes::documentText() const
{
    return digitsOnly(mecgc->text());
}

// The 14-character limit is set again after the mask is removed, so an unmasked field still takes
// a full CNPJ.
void TFrmClientes::unmaskDocument()
{
    mecgc->setInputMask(QString());
    mecgc->setMaxLength(14);
}

// The mask comes off first so the emptied document field will accept either kind of document;
// clearing EdCodigo also makes currentKey empty.
void TFrmClientes::clearFields()
{
    unmaskDocument();
    for (QLineEdit* e : {mecgc, edie, edtaxaPME, edtaxaInd, EdCodigo, ednome, EdContato,
                         EdFantasia, EdEndereco, EdBairro, EdCidade, mecep, mefone1, mefone2,
                         mefone3, medtnasc, Edemail, edhome})
        e->clear();
    cbestado->setCurrentText(QString());
    cbsexo->setCurrentIndex(0);
    Memo1->clear();
}

// Any index outside m_rows, including -1 or any index into an empty list, resets m_current and
// m_shown and clears the form; a valid index also selects that grid row, so the grid and the form
// stay in step.
void TFrmClientes::showRow(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        m_current = -1;
        m_shown.reset();
        clearFields();
        return;
    }
    m_current = index;
    const Row& r = m_rows[index];
    m_shown = r;
    auto text = [&r](const char* column) { return r[QString::fromLatin1(column)].toString(); };
    // Zero or negative values show as "0,00"; positive ones go through moneyForDisplay.
    auto discount = [&r](const char* column) {
        const double v = r[QString::fromLatin1(column)].toDouble();
        return v > 0 ? moneyForDisplay(v) : QStringLiteral("0,00");
    };
    setDocument(text("cnpj_cpf"));
    edie->setText(text("ie_rg"));
    edtaxaPME->setText(discount("taxaPME"));
    edtaxaInd->setText(discount("taxaInd"));
    EdCodigo->setText(text("codigo"));
    ednome->setText(text("nome"));
    EdContato->setText(text("contato"));
    EdFantasia->setText(text("fantasia"));
    EdEndereco->setText(text("endereco"));
    EdBairro->setText(text("bairro"));
    EdCidade->setText(text("cidade"));
    cbestado->setCurrentText(text("estado"));
    mecep->setText(text("cep"));
    mefone1->setText(text("fone1"));
    mefone2->setText(text("fone2"));
    mefone3->setText(text("fone3"));
    const QString sexo = text("sexo");
    // Stored "M" and "F" map to items 1 and 2; anything else shows the blank item.
    cbsexo->setCurrentIndex(sexo == QStringLiteral("M") ? 1 : sexo == QStringLiteral("F") ? 2 : 0);
    const auto born = readDate(r[QStringLiteral("dtnasc")]);
    // A date that readDate cannot read leaves the field empty.
    medtnasc->setText(born ? born->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    Edemail->setText(text("email"));
    edhome->setText(text("homepage"));
    Memo1->setPlainText(text("obs"));
    DBGrid1->selectRow(index);
}

// The last search runs again and the row is found by codigo. If it is not there (say the last
// search was Nome "SILVA" and the saved client is named "SOUZA"), a Codigo search for the key
// alone replaces it, and because runSearch stores that option, later reloads repeat the Codigo
// search.
void TFrmClientes::showKey(qint64 key)
{
    runSearch(m_lastOption, m_lastText);
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i][QStringLiteral("codigo")].toLongLong() == key) {
            showRow(i);
            return;
        }
    // The saved row falls outside the last search: show it alone.
    runSearch(SearchOption::Codigo, QString::number(key));
    showRow(m_rows.isEmpty() ? -1 : 0);
}

// Mode 1 tells btgravarClick to insert.
void TFrmClientes::btnovoClick()
{
    m_mode = 1;
    clearFields();
    setState(State::New);
    PageControl1->setCurrentWidget(tscadastro);
    mecgc->setFocus();
}

// Needs a key in EdCodigo; mode 0 makes btgravarClick update that key.
void TFrmClientes::btalterarClick()
{
    if (!currentKey()) {
        messages().show(QStringLiteral("Selecione um Cliente"), kCaption, MsgIcon::Information,
                        MsgButtons::Ok);
        PageControl1->setCurrentWidget(tsconsulta);
        edpesquisa->setFocus();
        return;
    }
    m_mode = 0;
    setState(State::Change);
    PageControl1->setCurrentWidget(tscadastro);
    mecgc->setFocus();
}

// Copies every field into c and converts the ones that need it; only the birth date and the two
// money fields can fail, and on failure the function returns false with the problem already
// reported and, for money, with focus on the bad field.
bool TFrmClientes::readInput(ClienteInput& c)
{
    c.cnpjCpf = documentText();
    c.ieRg = edie->text();
    c.nome = ednome->text();
    c.contato = EdContato->text();
    c.fantasia = EdFantasia->text();
    c.endereco = EdEndereco->text();
    c.bairro = EdBairro->text();
    c.cidade = EdCidade->text();
    c.estado = cbestado->currentText().toUpper();
    // CEP and phone numbers are stored as bare digits, without their mask characters.
    c.cep = digitsOnly(mecep->text());
    c.fone1 = digitsOnly(mefone1->text());
    c.fone2 = digitsOnly(mefone2->text());
    c.fone3 = digitsOnly(mefone3->text());
    c.sexo = cbsexo->currentText().left(1);
    c.email = Edemail->text();
    c.homepage = edhome->text();
    c.obs = Memo1->toPlainText();

    if (!m_dtnasc->isEmpty()) {
        if (!m_dtnasc->check())
            return false;
        c.dtnasc = m_dtnasc->date();
    }
    // Pairs each money field with the member it fills; an empty field is skipped, leaving that
    // member as ClienteInput set it.
    for (auto [field, target] : {std::pair{edtaxaPME, &c.taxaPME}, std::pair{edtaxaInd, &c.taxaInd}}) {
        if (field->text().trimmed().isEmpty())
            continue;
        const auto value = moneyFromText(field->text());
        if (!value) {
            messages().show(value.error().message, kCaption, MsgIcon::Error, MsgButtons::Ok);
            field->setFocus();
            return false;
        }
        *target = value.value();
    }
    return true;
}

// Required fields (document, name, address, district, city) are checked before the full readInput,
// so the first missing one is reported and focused without reading the rest.
void TFrmClientes::btgravarClick()
{
    if (m_state == State::Browse)
        return;
    ClienteInput input;
    input.cnpjCpf = documentText();
    input.nome = ednome->text();
    input.endereco = EdEndereco->text();
    input.bairro = EdBairro->text();
    input.cidade = EdCidade->text();
    if (const auto missing = missingClienteField(input)) {
        messages().show(missing->message, QStringLiteral("Erro de Preenchimento de Campo"),
                        MsgIcon::Error, MsgButtons::Ok);
        const QHash<QString, QWidget*> fields{{QStringLiteral("cnpj_cpf"), mecgc},
                                              {QStringLiteral("nome"), ednome},
                                              {QStringLiteral("endereco"), EdEndereco},
                                              {QStringLiteral("bairro"), EdBairro},
                                              {QStringLiteral("cidade"), EdCidade}};
        fields.value(missing->column)->setFocus();
        return;
    }
    if (!readInput(input))
        return;

    qint64 key = 0;
    // On a failed insert or update the screen stays in its editing state with the typed values, so
    // the user can correct them and save again.
    if (m_mode == 1) {
        auto inserted = insertCliente(m_db, input, screenToday(), m_user);
        if (!inserted) {
            // Nothing was stored; what was typed stays on the screen.
            showError(inserted.error());
            return;
        }
        key = *inserted;
    } else {
        key = currentKey().value_or(0);
        if (Status updated = updateCliente(m_db, key, input, m_user); !updated) {
            showError(updated.error());
            return;
        }
    }
    // Leaving edit mode comes before showKey, so the reloaded row is displayed in a browsing
    // screen.
    setState(State::Browse);
    // The row just stored, by its key: namesakes never take its place.
    showKey(key);
}

void TFrmClientes::btexcluirClick()
{
    const auto key = currentKey();
    if (!key) {
        messages().show(QStringLiteral("Selecione um Cliente"), kCaption, MsgIcon::Information,
                        MsgButtons::Ok);
        PageControl1->setCurrentWidget(tsconsulta);
        edpesquisa->setFocus();
        return;
    }
    // A client still in use is refused before the confirmation is asked.
    if (deletionRefused(clienteInUse, m_db, *key, kCaption))
        return;
    // Only Yes deletes; No and Cancel both leave the record in place.
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmor"),
                        MsgIcon::Question, MsgButtons::YesNoCancel) != MsgAnswer::Yes)
        return;
    const Status deleted = deleteCliente(m_db, *key, ednome->text(), documentText(), m_user);
    if (!deleted) {
        showError(deleted.error());
        return;
    }
    // The last search runs again without the deleted row, and the form is left empty with no row
    // selected instead of moving to a neighbour.
    runSearch(m_lastOption, m_lastText);
    m_current = -1;
    m_shown.reset();
    clearFields();
}

// The report is built from a fresh read of the record by its key, not from what the fields show; a
// load error shows that error, while a missing record gets the same prompt as having no key.
void TFrmClientes::btrelatorioClick()
{
    const auto key = currentKey();
    if (!key) {
        messages().show(QStringLiteral("Escolha um Destinatário"), kCaption, MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    auto row = loadRecord(m_db, clientesTable(), *key);
    if (!row) {
        showError(row.error());
        return;
    }
    if (!*row) {
        messages().show(QStringLiteral("Escolha um Destinatário"), kCaption, MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    clienteReport(**row).preview(this);
}

// In browsing this closes the dialog; while editing, the DiscardGuard may stop it, and otherwise
// the row at m_current is shown again, discarding what was typed, or the form is cleared when
// m_current is -1.
void TFrmClientes::btcancelarClick()
{
    if (m_state == State::Browse) {
        reject();
        return;
    }
    if (!DiscardGuard::of(this)->mayDiscard())
        return;
    setState(State::Browse);
    showRow(m_current);
}

// The moves are clamped to the list. With 3 rows and m_current 2, btproximoClick computes min(2,
// 3) and stays on row 2; with an empty list, btanteriorClick computes max(0, -2), which is 0, and
// showRow clears the form because 0 is out of range.
void TFrmClientes::btprimeiroClick() { showRow(m_rows.isEmpty() ? -1 : 0); }
void TFrmClientes::btanteriorClick() { showRow(std::max(0, m_current - 1)); }
void TFrmClientes::btproximoClick() { showRow(std::min(int(m_rows.size()) - 1, m_current + 1)); }
void TFrmClientes::btultimoClick() { showRow(int(m_rows.size()) - 1); }

// When Geral is checked this falls through to a Nome search on the typed text.
void TFrmClientes::edpesquisaExit()
{
    if (edpesquisa->text().isEmpty())
        return;
    SearchOption option = SearchOption::Nome;
    if (rbcodigo->isChecked())
        option = SearchOption::Codigo;
    else if (rbfantasia->isChecked())
        option = SearchOption::Fantasia;
    else if (rbcpf->isChecked())
        option = SearchOption::CnpjCpf;
    runSearch(option, edpesquisa->text());
}

void TFrmClientes::rbOptionClick()
{
    // A new option starts a new search: the result is closed and the field emptied.
    m_rows = Rows{};
    fillGrid();
    edpesquisa->clear();
    edpesquisa->setFocus();
}

// Focus moves to the grid and its first cell is made current, so Enter can open or choose the
// first row straight away.
void TFrmClientes::rbgeralClick()
{
    runSearch(SearchOption::Geral, {});
    DBGrid1->setFocus();
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

// Ignored while editing, so a double-click cannot overwrite unsaved fields with a grid row.
void TFrmClientes::DBGrid1DblClick()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_rows.size() || m_state != State::Browse)
        return;
    showRow(row);
    PageControl1->setCurrentWidget(tscadastro);
}

// Only acts while editing. A document of known length is checked for duplicates when the name is
// still empty, and then masked; any other length asks whether to go on, and on Yes focus moves to
// I.E./RG, while on No nothing more is done.
void TFrmClientes::mecgcExit()
{
    if (m_state == State::Browse)
        return;
    const QString document = documentText();
    if (document.isEmpty())
        return;
    if (documentHasKnownLength(document)) {
        if (ednome->text().isEmpty()) {
            auto found = findClienteByDocument(m_db, document);
            if (!found) {
                showError(found.error());
                return;
            }
            if (*found) {
                messages().show(QStringLiteral("Registro já cadastrado!"), QString(),
                                MsgIcon::None, MsgButtons::Ok);
                // The rule ends this edit: there is nothing to ask.
                DiscardGuard::setEditing(this, false);
                btcancelarClick();
                return;
            }
        }
        setDocument(document);
        return;
    }
    if (messages().show(QStringLiteral("CNPJ/CPJ Inválido. Deseja Prosseguir?"), kCaption,
                        MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        refocusLater(edie);
}

void TFrmClientes::EdCidadeEnter()
{
    // Suggested only when the field is empty during an edit; the text is selected so typing
    // replaces it.
    if (m_state == State::Browse || !EdCidade->text().isEmpty())
        return;
    EdCidade->setText(QStringLiteral("SAO LUIS"));
    EdCidade->selectAll();
}

// Accents are removed when leaving the field in either editing state.
void TFrmClientes::EdCidadeExit()
{
    if (m_state != State::Browse)
        EdCidade->setText(withoutAccents(EdCidade->text()));
}

// Return and Enter on the grid are always consumed. In picker mode, with a valid row, its codigo
// becomes m_chosen and the dialog is accepted; otherwise the key acts like a double-click. All
// other events go on to QDialog.
bool TFrmClientes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = DBGrid1->currentIndex().row();
            if (m_picker && row >= 0 && row < m_rows.size()) {
                m_chosen = m_rows[row][QStringLiteral("codigo")].toLongLong();
                accept();
            } else {
                DBGrid1DblClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Built on the stack and run with exec; any result other than Accepted, such as Sair or Esc, gives
// nullopt.
std::optional<qint64> TFrmClientes::pick(Db& db, const QString& currentUser, QWidget* parent)
{
    TFrmClientes screen(db, currentUser, parent);
    screen.setPicker(true);
    if (screen.exec() != QDialog::Accepted)
        return std::nullopt;
    return screen.chosenKey();
}

// db is captured by reference and currentUser by value, so the Db must outlive the field; each
// time the picker key fires, it opens a new picker with the field's window as parent.
void TFrmClientes::installPicker(QLineEdit* field, Db& db, const QString& currentUser)
{
    installPickerKey(field, [field, &db, currentUser]() {
        return pick(db, currentUser, field->window());
    });
}
