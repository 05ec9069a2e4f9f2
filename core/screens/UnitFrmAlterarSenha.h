#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

/// The change-password dialog (Ferramentas ▸ Alterar Senha): the logged-in user replaces his
/// own password.
class TFrmAlterarSenha : public QDialog
{
    Q_OBJECT
public:
    TFrmAlterarSenha(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

public Q_SLOTS:
    void edsenhaatualExit();
    void btconfirmarClick();

private:
    arvo::Db& m_db;
    QString m_user;
    QLineEdit* edsenhaatual;
    QLineEdit* ednovasenha;
    QLineEdit* edconfirmarsenha;
    QPushButton* btconfirmar;
    QPushButton* btcancelar;
};
