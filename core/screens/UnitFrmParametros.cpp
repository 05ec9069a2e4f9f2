/*
 * Shows the parameters dialog. It loads the stored parameters and the account list, fills the
 * fields through a ParameterForm, and saves them back when F5 is pressed in any watched field.
 * Every watched field, and each drop-down's line edit, routes key presses and focus-outs through
 * eventFilter. There F10 runs consultarGerente, and leaving an account drop-down or a manager
 * field runs its exit check. m_loaded holds the last loaded or saved parameters and m_accounts the
 * account choices; both feed readParameterForm when saving. Manager codes are looked up as
 * sellers, and their names are shown in the label beside the field.
 */
#include "core/screens/UnitFrmParametros.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Deferred to the event loop so the focus change that triggered the exit check finishes first and
// does not override this one.
void refocus(QWidget* field)
{
    QTimer::singleShot(0, field, [field]() { field->setFocus(Qt::OtherFocusReason); });
}

void attention(const QString& text)
{
    messages().show(text, QStringLiteral("Atenção"), MsgIcon::Information, MsgButtons::Ok);
}

} // namespace

TFrmParametros::TFrmParametros(Db& db, const QString& currentUser, SellerPicker pickSeller,
                               std::function<void()> afterSave, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_pickSeller(std::move(pickSeller)),
      m_afterSave(std::move(afterSave))
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    int row = 0;
    // Each helper adds one grid row, with the label in column 0 and the field in column 1, and
    // advances row, which it captures by reference.
    auto line = [&](const char* name, const char* label, bool numeric) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        if (numeric)
            makeNumeric(edit);
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    auto combo = [&](const char* name, const char* label) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(220);
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(c, row, 1, 1, 2);
        ++row;
        return c;
    };
    auto manager = [&](const char* name, const char* label, const char* nameLabel,
                       QLabel*& shown) {
        QLineEdit* edit = line(name, label, true);
        edit->setToolTip(QStringLiteral("Pressione F10 para consultar"));
        // Steps back to the field's row so the F10 hint and the name label sit beside it in
        // columns 2 and 3.
        --row;
        auto* f10 = new QLabel(QStringLiteral("F10 consultar"));
        grid->addWidget(f10, row, 2);
        shown = new QLabel;
        shown->setObjectName(QString::fromLatin1(nameLabel));
        shown->setMinimumWidth(220);
        grid->addWidget(shown, row, 3);
        ++row;
        return edit;
    };

    edvlrsetorpme = line("edvlrsetorpme", "Valor Setor PME", true);
    edtxadm = line("edtxadm", "Taxa Adm. ( % )", true);
    edEncargosPME = line("edEncargosPME", "Encargos PME ( % )", true);
    edEncargosInd = line("edEncargosInd", "Encargos Ind. ( % )", true);
    cbcontacaixa = combo("cbcontacaixa", "Conta Corrente - Caixa");
    cbcontabanco = combo("cbcontabanco", "Conta Corrente - Banco");
    edGerGeralAut = manager("edGerGeralAut", "Gerente Geral Auto", "lbGerGeralAut", lbGerGeralAut);
    edcomGA = line("edcomGA", "Comissão (%)", true);
    // Stays only if FormShow fails before it fills the fields.
    edcomGA->setText(QStringLiteral("100,00"));
    edGerSetorAut = manager("edGerSetorAut", "Gerente Setor Auto", "lbGerSetorAut", lbGerSetorAut);
    grid->setColumnStretch(3, 1);

    auto* hint = new QLabel(QStringLiteral("Pressione F5 para efetuar gravação"));
    hint->setObjectName(QStringLiteral("lbhint"));
    layout->addWidget(hint);

    // An editable drop-down holds the focus itself and hands keys to its line edit.
    for (QWidget* w : std::initializer_list<QWidget*>{
             edvlrsetorpme, edtxadm, edEncargosPME, edEncargosInd, cbcontacaixa,
             cbcontacaixa->lineEdit(), cbcontabanco, cbcontabanco->lineEdit(), edGerGeralAut,
             edcomGA, edGerSetorAut})
        w->installEventFilter(this);
    // The money fields reformat on leaving, as everywhere.
    makeMoneyField(edvlrsetorpme);
    FieldConventions::install(this);
    // Loads the data once, while the dialog is built.
    FormShow();
}

void TFrmParametros::FormShow()
{
    auto loaded = loadParameters(m_db);
    // A failed load shows the message and leaves the fields as built; a failed account list leaves
    // them unfilled too, though m_loaded is already set by then.
    if (!loaded) {
        showError(loaded.error());
        return;
    }
    m_loaded = loaded.value();
    auto accounts = accountChoices(m_db);
    if (!accounts) {
        showError(accounts.error());
        return;
    }
    m_accounts = accounts.value();
    for (QComboBox* c : {cbcontacaixa, cbcontabanco}) {
        c->clear();
        for (const AccountChoice& a : m_accounts)
            c->addItem(a.descricao);
    }
    const ParameterForm f = parameterForm(m_loaded, m_accounts);
    edvlrsetorpme->setText(f.vlrSetorPme);
    edtxadm->setText(f.txAdm);
    edEncargosPME->setText(f.encPme);
    edEncargosInd->setText(f.encInd);
    // findText gives -1 for a stored account that is not in the list, which clears the selection,
    // and setEditText then still shows the stored text.
    cbcontacaixa->setCurrentIndex(cbcontacaixa->findText(f.contaCaixa, Qt::MatchExactly));
    cbcontacaixa->setEditText(f.contaCaixa);
    cbcontabanco->setCurrentIndex(cbcontabanco->findText(f.contaBanco, Qt::MatchExactly));
    cbcontabanco->setEditText(f.contaBanco);
    edGerGeralAut->setText(f.gerGeralAut);
    edcomGA->setText(f.comGA);
    edGerSetorAut->setText(f.gerSetorAut);
    // Quiet: fills the name labels and clears those of unknown codes, with no message or refocus.
    managerExit(edGerGeralAut, lbGerGeralAut, true);
    managerExit(edGerSetorAut, lbGerSetorAut, true);
}

ParameterForm TFrmParametros::form() const
{
    ParameterForm f;
    f.vlrSetorPme = edvlrsetorpme->text();
    f.txAdm = edtxadm->text();
    f.encPme = edEncargosPME->text();
    f.encInd = edEncargosInd->text();
    // currentText of an editable drop-down is whatever its line edit shows, typed or picked.
    f.contaCaixa = cbcontacaixa->currentText();
    f.contaBanco = cbcontabanco->currentText();
    f.gerGeralAut = edGerGeralAut->text();
    f.comGA = edcomGA->text();
    f.gerSetorAut = edGerSetorAut->text();
    return f;
}

bool TFrmParametros::accountExit(QComboBox* combo)
{
    const QString text = combo->currentText();
    // An empty account is accepted here; otherwise the text must equal a description exactly.
    if (text.isEmpty())
        return true;
    for (const AccountChoice& a : m_accounts)
        if (a.descricao == text)
            return true;
    attention(QStringLiteral("Conta não Cadastrada"));
    refocus(combo);
    return false;
}

bool TFrmParametros::cbcontacaixaExit() { return accountExit(cbcontacaixa); }
bool TFrmParametros::cbcontabancoExit() { return accountExit(cbcontabanco); }

bool TFrmParametros::managerExit(QLineEdit* field, QLabel* name, bool quiet)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        name->clear();
        return true;
    }
    bool ok = false;
    // Text that is not a whole number is never looked up and counts as not found.
    const qint64 code = text.toLongLong(&ok);
    std::optional<QString> found;
    if (ok) {
        auto seller = sellerName(m_db, code);
        if (!seller) {
            showError(seller.error());
            // A database error keeps the previous name label and fails the exit.
            return false;
        }
        found = seller.value();
    }
    if (!found) {
        name->clear();
        if (!quiet) {
            attention(QStringLiteral("Fornecedor não Localizado"));
            refocus(field);
        }
        return false;
    }
    name->setText(*found);
    return true;
}

bool TFrmParametros::edGerGeralAutExit() { return managerExit(edGerGeralAut, lbGerGeralAut); }
bool TFrmParametros::edGerSetorAutExit() { return managerExit(edGerSetorAut, lbGerSetorAut); }

bool TFrmParametros::edcomGAExit()
{
    // The commission belongs to the general manager: his code is checked again here.
    return managerExit(edGerGeralAut, lbGerGeralAut);
}

void TFrmParametros::consultarGerente()
{
    if (!m_pickSeller)
        return;
    const auto code = m_pickSeller(this);
    if (!code)
        return;
    // The picked code goes to the general manager field while it is empty, else to the sector
    // field: with the general field holding 15, a pick fills the sector field.
    const bool setor = !edGerGeralAut->text().isEmpty();
    QLineEdit* target = setor ? edGerSetorAut : edGerGeralAut;
    target->setText(QString::number(*code));
    target->setCursorPosition(0);
    managerExit(target, setor ? lbGerSetorAut : lbGerGeralAut);
}

bool TFrmParametros::gravar()
{
    // Codes typed and saved without leaving their field are checked as leaving would.
    for (auto [field, label] : {std::pair{edGerGeralAut, lbGerGeralAut},
                                std::pair{edGerSetorAut, lbGerSetorAut}}) {
        // Only whole-number texts are checked again here; empty or other text is left to
        // readParameterForm.
        bool whole = false;
        field->text().trimmed().toLongLong(&whole);
        if (whole && !managerExit(field, label))
            return false;
    }
    auto read = readParameterForm(form(), m_accounts, m_loaded);
    if (!read) {
        // The unknown-account error gets the same notice as leaving the drop-down does; other
        // errors go to showError.
        if (read.error().message == QStringLiteral("Conta não Cadastrada"))
            attention(read.error().message);
        else
            showError(read.error());
        return false;
    }
    const Status saved = saveParameters(m_db, read.value());
    if (!saved) {
        showError(saved.error());
        return false;
    }
    // The saved values become the base for the next read, and the afterSave callback runs only
    // after a successful save.
    m_loaded = read.value();
    if (m_afterSave)
        m_afterSave();
    return true;
}

bool TFrmParametros::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F5 and F10 are consumed in any watched field, including the drop-downs' line edits.
        if (key == Qt::Key_F5) {
            gravar();
            return true;
        }
        if (key == Qt::Key_F10) {
            consultarGerente();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Only the drop-downs themselves match here; focus-outs of their line edits fall
            // through with no check.
            if (watched == cbcontacaixa)
                cbcontacaixaExit();
            else if (watched == cbcontabanco)
                cbcontabancoExit();
            else if (watched == edGerGeralAut)
                edGerGeralAutExit();
            else if (watched == edGerSetorAut)
                edGerSetorAutExit();
            else if (watched == edcomGA)
                edcomGAExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}
