/*
 * Declares the chart-of-accounts dialog: its three states, the slots its buttons and fields call,
 * and the rows m_rows that both the grid model and the form mirror.
 */
#pragma once

#include "finance/screens/FinanceScreens.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace arvo::finance {
class MonthTable;
}

/// Plano de Contas: the chart of accounts, its codes by level, names and month totals.
class TFrmPlanoContas : public QDialog
{
    Q_OBJECT
public:
    // Browse only shows rows. New lets both the code and the name be typed, while Change allows
    // only the name.
    enum class State { Browse, New, Change };

    TFrmPlanoContas(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    State state() const { return m_state; }
    /// The code shown (digits only).
    QString shownCode() const;

public Q_SLOTS:
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btsairClick();
    void dbclassificacaoExit();
    void eddescricaoEnter();
    void eddescricaoExit();
    void DBGrid1Click();

private:
    void reload(const QString& positionOn);
    void showRow(int row);
    void setState(State state);
    void cancelEdit();

    arvo::Db& m_db;
    QString m_user;
    State m_state = State::Browse;
    arvo::Rows m_rows;
    // This is the index into m_rows that the form shows; -1 means no row.
    int m_current = -1;

    // These have no initialiser, so they must be assigned in the constructor before any use.
    QLineEdit* dbclassificacao;
    QLineEdit* eddescricao;
    QLineEdit* edsaldoant;
    arvo::finance::MonthTable* m_months;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
    // Unlike the widgets, the button set is owned here and freed with the dialog.
    std::unique_ptr<arvo::finance::RecordButtons> m_buttons;
};
