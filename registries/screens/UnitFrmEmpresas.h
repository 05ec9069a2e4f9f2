#pragma once

#include "core/screens/RegistryScreen.h"

class QLineEdit;

/// The brokerage's head office and branches (Cadastro ▸ Matriz/Filiais).
class TFrmEmpresas : public arvo::RegistryScreen
{
    Q_OBJECT
public:
    TFrmEmpresas(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// The registry as the screen declares it (fields, grid, search options, rules).
    static arvo::RegistryDecl declaration();

public Q_SLOTS:
    /// Leaving CNPJ/CPF: checks the length, refuses a document already registered while a new
    /// record is typed, and sets the CPF or CNPJ mask. False when the focus must stay.
    bool mecgcExit();
    void EdCidadeEnter();
    void EdCidadeExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void maskDocument();
    void unmaskDocument();

    arvo::Db& m_db;
    QLineEdit* mecgc;
    QLineEdit* ednome;
    QLineEdit* EdCidade;
    bool m_leaving = false;
};
