/*
 * Declares the bank-account dialog: slots named after its buttons and field exits, private helpers
 * for loading, showing and mode changes, and the state they share, namely the loaded rows, the
 * shown index, the mode and the field pointers.
 */
#pragma once

#include "finance/screens/FinanceScreens.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace arvo::finance {
class MonthTable;
}

/// Financeiro - Contas Correntes: bank and cash accounts with the yearly balance table and the
/// start of a new financial year.
class TFrmContasCorrentes : public QDialog
{
    Q_OBJECT
public:
    // Browse shows read-only rows, New allows typing a code, and Change edits everything but the
    // code.
    enum class State { Browse, New, Change };

    TFrmContasCorrentes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    State state() const { return m_state; }

public Q_SLOTS:
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btsairClick();
    void btiniciarClick();
    void EdContaExit();
    void EdSaldoAntExit();
    void edanoExit();

private:
    void reload(const QString& positionOn);
    void showRow(int row);
    void showYear();
    void setState(State state);
    void cancelEdit();
    QLineEdit* field(const QString& name, int maxLength, int width);

    arvo::Db& m_db;
    QString m_user;
    State m_state = State::Browse;
    arvo::Rows m_rows;
    // Index into m_rows of the shown account; -1 when none is shown.
    int m_current = -1;

    QLineEdit* EdConta;
    QLineEdit* EdDescricao;
    QLineEdit* EdCarteira;
    QLineEdit* EdNossoNum;
    QLineEdit* EdConvenio;
    QLineEdit* EdBanco;
    QLineEdit* EdAgencia;
    QLineEdit* EdAgenciaD;
    QLineEdit* EdCC;
    QLineEdit* EdCCD;
    QLineEdit* edagcc;
    QLineEdit* edagccD;
    QLineEdit* edpath;
    QLineEdit* EdSaldoAnt;
    QLineEdit* edano;
    arvo::finance::MonthTable* m_months;
    QPushButton* btiniciar;
    std::unique_ptr<arvo::finance::RecordButtons> m_buttons;
    // Fields that setState toggles and that are cleared when no row is shown; edano is not among
    // them.
    QList<QLineEdit*> m_editable;
};
