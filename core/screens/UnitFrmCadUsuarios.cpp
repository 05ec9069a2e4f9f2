/*
 * Runs the user registry dialog: a grid of users loaded into m_rows, a form showing the selected
 * row, and buttons that move through the rows or create, change, save and delete users. setState
 * switches between browsing and editing. While editing, the form groups and Gravar are enabled;
 * while browsing, the navigation buttons and the grid are. It also tells the DiscardGuard whether
 * an edit is open. showUser copies row m_current into the fields. btgravarClick gathers the fields
 * into a UserInput for saveUser, and any refusal it returns decides the message and which field
 * gets the focus. Eleven permission fields are kept by column name in m_levels; entering one dims
 * the legend labels whose first letter that column does not accept.
 */
#include "core/screens/UnitFrmCadUsuarios.h"

#include "core/Password.h"
#include "core/Permissions.h"
#include "core/Users.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");

// The permission fields in tab order: column, field name, label.
struct LevelField
{
    const char* column;
    const char* name;
    const char* label;
};
// Row order here sets the grid rows and the tab order; column is the key in m_levels, in each user
// row and in the levels passed to saveUser.
const LevelField kLevelFields[] = {
    {"cadastro", "edcadastro", "Cadastro"},
    {"producao", "edproducao", "Produção"},
    {"movimentacao", "edmovimentacao", "Movimentação"},
    {"financeiro", "edfinanceiro", "Financeiro"},
    {"tabelas", "edtabelas", "Tabelas (Seguradoras, Produtores, Produtos, Filiais)"},
    {"rh", "edrh", "R.H."},
    {"parametros", "edparametros", "Parâmetros"},
    {"usuarios", "edusuarios", "Usuários"},
    {"pme", "edPME", "PME"},
    {"individual", "edIndividual", "Individual"},
    {"auto", "edAuto", "Auto"},
};

// Novo empties these; the others stay as a template for the new user.
const QStringList kClearedOnNew{"cadastro", "movimentacao", "financeiro", "usuarios",
                                "parametros", "rh", "tabelas"};

} // namespace

TFrmCadUsuarios::TFrmCadUsuarios(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    resize(760, 620);
    // Attached to the dialog and reached later through DiscardGuard::of(this) by setState and
    // btcancelarClick.
    new DiscardGuard(this);

    auto* nameGroup = new QGroupBox(QStringLiteral("Nome do Usuário"));
    ednome = upperCaseField(QStringLiteral("ednome"), 30);
    (new QHBoxLayout(nameGroup))->addWidget(ednome);

    auto* passwordGroup = new QGroupBox(QStringLiteral("Senha"));
    // Never filled from the row: left empty while changing a user keeps the stored password.
    edsenha = passwordField(QStringLiteral("edsenha"));
    (new QHBoxLayout(passwordGroup))->addWidget(edsenha);

    auto* branchGroup = new QGroupBox(QStringLiteral("Filial"));
    cbfilial = new QComboBox;
    cbfilial->setObjectName(QStringLiteral("cbfilial"));
    cbfilial->setEditable(true);
    // Typed text is never added as an item; cbfilialExit checks it against the branch table on
    // leaving.
    cbfilial->setInsertPolicy(QComboBox::NoInsert);
    keepTypedCase(cbfilial->lineEdit());
    (new QHBoxLayout(branchGroup))->addWidget(cbfilial);
    onFieldExit(cbfilial, [this]() { cbfilialExit(); });

    auto* levelsGroup = new QGroupBox(QStringLiteral("Acessos de Cadastros"));
    auto* levelsGrid = new QGridLayout(levelsGroup);
    int row = 0;
    for (const LevelField& f : kLevelFields) {
        const QString column = QString::fromLatin1(f.column);
        QLineEdit* edit = upperCaseField(QString::fromLatin1(f.name), 1);
        edit->setMaximumWidth(40);
        edit->setAlignment(Qt::AlignCenter);
        // m_levels is a QMap, so iterating it runs in alphabetical column order, not in screen
        // order.
        m_levels.insert(column, edit);
        levelsGrid->addWidget(new QLabel(QString::fromUtf8(f.label)), row, 0);
        levelsGrid->addWidget(edit, row, 1);
        // Each lambda captures its own column by value, so the exit and entry handlers know which
        // permission they check.
        onFieldExit(edit, [this, column]() { levelExit(column); });
        onFieldEnter(edit, [this, column]() { levelEnter(column); });
        ++row;
    }
    chMatriz = new QCheckBox(QStringLiteral("Matriz"));
    chMatriz->setObjectName(QStringLiteral("chMatriz"));
    levelsGrid->addWidget(chMatriz, row, 0, 1, 2);

    auto* legendGroup = new QGroupBox(QStringLiteral("Tipos de Acesso"));
    auto* legendLayout = new QVBoxLayout(legendGroup);
    for (const QString& text : levelLegend()) {
        auto* label = new QLabel(text);
        // The first letter of the legend text is part of the object name and is also what
        // levelEnter matches against the column's accepted levels.
        label->setObjectName(QStringLiteral("lbnivel") + text.left(1));
        m_legend << label;
        legendLayout->addWidget(label);
    }
    legendLayout->addStretch();
    // These are the groups setState enables only while editing; the legend stays outside them, so
    // it is never disabled as a group.
    m_groups = {nameGroup, passwordGroup, branchGroup, levelsGroup};

    auto button = [this](const char* name, const QString& text, void (TFrmCadUsuarios::*slot)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default otherwise, and pressing Enter in a field
        // would then press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btprimeiro = button("btprimeiro", QStringLiteral("|<"), &TFrmCadUsuarios::btprimeiroClick);
    btanterior = button("btanterior", QStringLiteral("<"), &TFrmCadUsuarios::btanteriorClick);
    btproximo = button("btproximo", QStringLiteral(">"), &TFrmCadUsuarios::btproximoClick);
    btultimo = button("btultimo", QStringLiteral(">|"), &TFrmCadUsuarios::btultimoClick);
    btprimeiro->setToolTip(QStringLiteral("Primeiro Registro"));
    btanterior->setToolTip(QStringLiteral("Registro Anterior"));
    btproximo->setToolTip(QStringLiteral("Próximo Registro"));
    btultimo->setToolTip(QStringLiteral("Último Registro"));
    btnovo = button("btnovo", QStringLiteral("Novo"), &TFrmCadUsuarios::btnovoClick);
    btgravar = button("btgravar", QStringLiteral("Gravar"), &TFrmCadUsuarios::btgravarClick);
    btalterar = button("btalterar", QStringLiteral("Alterar"), &TFrmCadUsuarios::btalterarClick);
    btexcluir = button("btexcluir", QStringLiteral("Excluir"), &TFrmCadUsuarios::btexcluirClick);
    btcancelar = button("btcancelar", QStringLiteral("Sair"), &TFrmCadUsuarios::btcancelarClick);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    m_model = new QStandardItemModel(this);
    DBGrid1->setModel(m_model);
    connect(DBGrid1, &QTableView::clicked, this, &TFrmCadUsuarios::DBGrid1CellClick);

    auto* left = new QVBoxLayout;
    left->addWidget(nameGroup);
    left->addWidget(passwordGroup);
    left->addWidget(branchGroup);
    left->addWidget(legendGroup);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(levelsGroup, 1);
    top->addWidget(DBGrid1, 1);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo})
        bar->addWidget(b);
    bar->addStretch();
    for (QPushButton* b : {btnovo, btgravar, btalterar, btexcluir, btcancelar})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bar);

    // Tab order: name, password, branch, the levels, head office.
    QWidget* previous = ednome;
    QList<QWidget*> order{edsenha, cbfilial};
    // Built from kLevelFields because m_levels iterates alphabetically.
    for (const LevelField& f : kLevelFields)
        order << m_levels.value(QString::fromLatin1(f.column));
    order << chMatriz;
    for (QWidget* w : order) {
        setTabOrder(previous, w);
        previous = w;
    }

    // On failure the message is shown and the branch drop-down stays empty.
    auto branches = listBranches(m_db);
    if (!branches)
        showError(branches.error());
    else
        for (const Row& r : *branches)
            cbfilial->addItem(r["fantasia"].toString());

    FieldConventions::install(this);
    // Rows load first because showUser indexes m_rows, and setState comes last because it enables
    // Alterar and Excluir from m_current.
    reloadUsers();
    showUser(m_rows.isEmpty() ? -1 : 0);
    setState(State::Browse);
}

std::optional<qint64> TFrmCadUsuarios::currentKey() const
{
    // No key when the form is blank (m_current is -1) or when the index lies past the rows after a
    // reload.
    if (m_current < 0 || m_current >= m_rows.size())
        return std::nullopt;
    return m_rows[m_current][QStringLiteral("codigo")].toLongLong();
}

void TFrmCadUsuarios::reloadUsers()
{
    auto rows = listUsers(m_db);
    if (!rows) {
        showError(rows.error());
        // A failed load leaves an empty list, so the grid and the form go blank instead of keeping
        // the previous rows.
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    // clear() drops the headers too, so they are set again; grid row i always shows m_rows[i],
    // which DBGrid1CellClick and selectRow rely on.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Nome do Usuário")});
    for (const Row& r : m_rows)
        m_model->appendRow(new QStandardItem(r["nome"].toString()));
}

void TFrmCadUsuarios::showUser(int index)
{
    // Any index outside the rows, such as -1 for an empty list, blanks the form and sets m_current
    // to -1.
    if (index < 0 || index >= m_rows.size()) {
        m_current = -1;
        ednome->clear();
        edsenha->clear();
        cbfilial->setCurrentText(QString());
        for (QLineEdit* e : m_levels)
            e->clear();
        chMatriz->setChecked(false);
        return;
    }
    m_current = index;
    const Row& r = m_rows[index];
    ednome->setText(r["nome"].toString());
    edsenha->clear();
    for (auto it = m_levels.begin(); it != m_levels.end(); ++it)
        it.value()->setText(r[it.key()].toString());
    // The row stores the branch code, so its name is looked up; on error the drop-down is left
    // blank after the message.
    auto branch = branchName(m_db, r["filial"].toLongLong());
    if (!branch)
        showError(branch.error());
    cbfilial->setCurrentText(branch ? *branch : QString());
    chMatriz->setChecked(r["matriz"].toString() == QStringLiteral("S"));
    DBGrid1->selectRow(index);
}

void TFrmCadUsuarios::showKey(qint64 key)
{
    // Linear search by key; a key no longer present falls back to the first row, or to a blank
    // form.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i][QStringLiteral("codigo")].toLongLong() == key) {
            showUser(i);
            return;
        }
    showUser(m_rows.isEmpty() ? -1 : 0);
}

void TFrmCadUsuarios::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    for (QGroupBox* g : m_groups)
        g->setEnabled(!browsing);
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo})
        b->setEnabled(browsing);
    // Changing or deleting needs a shown row, so these buttons stay off in Browse while m_current
    // is -1.
    for (QPushButton* b : {btalterar, btexcluir})
        b->setEnabled(browsing && m_current >= 0);
    btgravar->setEnabled(!browsing);
    DBGrid1->setEnabled(browsing);
    btcancelar->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    DiscardGuard::of(this)->setEditing(!browsing);
    // Leaving an edit re-enables every legend label that levelEnter may have dimmed.
    if (browsing)
        for (QLabel* l : m_legend)
            l->setEnabled(true);
}

void TFrmCadUsuarios::clearSeven()
{
    // Each column listed in kClearedOnNew is also in kLevelFields, so value() always finds a field
    // here.
    for (const QString& column : kClearedOnNew)
        m_levels.value(column)->clear();
}

void TFrmCadUsuarios::btprimeiroClick() { showUser(m_rows.isEmpty() ? -1 : 0); }
// Clamped at both ends. With three rows, > on row 2 gives min(2, 3) = 2 and stays there. With no
// rows, < gives max(0, -2) = 0 and > gives min(-1, 0) = -1, and showUser turns both into a blank
// form.
void TFrmCadUsuarios::btanteriorClick() { showUser(std::max(0, m_current - 1)); }
void TFrmCadUsuarios::btproximoClick()
{
    showUser(std::min(int(m_rows.size()) - 1, m_current + 1));
}
void TFrmCadUsuarios::btultimoClick() { showUser(int(m_rows.size()) - 1); }

void TFrmCadUsuarios::DBGrid1CellClick()
{
    const int row = DBGrid1->currentIndex().row();
    if (m_state == State::Browse && row >= 0)
        showUser(row);
}

void TFrmCadUsuarios::btnovoClick()
{
    // m_current is left as it was, so Cancelar can bring that row back with showUser(m_current).
    m_mode = 1;
    // A new user never inherits the name or the password of the user shown.
    ednome->clear();
    edsenha->clear();
    clearSeven();
    setState(State::New);
    ednome->setFocus();
}

void TFrmCadUsuarios::btalterarClick()
{
    if (m_current < 0)
        return;
    m_mode = 0;
    setState(State::Change);
    m_levels.value(QStringLiteral("cadastro"))->setFocus();
}

void TFrmCadUsuarios::cbfilialExit()
{
    // An empty branch is not checked here.
    if (m_state == State::Browse || cbfilial->currentText().isEmpty())
        return;
    auto code = branchCode(m_db, cbfilial->currentText());
    if (!code) {
        showError(code.error());
        return;
    }
    // The lookup returned no code, so the unknown name is cleared and refocusLater is called on
    // the drop-down.
    if (!*code) {
        messages().show(userRefusalText(UserRefusal::UnknownBranch), kCaption,
                        MsgIcon::Information, MsgButtons::Ok);
        cbfilial->setCurrentText(QString());
        refocusLater(cbfilial);
    }
}

void TFrmCadUsuarios::levelEnter(const QString& column)
{
    const QString accepted = acceptedLevels(column);
    // A legend label stays enabled only when its first letter is among the levels this column
    // accepts.
    for (QLabel* l : m_legend)
        l->setEnabled(accepted.contains(l->text().left(1)));
}

void TFrmCadUsuarios::levelExit(const QString& column)
{
    if (m_state == State::Browse)
        return;
    QLineEdit* edit = m_levels.value(column);
    // Leaving a level empty fills in 0 and skips the check.
    if (edit->text().isEmpty()) {
        edit->setText(QStringLiteral("0"));
        return;
    }
    if (!levelAccepted(column, edit->text())) {
        messages().show(userRefusalText(UserRefusal::InvalidLevel), QString(), MsgIcon::None,
                        MsgButtons::Ok);
        refocusLater(edit);
    }
}

void TFrmCadUsuarios::btgravarClick()
{
    if (m_state == State::Browse)
        return;
    UserInput input;
    input.nome = ednome->text();
    input.password = edsenha->text();
    for (auto it = m_levels.begin(); it != m_levels.end(); ++it)
        input.levels.insert(it.key(), it.value()->text());
    input.filial = cbfilial->currentText();
    input.matriz = chMatriz->isChecked();

    // Novo (mode 1) passes no key, so saveUser stores a new user; Alterar passes the shown row's
    // key.
    const std::optional<qint64> key = m_mode == 1 ? std::nullopt : currentKey();
    auto saved = saveUser(m_db, key, input, m_user);
    if (!saved) {
        // Nothing was stored; the screen keeps what was typed.
        showError(saved.error());
        return;
    }
    // A refusal means the input was not stored. Each kind gets its own message, caption and icon,
    // and the focus goes to the field at fault, or to the name by default, as for NameTaken.
    if (saved->refusal) {
        const QString text = userRefusalText(*saved->refusal);
        QWidget* focus = ednome;
        switch (*saved->refusal) {
        case UserRefusal::NameRequired:
        case UserRefusal::PasswordRequired:
            messages().show(text, QStringLiteral("Erro de Preenchimento de Campo"), MsgIcon::Error,
                            MsgButtons::Ok);
            // Both required-field refusals share this case; the refused column tells whether the
            // password or the name was missing.
            focus = saved->column == QStringLiteral("senha") ? edsenha : ednome;
            break;
        case UserRefusal::InvalidLevel:
            messages().show(text, QString(), MsgIcon::None, MsgButtons::Ok);
            focus = m_levels.value(saved->column);
            break;
        case UserRefusal::UnknownBranch:
            messages().show(text, kCaption, MsgIcon::Information, MsgButtons::Ok);
            cbfilial->setCurrentText(QString());
            focus = cbfilial;
            break;
        case UserRefusal::NameTaken:
            messages().show(text, QString(), MsgIcon::None, MsgButtons::Ok);
            break;
        case UserRefusal::PasswordTooLong:
            messages().show(text, kCaption, MsgIcon::Warning, MsgButtons::Ok);
            focus = edsenha;
            break;
        }
        focus->setFocus();
        return;
    }
    // The password field is emptied after every successful save, matching showUser, which never
    // fills it.
    edsenha->clear();
    reloadUsers();
    // The row just stored, found by its key: namesakes never take its place.
    showKey(*saved->key);
    // Comes after showKey so Alterar and Excluir are enabled for the row just stored.
    setState(State::Browse);
    messages().show(QStringLiteral("Gravação efetuada"), QString(), MsgIcon::None, MsgButtons::Ok);
    btnovo->setFocus();
}

void TFrmCadUsuarios::btexcluirClick()
{
    const auto key = currentKey();
    if (ednome->text().isEmpty() || !key)
        return;
    if (messages().show(QStringLiteral("Deseja Excluir o Usuário?"), kCaption, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const Status deleted = deleteUser(m_db, *key, m_rows[m_current]["nome"].toString(), m_user);
    if (!deleted) {
        showError(deleted.error());
        return;
    }
    clearSeven();
    const int at = m_current;
    reloadUsers();
    // Keeps the position: deleting row 2 of 3 leaves 2 rows and shows min(2, 1) = 1, the new last
    // row; deleting the only row gives min(0, -1) = -1 and a blank form.
    showUser(std::min(at, int(m_rows.size()) - 1));
    setState(State::Browse);
}

void TFrmCadUsuarios::btcancelarClick()
{
    if (m_state == State::Browse) {
        reject();
        return;
    }
    // The guard may refuse and leave the edit open; otherwise showUser(m_current) puts the stored
    // values back.
    if (!DiscardGuard::of(this)->mayDiscard())
        return;
    setState(State::Browse);
    showUser(m_current);
}
