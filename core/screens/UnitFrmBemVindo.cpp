/*
 * Runs a frameless, fixed-size login dialog that either signs a user in or ends the program. Both
 * fields report to eventFilter: ESC ends the program, Enter moves to the other field, and leaving
 * a field by Tab, by mouse or by a move made in code runs that field's exit check. Leaving the
 * name checks that the name is registered. Leaving the password runs signIn, whose LoginCheck
 * result leads to a warning, to the end of the program or to acceptance. m_mayClose gates reject()
 * and closeEvent, so only endProgram and a granted login close the dialog.
 */
#include "core/screens/UnitFrmBemVindo.h"

#include "core/Login.h"
#include "core/Password.h"
#include "core/UsersDbAccounts.h"
#include "core/screens/MessageService.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

namespace {

/// Turns typed letters into upper case as they are typed.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases the text in place on every edit and always accepts it, so the field shows
    // capitals whatever was typed.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

const QString kCaption = QStringLiteral("Atenção");

} // namespace

TFrmBemVindo::TFrmBemVindo(arvo::Db& db, QWidget* parent)
    // Window managers keep their own title-bar buttons on any framed window, so the dialog
    // draws its fixed border and caption itself.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_db(db)
{
    setObjectName(QStringLiteral("FrmBemVindo"));
    setWindowTitle(QStringLiteral("Bem Vindo"));
    setModal(true);

    auto* validator = new UpperCaseValidator(this);
    const QString hint = QStringLiteral("Pressione ESC para sair");
    m_edusuario = new QLineEdit(this);
    m_edusuario->setObjectName(QStringLiteral("edusuario"));
    m_edusuario->setMaxLength(30);
    m_edsenha = new QLineEdit(this);
    m_edsenha->setObjectName(QStringLiteral("edsenha"));
    // Passwords keep their case; only the name is typed in upper case.
    m_edsenha->setMaxLength(arvo::kMaxPasswordLength);
    m_edsenha->setEchoMode(QLineEdit::Password);
    m_edsenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_edusuario->setValidator(validator);
    for (QLineEdit* field : {m_edusuario, m_edsenha}) {
        field->setToolTip(hint);
        // Both fields' key presses and focus-outs go to eventFilter, which handles ESC, Enter and
        // the exit checks.
        field->installEventFilter(this);
    }

    auto* border = new QFrame(this);
    border->setObjectName(QStringLiteral("pnborda"));
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* caption = new QLabel(windowTitle(), border);
    caption->setObjectName(QStringLiteral("lbtitulo"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    caption->setMinimumHeight(24);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // The caption band takes the palette's highlight colours, and autoFillBackground makes the
    // label paint that Window colour behind its text.
    QPalette band = caption->palette();
    band.setColor(QPalette::Window, band.color(QPalette::Highlight));
    band.setColor(QPalette::WindowText, band.color(QPalette::HighlightedText));
    caption->setPalette(band);
    auto* fields = new QGridLayout;
    fields->setContentsMargins(12, 10, 12, 12);
    fields->setHorizontalSpacing(10);
    fields->addWidget(new QLabel(QStringLiteral("USUÁRIO"), border), 0, 0);
    fields->addWidget(m_edusuario, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("SENHA"), border), 1, 0);
    fields->addWidget(m_edsenha, 1, 1);
    auto* inside = new QVBoxLayout(border);
    inside->setContentsMargins(1, 1, 1, 1);
    inside->setSpacing(0);
    inside->addWidget(caption);
    inside->addLayout(fields);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(border);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_edusuario->setMinimumWidth(160);
    setTabOrder(m_edusuario, m_edsenha);
    m_edusuario->setFocus();
}

bool TFrmBemVindo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edusuario && watched != m_edsenha)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed, so the key goes no further; endProgram closes the dialog as Rejected.
        if (key == Qt::Key_Escape) {
            endProgram();
            return true;
        }
        // Enter moves to the other field with TabFocusReason, so the field being left gets a
        // FocusOut with that reason and runs its exit check below. For example, Enter in the name
        // field checks the name, and Enter in the password field runs signIn.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QLineEdit* next = watched == m_edusuario ? m_edsenha : m_edusuario;
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_inExit && !m_mayClose) {
        // Only a move to another field is an exit, not a message box taking the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus-outs while m_inExit is set come from a handler's own setFocus calls, and those
        // after m_mayClose come from the dialog closing; neither runs a check.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason) {
            if (watched == m_edusuario)
                edusuarioExit();
            else
                edsenhaExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmBemVindo::edusuarioExit()
{
    const QString name = m_edusuario->text();
    // An empty name is not checked here, so leaving both fields empty goes on to signIn.
    if (name.isEmpty())
        return;
    m_inExit = true;
    // Holds either a database error or whether the name is registered; an unknown name sends the
    // focus back to the name field.
    auto user = arvo::userNameRegistered(m_db, name);
    if (!user) {
        showDatabaseError(user.error().text());
    } else if (!*user) {
        arvo::inform(QStringLiteral("Usuário não cadastrado"), kCaption, arvo::MsgIcon::Warning);
        m_edusuario->setFocus(Qt::OtherFocusReason);
    }
    m_inExit = false;
}

void TFrmBemVindo::edsenhaExit()
{
    // Set for the whole check so the message boxes and focus moves below start no further exit
    // checks; every return path clears it.
    m_inExit = true;
    auto check = signIn();
    if (!check) {
        showDatabaseError(check.error().text());
        m_inExit = false;
        return;
    }
    switch (*check) {
    case arvo::LoginCheck::EndProgram:
        m_inExit = false;
        endProgram();
        return;
    case arvo::LoginCheck::PasswordRequired:
        arvo::inform(QStringLiteral("Senha Obrigatória"), kCaption, arvo::MsgIcon::Warning);
        m_edsenha->setFocus(Qt::OtherFocusReason);
        break;
    case arvo::LoginCheck::AccessDenied:
        arvo::inform(QStringLiteral("Acesso não permitido"), kCaption, arvo::MsgIcon::Warning);
        m_edsenha->clear();
        m_edusuario->setFocus(Qt::OtherFocusReason);
        break;
    case arvo::LoginCheck::Granted:
        // Kept for userName() and companyCode(): the typed name and arvo::sessionCompanyCode().
        m_userName = m_edusuario->text();
        m_companyCode = arvo::sessionCompanyCode();
        m_mayClose = true;
        m_inExit = false;
        QDialog::done(Accepted);
        return;
    }
    m_inExit = false;
}

arvo::Result<arvo::LoginCheck> TFrmBemVindo::signIn()
{
    // A seat that signs in with the login account hands over to the user's own account.
    if (m_db.settings().user != arvo::loginAccountName())
        return arvo::checkLogin(m_db, m_edusuario->text(), m_edsenha->text());
    // signInWithOwnAccount receives this empty Db to fill, and a connection name built from the
    // program's own name plus "_usuario".
    arvo::Db own;
    auto check = arvo::signInWithOwnAccount(m_db, m_edusuario->text(), m_edsenha->text(),
                                            m_db.connectionName() + QStringLiteral("_usuario"),
                                            own);
    // Only a granted login swaps connections: the program's connection is closed, and the caller's
    // Db, which m_db refers to, is move-assigned the user's own.
    if (check && *check == arvo::LoginCheck::Granted) {
        m_db.close();
        m_db = std::move(own);
    }
    return check;
}

void TFrmBemVindo::showDatabaseError(const QString& text)
{
    arvo::inform(text, QStringLiteral("Erro"), arvo::MsgIcon::Error);
}

void TFrmBemVindo::endProgram()
{
    // Set before done() so closeEvent accepts and the focus-outs caused by closing run no checks.
    m_mayClose = true;
    QDialog::done(Rejected);
}

void TFrmBemVindo::reject()
{
    // Only ESC in a field or both fields left empty end the dialog (and the program).
    if (m_mayClose)
        QDialog::reject();
}

void TFrmBemVindo::showEvent(QShowEvent* event)
{
    // Centred on the desktop, not on the main window behind it (which may not be laid out yet).
    if (const QScreen* desk = screen())
        move(desk->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TFrmBemVindo::closeEvent(QCloseEvent* event)
{
    // Refuses window-manager close requests until endProgram or a granted login sets m_mayClose.
    if (m_mayClose)
        event->accept();
    else
        event->ignore();
}
