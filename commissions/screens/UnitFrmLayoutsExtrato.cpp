/*
 * Edits the stored layouts that tell the statement import how to read a spreadsheet: a grid lists
 * every layout, one tab holds its fields and another previews a sample file read with them. Each
 * field widget's object name, minus its two-letter prefix, is the column key that definition() and
 * showDefinition() pass through layoutFromColumns and layoutColumns, so renaming a widget changes
 * what it reads and writes. The screen moves between Browse, New and Change through setMode, and
 * m_code, set by showDefinition, decides whether copy, change and delete apply. Saving, copying
 * and deleting all end with reload, which reselects the affected layout by name.
 */
#include "commissions/screens/UnitFrmLayoutsExtrato.h"

#include "core/InputHelpers.h"
#include "core/Permissions.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Title of every warning box on this screen.
const QString kCaption = QStringLiteral("Atenção");
// Background of preview cells that lie in a layout column and in the data rows.
const QColor kFieldColour(0xFF, 0xE0, 0x80);

// Buttons are not auto-default, so Enter in a field does not press one of them.
QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

// The 80-pixel cap keeps the column and character spin boxes narrow in the form layouts.
QSpinBox* spin(const QString& name, int min, int max)
{
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(min, max);
    s->setMaximumWidth(80);
    return s;
}

QLineEdit* lineEdit(const QString& name, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

/// A list of fixed choices; each item carries the code stored in the row.
QComboBox* choices(const QString& name, const QList<std::pair<QString, QString>>& items)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    // Long choices must not widen the screen past 1366 pixels.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(22);
    for (const auto& [label, code] : items)
        c->addItem(label, code);
    return c;
}

// findData gives -1 for a code not in the list, and std::max turns that into the first item. For
// example, an unknown "X" in cborigem selects "Seguradora".
void choose(QComboBox* combo, const QString& code)
{
    combo->setCurrentIndex(std::max(0, combo->findData(code)));
}

// Reads the code stored with the item, not its label, so stored values keep working if a label is
// reworded.
QString chosen(const QComboBox* combo)
{
    return combo->currentData().toString();
}

// Text for the grid's "Aplica-se a" column. An ellipsis after the source marks sourcePrefix, and
// administrator sources get the "Adm. " prefix.
QString sourceText(const LayoutDefinition& d)
{
    switch (d.origin) {
    case LayoutOrigin::Insurer:
        return d.source + (d.sourcePrefix ? QStringLiteral("…") : QString());
    case LayoutOrigin::Administrator:
        return QStringLiteral("Adm. ") + d.source;
    case LayoutOrigin::MultiInsurer:
        return QStringLiteral("Várias seguradoras");
    }
    return {};
}

// Grid and preview cells are read-only because the ItemIsEditable flag is cleared.
QTableWidgetItem* item(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

} // namespace

// The constructor builds the grid, both tabs and the buttons, checks the user's access, then loads
// the layouts. reload comes before setMode so that m_code already belongs to the first layout when
// the buttons are enabled.
TFrmLayoutsExtrato::TFrmLayoutsExtrato(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Layouts de Extrato"));
    resize(1280, 700);

    // Default dialogs for the copy name and the sample file; setNameAsker and setFileChooser
    // replace them. QInputDialog::getText returns an empty string on cancel, and btcopiarClick
    // treats that as no copy.
    m_asker = [this](const QString& from) {
        return QInputDialog::getText(this, QStringLiteral("Copiar layout"),
                                     QStringLiteral("Nome do novo layout (cópia de %1):").arg(from));
    };
    m_chooser = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Escolha um extrato de exemplo"), {},
            QStringLiteral("Planilhas (*.xlsx *.xls *.ods *.csv *.txt);;Todos os arquivos (*)"));
    };

    DBGrid1 = new QTableWidget(0, 3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Aplica-se a"), QStringLiteral("Importações")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMaximumWidth(340);
    DBGrid1->setMinimumWidth(260);

    pcLayout = new QTabWidget;
    pcLayout->setObjectName(QStringLiteral("pcLayout"));
    auto* definitionPage = new QWidget;
    auto* previewPage = new QWidget;
    buildFields(definitionPage);
    buildPreview(previewPage);
    pcLayout->addTab(definitionPage, QStringLiteral("Definição"));
    pcLayout->addTab(previewPage, QStringLiteral("Pré-visualização"));

    btnovo = button(QStringLiteral("btnovo"), QStringLiteral("&Novo"));
    btcopiar = button(QStringLiteral("btcopiar"), QStringLiteral("&Copiar"));
    btalterar = button(QStringLiteral("btalterar"), QStringLiteral("&Alterar"));
    btgravar = button(QStringLiteral("btgravar"), QStringLiteral("&Gravar"));
    btcancelar = button(QStringLiteral("btcancelar"), QStringLiteral("Ca&ncelar"));
    btexcluir = button(QStringLiteral("btexcluir"), QStringLiteral("&Excluir"));
    btsair = button(QStringLiteral("btsair"), QStringLiteral("&Sair"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btcopiar, btalterar, btgravar, btcancelar, btexcluir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btsair);

    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1);
    body->addWidget(pcLayout, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(btnovo, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btnovoClick);
    connect(btcopiar, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btcopiarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btalterarClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btgravarClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btcancelarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btexcluirClick);
    connect(btsair, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btsairClick);
    connect(DBGrid1, &QTableWidget::itemSelectionChanged, this, &TFrmLayoutsExtrato::rowChosen);

    // If the check itself fails, the error is shown and m_canChange stays false. Changes are
    // allowed only when access is Access::Open. Viewing and previewing stay possible either way.
    auto access = checkAccess(m_db, m_user, QStringLiteral("movimentacao"), AccessRule::FiveRequired);
    if (!access)
        showError(access.error());
    m_canChange = access && *access == Access::Open;

    new DiscardGuard(this);
    FieldConventions::install(this, {false, false, btgravar});
    reload();
    setMode(Mode::Browse);
}

// Builds every definition field into m_fields, which setMode enables as a whole outside Browse.
void TFrmLayoutsExtrato::buildFields(QWidget* page)
{
    ednome = lineEdit(QStringLiteral("ednome"), 40);
    cborigem = choices(QStringLiteral("cborigem"),
                       {{QStringLiteral("Seguradora"), QStringLiteral("S")},
                        {QStringLiteral("Administradora"), QStringLiteral("A")},
                        {QStringLiteral("Planilha de várias seguradoras"), QStringLiteral("M")}});
    edfonte = lineEdit(QStringLiteral("edfonte"), 60);
    chfonteinicio = checkBox(QStringLiteral("chfonteinicio"),
                             QStringLiteral("Vale para todo nome que começa assim"));
    chantigo = checkBox(QStringLiteral("chantigo"),
                        QStringLiteral("Usado com \"Novo Layout\" desmarcado"));
    edhistorico = lineEdit(QStringLiteral("edhistorico"), 40);

    // A minimum of 0 lets a column mean "none" or "the same", as the row labels say. The key,
    // installment and paid columns start at 1 because they must always be given.
    edlinhainicial = spin(QStringLiteral("edlinhainicial"), 1, 1000000);
    edcolchave = spin(QStringLiteral("edcolchave"), 1, 16384);
    edcolchavepme = spin(QStringLiteral("edcolchavepme"), 0, 16384);
    edcolparcela = spin(QStringLiteral("edcolparcela"), 1, 16384);
    edcoldata = spin(QStringLiteral("edcoldata"), 0, 16384);
    chdatainteira = checkBox(QStringLiteral("chdatainteira"), QStringLiteral("Data no texto inteiro"));
    // Base is text, not a spin box, because it may list several columns to be summed, such as
    // "13,16". definition() has to parse it.
    edcolbase = lineEdit(QStringLiteral("edcolbase"), 40);
    edcolbase->setToolTip(QStringLiteral("Uma ou mais colunas, somadas: 13,16"));
    edcolpago = spin(QStringLiteral("edcolpago"), 1, 16384);
    edcolnome = spin(QStringLiteral("edcolnome"), 0, 16384);

    chchaveespaco = checkBox(QStringLiteral("chchaveespaco"),
                             QStringLiteral("Até o primeiro espaço (linha sem espaço é ignorada)"));
    edchaveprefixo = lineEdit(QStringLiteral("edchaveprefixo"), 20);
    edchaveinicio = spin(QStringLiteral("edchaveinicio"), 1, 1000);
    edchavetamanho = spin(QStringLiteral("edchavetamanho"), 0, 1000);
    chchavetrim = checkBox(QStringLiteral("chchavetrim"), QStringLiteral("Tirar espaços das pontas"));

    edmarcador = lineEdit(QStringLiteral("edmarcador"), 30);
    chsomentepagas = checkBox(QStringLiteral("chsomentepagas"),
                              QStringLiteral("Só linhas com valor pago acima de 0"));
    chignorabasezero = checkBox(QStringLiteral("chignorabasezero"),
                                QStringLiteral("Ignorar linhas com base 0"));

    cbagrupamento = choices(QStringLiteral("cbagrupamento"),
                            {{QStringLiteral("Chave e parcela"), QStringLiteral("P")},
                             {QStringLiteral("Só a chave"), QStringLiteral("C")}});
    edtamanhogrupo = spin(QStringLiteral("edtamanhogrupo"), 0, 20);
    cbbusca = choices(QStringLiteral("cbbusca"),
                      {{QStringLiteral("Proposta ou contrato da seguradora"),
                        QStringLiteral("PROPOSTA_CONTRATO")},
                       {QStringLiteral("Contrato da seguradora"), QStringLiteral("CONTRATO")},
                       {QStringLiteral("Proposta ou contrato começando pela chave"),
                        QStringLiteral("PREFIXO")},
                       {QStringLiteral("Proposta da administradora"), QStringLiteral("ADM_PROPOSTA")},
                       {QStringLiteral("Proposta, de qualquer seguradora"), QStringLiteral("PROPOSTA")}});
    chcreditoseguradora = checkBox(QStringLiteral("chcreditoseguradora"),
                                   QStringLiteral("Crédito existente conferido pela seguradora"));
    cbmodo = choices(QStringLiteral("cbmodo"),
                     {{QStringLiteral("Substituir o recebimento"), QStringLiteral("R")},
                      {QStringLiteral("Baixar o recebimento encontrado"), QStringLiteral("B")}});
    cbchavereceber = choices(QStringLiteral("cbchavereceber"),
                             {{QStringLiteral("Documento"), QStringLiteral("DOC")},
                              {QStringLiteral("Nota fiscal"), QStringLiteral("NF")},
                              {QStringLiteral("Documento ou nota fiscal"), QStringLiteral("DOC_NF")},
                              {QStringLiteral("Nota fiscal no PME, documento nos demais"),
                               QStringLiteral("NF_PME")}});
    edparcmaxpme = spin(QStringLiteral("edparcmaxpme"), 0, 6);
    edparcmax = spin(QStringLiteral("edparcmax"), 0, 6);
    chtaxapositiva = checkBox(QStringLiteral("chtaxapositiva"), QStringLiteral("Só com taxa acima de 0"));
    // Each rule's name is its stored code. An empty name is shown as "(nenhuma)" but still stores
    // the empty code.
    cbregra = new QComboBox;
    cbregra->setObjectName(QStringLiteral("cbregra"));
    for (const QString& name : ruleNames())
        cbregra->addItem(name.isEmpty() ? QStringLiteral("(nenhuma)") : name, name);
    cbregra->setToolTip(QStringLiteral("Regras que não são colunas e ficam no programa: taxas fixas "
                                       "(AFFIX), crédito sobre o pago (UNIHOSP), parcelas "
                                       "vitalícias (HUMANA, GEAP, SUL AMERICA) e supervisor (GEAP)."));

    auto* source = new QGroupBox(QStringLiteral("Layout"));
    auto* sourceForm = new QGridLayout(source);
    sourceForm->addWidget(new QLabel(QStringLiteral("Nome")), 0, 0);
    sourceForm->addWidget(ednome, 0, 1);
    sourceForm->addWidget(new QLabel(QStringLiteral("Origem")), 0, 2);
    sourceForm->addWidget(cborigem, 0, 3);
    sourceForm->addWidget(new QLabel(QStringLiteral("Seguradora/Administradora")), 1, 0);
    sourceForm->addWidget(edfonte, 1, 1);
    sourceForm->addWidget(chfonteinicio, 1, 2, 1, 2);
    sourceForm->addWidget(new QLabel(QStringLiteral("Auditoria: Baixar")), 2, 0);
    sourceForm->addWidget(edhistorico, 2, 1);
    sourceForm->addWidget(chantigo, 2, 2, 1, 2);

    auto* columns = new QGroupBox(QStringLiteral("Colunas"));
    auto* columnsForm = new QFormLayout(columns);
    columnsForm->addRow(QStringLiteral("Primeira linha de dados"), edlinhainicial);
    columnsForm->addRow(QStringLiteral("Chave"), edcolchave);
    columnsForm->addRow(QStringLiteral("Chave com PME (0 = a mesma)"), edcolchavepme);
    columnsForm->addRow(QStringLiteral("Parcela"), edcolparcela);
    auto* date = new QHBoxLayout;
    date->addWidget(edcoldata);
    date->addWidget(chdatainteira);
    columnsForm->addRow(QStringLiteral("Data (0 = nenhuma)"), date);
    columnsForm->addRow(QStringLiteral("Base (somadas)"), edcolbase);
    columnsForm->addRow(QStringLiteral("Pago"), edcolpago);
    columnsForm->addRow(QStringLiteral("Nome (0 = nenhum)"), edcolnome);

    auto* key = new QGroupBox(QStringLiteral("Chave e linhas"));
    auto* keyForm = new QFormLayout(key);
    keyForm->addRow(chchaveespaco);
    keyForm->addRow(QStringLiteral("Só chaves começando com"), edchaveprefixo);
    keyForm->addRow(QStringLiteral("A partir do caractere"), edchaveinicio);
    keyForm->addRow(QStringLiteral("Quantidade (0 = até o fim)"), edchavetamanho);
    keyForm->addRow(chchavetrim);
    keyForm->addRow(QStringLiteral("Marca gravada na linha"), edmarcador);
    keyForm->addRow(chsomentepagas);
    keyForm->addRow(chignorabasezero);

    auto* writeOff = new QGroupBox(QStringLiteral("Baixa"));
    auto* writeOffGrid = new QHBoxLayout(writeOff);
    auto* matching = new QFormLayout;
    matching->addRow(QStringLiteral("Agrupar por"), cbagrupamento);
    matching->addRow(QStringLiteral("Caracteres da chave (0 = todos)"), edtamanhogrupo);
    matching->addRow(QStringLiteral("Busca da proposta"), cbbusca);
    matching->addRow(chcreditoseguradora);
    matching->addRow(QStringLiteral("Regras do programa"), cbregra);
    auto* paying = new QFormLayout;
    paying->addRow(QStringLiteral("Recebimento"), cbmodo);
    paying->addRow(QStringLiteral("Chave do recebimento"), cbchavereceber);
    paying->addRow(QStringLiteral("Última parcela comissionada PME"), edparcmaxpme);
    paying->addRow(QStringLiteral("Última parcela comissionada demais"), edparcmax);
    paying->addRow(chtaxapositiva);
    writeOffGrid->addLayout(matching);
    writeOffGrid->addLayout(paying);

    // m_fields wraps all four groups, so one setEnabled call locks or unlocks the whole
    // definition.
    m_fields = new QWidget;
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(source, 0, 0, 1, 2);
    grid->addWidget(columns, 1, 0);
    grid->addWidget(key, 1, 1);
    grid->addWidget(writeOff, 2, 0, 1, 2);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(m_fields);
    pageLayout->addStretch();
}

// Builds the preview tab: a sample file path with the PME switch, the raw sheet grid, the per-line
// result grid (eight columns, filled in that order by btvisualizarClick) and a summary label.
void TFrmLayoutsExtrato::buildPreview(QWidget* page)
{
    edarquivo = lineEdit(QStringLiteral("edarquivo"), 1000);
    auto* btarquivo = button(QStringLiteral("btarquivo"), QStringLiteral("Procurar..."));
    chpme = checkBox(QStringLiteral("chpme"), QStringLiteral("PME"));
    auto* btvisualizar = button(QStringLiteral("btvisualizar"), QStringLiteral("&Visualizar"));
    gridPlanilha = new QTableWidget;
    gridPlanilha->setObjectName(QStringLiteral("gridPlanilha"));
    gridPlanilha->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLinhas = new QTableWidget(0, 8);
    gridLinhas->setObjectName(QStringLiteral("gridLinhas"));
    gridLinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLinhas->setHorizontalHeaderLabels(
        {QStringLiteral("Linha"), QStringLiteral("Chave"), QStringLiteral("Parcela"),
         QStringLiteral("Data"), QStringLiteral("Base"), QStringLiteral("Pago"),
         QStringLiteral("Nome"), QStringLiteral("Situação")});
    gridLinhas->verticalHeader()->setVisible(false);
    gridLinhas->horizontalHeader()->setStretchLastSection(true);
    lbrecusa = new QLabel;
    lbrecusa->setObjectName(QStringLiteral("lbrecusa"));
    lbrecusa->setWordWrap(true);
    lbrecusa->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Arquivo de exemplo")));
    file->addWidget(edarquivo, 1);
    file->addWidget(btarquivo);
    file->addWidget(chpme);
    file->addWidget(btvisualizar);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(file);
    pageLayout->addWidget(new QLabel(QStringLiteral("Primeiras linhas da planilha (colunas do "
                                                    "layout destacadas)")));
    pageLayout->addWidget(gridPlanilha, 3);
    pageLayout->addWidget(new QLabel(QStringLiteral("Como cada linha seria importada")));
    pageLayout->addWidget(gridLinhas, 2);
    pageLayout->addWidget(lbrecusa);

    connect(btarquivo, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btarquivoClick);
    connect(btvisualizar, &QPushButton::clicked, this, &TFrmLayoutsExtrato::btvisualizarClick);
}

void TFrmLayoutsExtrato::setNameAsker(std::function<QString(const QString&)> asker)
{
    m_asker = std::move(asker);
}

void TFrmLayoutsExtrato::setFileChooser(std::function<QString()> chooser)
{
    m_chooser = std::move(chooser);
}

// Collects the fields into a column map keyed by object name minus its prefix, for example
// "edcolchave" → "colchave" and "chantigo" → "antigo", then converts it with layoutFromColumns.
// Check boxes become "S" or "N", and combo boxes give their item codes.
LayoutDefinition TFrmLayoutsExtrato::definition() const
{
    QVariantMap m;
    m.insert(QStringLiteral("nome"), ednome->text());
    m.insert(QStringLiteral("origem"), chosen(cborigem));
    m.insert(QStringLiteral("fonte"), edfonte->text());
    m.insert(QStringLiteral("historico"), edhistorico->text());
    m.insert(QStringLiteral("colbase"), edcolbase->text());
    m.insert(QStringLiteral("chaveprefixo"), edchaveprefixo->text());
    m.insert(QStringLiteral("marcador"), edmarcador->text());
    for (QSpinBox* s : {edlinhainicial, edcolchave, edcolchavepme, edcolparcela, edcoldata,
                        edcolpago, edcolnome, edchaveinicio, edchavetamanho, edtamanhogrupo,
                        edparcmaxpme, edparcmax})
        m.insert(s->objectName().mid(2), s->value());
    for (QCheckBox* c : {chfonteinicio, chantigo, chdatainteira, chchaveespaco, chchavetrim,
                         chsomentepagas, chignorabasezero, chcreditoseguradora, chtaxapositiva})
        m.insert(c->objectName().mid(2), c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    for (QComboBox* c : {cbagrupamento, cbbusca, cbmodo, cbchavereceber, cbregra})
        m.insert(c->objectName().mid(2), chosen(c));
    // The screen offers only valid codes; a base list that is no list stays empty and is
    // refused when stored.
    auto def = layoutFromColumns(m);
    // If conversion fails, the only field that can be invalid is the free-text base list. It is
    // cleared and conversion is tried again, so the stored-layout check refuses the layout instead
    // of the screen losing every field. If that also fails, a default definition is used.
    if (!def) {
        m.insert(QStringLiteral("colbase"), QString());
        def = layoutFromColumns(m);
    }
    LayoutDefinition out = def ? *def : LayoutDefinition{};
    // Always carries the shown layout's code, so a save in Change mode updates that layout.
    out.layout.code = m_code;
    return out;
}

// The reverse of definition(). Missing keys come back as empty text, 0 or unchecked, and unknown
// codes select the first item. cborigem is set here from its key, while definition() reads it
// separately. Also sets m_code, which setMode uses to enable copy, change and delete.
void TFrmLayoutsExtrato::showDefinition(const LayoutDefinition& d)
{
    const QVariantMap m = layoutColumns(d);
    m_code = d.layout.code;
    for (QLineEdit* e : {ednome, edfonte, edhistorico, edcolbase, edchaveprefixo, edmarcador})
        e->setText(m.value(e->objectName().mid(2)).toString());
    for (QSpinBox* s : {edlinhainicial, edcolchave, edcolchavepme, edcolparcela, edcoldata,
                        edcolpago, edcolnome, edchaveinicio, edchavetamanho, edtamanhogrupo,
                        edparcmaxpme, edparcmax})
        s->setValue(m.value(s->objectName().mid(2)).toInt());
    for (QCheckBox* c : {chfonteinicio, chantigo, chdatainteira, chchaveespaco, chchavetrim,
                         chsomentepagas, chignorabasezero, chcreditoseguradora, chtaxapositiva})
        c->setChecked(m.value(c->objectName().mid(2)).toString() == QLatin1String("S"));
    for (QComboBox* c : {cborigem, cbagrupamento, cbbusca, cbmodo, cbchavereceber, cbregra})
        choose(c, m.value(c->objectName().mid(2)).toString());
}

// Reloads every layout and refills the grid with signals blocked, so filling and selecting do not
// run rowChosen. The layout named by select is shown if it exists; otherwise the first one is
// shown. If listing fails, the old list and grid stay. If the list is empty, nothing is shown and
// m_code keeps its previous value.
void TFrmLayoutsExtrato::reload(const QString& select)
{
    auto layouts = listLayouts(m_db);
    if (!layouts) {
        showError(layouts.error());
        return;
    }
    m_layouts = *layouts;
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_layouts.size()));
    for (int r = 0; r < m_layouts.size(); ++r) {
        const LayoutDefinition& d = m_layouts[r];
        DBGrid1->setItem(r, 0, item(d.layout.name));
        DBGrid1->setItem(r, 1, item(sourceText(d)));
        DBGrid1->setItem(r, 2, item(QString::number(d.imports)));
    }
    DBGrid1->resizeColumnsToContents();
    if (!select.isEmpty() && selectLayout(select))
        return;
    if (!m_layouts.isEmpty()) {
        DBGrid1->selectRow(0);
        showDefinition(m_layouts.first());
    }
}

// Exact, case-sensitive name match. The first matching row is selected and shown directly, because
// signals are blocked.
bool TFrmLayoutsExtrato::selectLayout(const QString& name)
{
    for (int r = 0; r < m_layouts.size(); ++r) {
        if (m_layouts[r].layout.name == name) {
            const QSignalBlocker block(DBGrid1);
            DBGrid1->selectRow(r);
            showDefinition(m_layouts[r]);
            return true;
        }
    }
    return false;
}

// Outside Browse the fields are being edited, so a selection change must not overwrite them. The
// grid is also disabled then.
void TFrmLayoutsExtrato::rowChosen()
{
    if (m_mode != Mode::Browse)
        return;
    const int r = DBGrid1->currentRow();
    if (r >= 0 && r < m_layouts.size())
        showDefinition(m_layouts[r]);
}

// Fields are editable only while adding or changing, and the grid only while browsing. Copy,
// change and delete need a stored layout (m_code > 0) and the right to change. The DiscardGuard is
// told about editing so that closing or cancelling asks first.
void TFrmLayoutsExtrato::setMode(Mode mode)
{
    m_mode = mode;
    const bool browsing = mode == Mode::Browse;
    const bool chosenRow = m_code > 0;
    m_fields->setEnabled(!browsing);
    DBGrid1->setEnabled(browsing);
    btnovo->setEnabled(browsing && m_canChange);
    btcopiar->setEnabled(browsing && m_canChange && chosenRow);
    btalterar->setEnabled(browsing && m_canChange && chosenRow);
    btexcluir->setEnabled(browsing && m_canChange && chosenRow);
    btgravar->setEnabled(!browsing);
    btcancelar->setEnabled(!browsing);
    DiscardGuard::setEditing(this, !browsing);
}

// Starts from the custom layout with key, installment, base and paid in columns 1 to 4, so a new
// layout begins valid for a simple sheet.
void TFrmLayoutsExtrato::btnovoClick()
{
    if (!m_canChange || m_mode != Mode::Browse)
        return;
    LayoutDefinition blank;
    blank.layout = layoutById(LayoutId::Custom);
    blank.layout.keyColumn = 1;
    blank.layout.installmentColumn = 2;
    blank.layout.baseColumns = {3};
    blank.layout.paidColumn = 4;
    showDefinition(blank);
    setMode(Mode::New);
    ednome->setFocus();
}

// Copies the stored layout named in ednome, which in Browse is the selected row. The new name is
// trimmed and upper-cased; a blank or cancelled answer does nothing. A refused copy only shows its
// message, and a successful one is reloaded and selected.
void TFrmLayoutsExtrato::btcopiarClick()
{
    if (!m_canChange || m_mode != Mode::Browse || m_code == 0)
        return;
    const QString from = ednome->text();
    const QString name = m_asker(from).trimmed().toUpper();
    if (name.isEmpty())
        return;
    auto copy = copyLayout(m_db, from, name, m_user);
    if (!copy) {
        messages().show(copy.error().text(), kCaption, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    reload(copy->layout.name);
    setMode(Mode::Browse);
}

void TFrmLayoutsExtrato::btalterarClick()
{
    if (!m_canChange || m_mode != Mode::Browse || m_code == 0)
        return;
    setMode(Mode::Change);
    ednome->setFocus();
}

void TFrmLayoutsExtrato::btgravarClick()
{
    if (m_mode == Mode::Browse)
        return;
    // The definition comes from the fields as typed. An empty audit name takes the first 40
    // characters of the layout name.
    LayoutDefinition def = definition();
    if (def.layout.auditName.isEmpty())
        def.layout.auditName = def.layout.name.left(40);
    // layoutRefusal gives an error when the check cannot run, an empty text when the layout is
    // acceptable, or the reason it is refused. On refusal the screen stays in edit mode so the
    // user can correct it.
    auto refusal = layoutRefusal(m_db, def);
    if (!refusal) {
        showError(refusal.error());
        return;
    }
    if (!refusal->isEmpty()) {
        messages().show(*refusal, kCaption, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    auto saved = saveLayout(m_db, def, m_user);
    if (!saved) {
        showError(saved.error());
        return;
    }
    // setMode(Browse) before reload lets the grid be used again. The second call recomputes the
    // buttons, because reload's showDefinition may have changed m_code (a new layout gets its code
    // only now).
    setMode(Mode::Browse);
    reload(saved->layout.name);
    setMode(Mode::Browse);
}

// Asks before throwing away edits, then restores the stored layout by the name now in ednome. If
// that name was changed or belongs to an unsaved new layout, no row matches and the first layout
// is shown.
void TFrmLayoutsExtrato::btcancelarClick()
{
    if (m_mode == Mode::Browse || !DiscardGuard::mayDiscard(this))
        return;
    setMode(Mode::Browse);
    reload(ednome->text());
    setMode(Mode::Browse);
}

// Checks deletionRefusal before asking, so a layout that cannot be deleted is refused without a
// question. The confirmation defaults to No.
void TFrmLayoutsExtrato::btexcluirClick()
{
    if (!m_canChange || m_mode != Mode::Browse || m_code == 0)
        return;
    const LayoutDefinition def = definition();
    auto refusal = deletionRefusal(m_db, def);
    if (!refusal) {
        showError(refusal.error());
        return;
    }
    if (!refusal->isEmpty()) {
        messages().show(*refusal, kCaption, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return;
    if (auto st = deleteLayout(m_db, def.layout.name, m_user); !st) {
        messages().show(st.error().text(), kCaption, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // m_code is cleared before reload so that, if no layouts remain, setMode disables copy, change
    // and delete instead of keeping the deleted one's code.
    m_code = 0;
    reload();
    setMode(Mode::Browse);
}

void TFrmLayoutsExtrato::btsairClick()
{
    if (DiscardGuard::mayDiscard(this))
        accept();
}

// Esc and the window's close button go through reject, so they get the same unsaved-changes
// question as "Sair".
void TFrmLayoutsExtrato::reject()
{
    if (DiscardGuard::mayDiscard(this))
        QDialog::reject();
}

// An empty result means the choice was cancelled. The chosen file is stored with its absolute path
// and previewed at once.
void TFrmLayoutsExtrato::btarquivoClick()
{
    const QString file = m_chooser();
    if (file.isEmpty())
        return;
    edarquivo->setText(QFileInfo(file).absoluteFilePath());
    btvisualizarClick();
}

// Previews the sample with the fields as they stand, saved or not, so a layout can be tried before
// it is stored. chpme chooses the PME variant of the columns.
void TFrmLayoutsExtrato::btvisualizarClick()
{
    const QString path = edarquivo->text().trimmed();
    if (path.isEmpty()) {
        messages().show(QStringLiteral("Escolha o arquivo de exemplo."), kCaption,
                        MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    auto sheet = readSheet(path);
    // An unreadable file empties both grids and shows the read error in red as the refusal.
    if (!sheet) {
        m_preview = StatementPreview{};
        m_preview.refusal = sheet.error().text();
        gridPlanilha->clear();
        gridPlanilha->setRowCount(0);
        gridLinhas->setRowCount(0);
        lbrecusa->setStyleSheet(QStringLiteral("color: #b00000;"));
        lbrecusa->setText(m_preview.refusal);
        return;
    }
    const StatementLayout layout = statementLayout(definition(), chpme->isChecked());
    m_preview = previewStatement(*sheet, layout, QFileInfo(path).fileName());

    // The sheet as it is, the layout's columns coloured and named in their headings.
    const int columns = m_preview.cells.isEmpty() ? 0 : int(m_preview.cells.first().size());
    gridPlanilha->clear();
    gridPlanilha->setRowCount(int(m_preview.cells.size()));
    gridPlanilha->setColumnCount(columns);
    QStringList headings;
    for (int c = 1; c <= columns; ++c) {
        const QString field = m_preview.fields.value(c);
        headings << (field.isEmpty() ? QString::number(c)
                                     : QStringLiteral("%1 %2").arg(c).arg(field));
    }
    gridPlanilha->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < m_preview.cells.size(); ++r) {
        // Sheet rows before firstRow are headings: with firstRow 2, row index 0 (sheet row 1) is
        // greyed and index 1 onward are data. Only data cells in layout columns get the field
        // colour.
        const bool dataRow = r + 1 >= layout.firstRow;
        for (int c = 0; c < columns; ++c) {
            auto* cell = item(m_preview.cells[r][c]);
            if (dataRow && m_preview.fields.contains(c + 1))
                cell->setBackground(kFieldColour);
            else if (!dataRow)
                cell->setForeground(Qt::gray);
            gridPlanilha->setItem(r, c, cell);
        }
    }
    gridPlanilha->resizeColumnsToContents();

    gridLinhas->setRowCount(int(m_preview.lines.size()));
    for (int r = 0; r < m_preview.lines.size(); ++r) {
        const PreviewLine& p = m_preview.lines[r];
        // Each result line has eight values, one per column of gridLinhas. An imported line shows
        // its key, installment, date, base, paid, name and "OK". A skipped line shows six blanks
        // and its problem, or a generic "ignored" note when it has none.
        QStringList values{QString::number(p.sheetRow)};
        if (p.line) {
            const StatementLine& l = *p.line;
            values << l.key << QString::number(l.installment)
                   << (l.date ? l.date->toString(QStringLiteral("dd/MM/yyyy")) : QString()) << moneyForDisplay(l.base)
                   << moneyForDisplay(l.paid) << l.name << QStringLiteral("OK");
        } else {
            values << QString() << QString() << QString() << QString() << QString() << QString()
                   << (p.problem.isEmpty() ? QStringLiteral("Linha ignorada pelo layout")
                                           : p.problem);
        }
        for (int c = 0; c < values.size(); ++c) {
            auto* cell = item(values[c]);
            // Any line with a problem is written in red, whether or not it produced a statement
            // line.
            if (!p.problem.isEmpty())
                cell->setForeground(QColor(0xB0, 0, 0));
            gridLinhas->setItem(r, c, cell);
        }
    }
    gridLinhas->resizeColumnsToContents();

    // An empty refusal means the import would accept the file, and lineCount statement lines are
    // reported in green. Otherwise the reason the import would refuse it is shown in red.
    if (m_preview.refusal.isEmpty()) {
        lbrecusa->setStyleSheet(QStringLiteral("color: #006000;"));
        lbrecusa->setText(QStringLiteral("O arquivo seria importado: %1 linha(s) do extrato.")
                              .arg(m_preview.lineCount));
    } else {
        lbrecusa->setStyleSheet(QStringLiteral("color: #b00000;"));
        lbrecusa->setText(QStringLiteral("A importação recusaria o arquivo: ") + m_preview.refusal);
    }
}
