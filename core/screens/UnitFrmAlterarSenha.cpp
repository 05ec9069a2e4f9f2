/*
 * Dialog in which the logged-in user replaces his own password using three password fields.
 * Leaving the current-password field checks it straight away. Confirmar passes all three texts to
 * changePassword and turns each PasswordChange outcome into a message and a focus move, closing
 * only on success. Cancelar just rejects. Database errors from either check go through showError
 * and leave the fields as they were typed.
 */
#include "core/screens/UnitFrmAlterarSenha.h"

#include "core/Password.h"
#include "core/Users.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");


} // namespace

TFrmAlterarSenha::TFrmAlterarSenha(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Alterar Senha"));
    edsenhaatual = passwordField(QStringLiteral("edsenhaatual"));
    ednovasenha = passwordField(QStringLiteral("ednovasenha"));
    edconfirmarsenha = passwordField(QStringLiteral("edconfirmarsenha"));
    // This early check runs only when the current-password field is left; Confirmar checks
    // everything again through changePassword.
    onFieldExit(edsenhaatual, [this]() { edsenhaatualExit(); });

    btconfirmar = new QPushButton(QStringLiteral("&Confirmar"));
    btconfirmar->setObjectName(QStringLiteral("btconfirmar"));
    // Neither button becomes the default, so Enter stays with FieldConventions' move to the next
    // field and never presses Confirmar.
    btconfirmar->setAutoDefault(false);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmAlterarSenha::btconfirmarClick);
    btcancelar = new QPushButton(QStringLiteral("Cancela&r"));
    btcancelar->setObjectName(QStringLiteral("btcancelar"));
    btcancelar->setAutoDefault(false);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Senha Atual"), edsenhaatual);
    form->addRow(QStringLiteral("Nova Senha"), ednovasenha);
    form->addRow(QStringLiteral("Confirmar Senha"), edconfirmarsenha);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btconfirmar);
    buttons->addWidget(btcancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Installed last, because install only hooks the children that exist when it runs.
    FieldConventions::install(this);
}

void TFrmAlterarSenha::edsenhaatualExit()
{
    // An empty field is skipped, so tabbing through without typing shows no message.
    if (edsenhaatual->text().isEmpty())
        return;
    auto matches = currentPasswordMatches(m_db, m_user, edsenhaatual->text());
    if (!matches) {
        showError(matches.error());
        return;
    }
    if (!*matches) {
        messages().show(QStringLiteral("Senha Inválida"), kCaption, MsgIcon::Information,
                        MsgButtons::Ok);
        edsenhaatual->clear();
        // The field is cleared and refocused, so the current password has to be typed again before
        // moving on.
        refocusLater(edsenhaatual);
    }
}

void TFrmAlterarSenha::btconfirmarClick()
{
    // Every rule lives in changePassword: whether the current password matches, whether the new
    // ones agree, and the required, length and user checks. This slot only reacts to the outcome.
    auto outcome = changePassword(m_db, m_user, edsenhaatual->text(), ednovasenha->text(),
                                  edconfirmarsenha->text());
    if (!outcome) {
        showError(outcome.error());
        return;
    }
    switch (*outcome) {
    case PasswordChange::Changed:
        messages().show(QStringLiteral("Senha alterada com Sucesso"), kCaption,
                        MsgIcon::Information, MsgButtons::Ok);
        // The dialog is accepted only when the password was actually changed.
        accept();
        return;
    case PasswordChange::WrongCurrent:
        messages().show(QStringLiteral("Senha Inválida"), kCaption, MsgIcon::Information,
                        MsgButtons::Ok);
        edsenhaatual->clear();
        edsenhaatual->setFocus();
        return;
    case PasswordChange::Different:
        messages().show(QStringLiteral("Senhas diferentes"), kCaption, MsgIcon::Information,
                        MsgButtons::Ok);
        // When the new passwords differ, all three fields are cleared and entry starts again at
        // the current password.
        edsenhaatual->clear();
        ednovasenha->clear();
        edconfirmarsenha->clear();
        edsenhaatual->setFocus();
        return;
    case PasswordChange::NewRequired:
        messages().show(QStringLiteral("Senha Obrigatória"), kCaption, MsgIcon::Warning,
                        MsgButtons::Ok);
        // For a missing or too-long new password the texts are kept and the focus goes to the
        // new-password field.
        ednovasenha->setFocus();
        return;
    case PasswordChange::TooLong:
        messages().show(passwordTooLongText(), kCaption, MsgIcon::Warning, MsgButtons::Ok);
        ednovasenha->setFocus();
        return;
    case PasswordChange::UnknownUser:
        messages().show(QStringLiteral("Usuário não cadastrado"), kCaption, MsgIcon::Warning,
                        MsgButtons::Ok);
        return;
    }
}
