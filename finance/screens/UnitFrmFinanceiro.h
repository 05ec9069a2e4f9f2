#pragma once

#include "finance/screens/FinanceScreens.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace arvo {
class DateField;
namespace finance {
class CostCentrePanel;
}
} // namespace arvo

/// Financeiro - Fluxo Caixa: the cash book of every bank and cash account, with transfers
/// between two accounts and the cost-centre allocations of a movement.
class TFrmFinanceiro : public QDialog
{
    Q_OBJECT
public:
    enum class State { Browse, New, Change };

    TFrmFinanceiro(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    State state() const { return m_state; }
    /// The movements listed by the last filter.
    const arvo::Rows& listed() const { return m_rows; }
    /// The code of the movement shown; 0 when none.
    qint64 shownCode() const;
    /// Asks the reason of a deletion; an input dialog unless replaced.
    arvo::finance::AskText askReason;

public Q_SLOTS:
    void btfiltrarClick();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btcentrocustoClick();
    void btrelatorioClick();
    void btsairClick();
    void edcontaExit();
    void cbcontaExit();
    void edcontrapartidaExit();
    void cbcontrapartidaExit();
    void DBGrid1Click();

private:
    void buildFilter(QLayout* into);
    QWidget* buildData();
    void fillLists();
    void showRow(int row);
    void clearFields();
    void setState(State state);
    void refilter(qint64 positionOn);
    /// Checks an account code field and puts its name in the paired list; false when unknown.
    bool accountCodeLeft(QLineEdit* code, QComboBox* names);
    bool accountNameLeft(QComboBox* names, QLineEdit* code);
    void counterAccountLeft();

    arvo::Db& m_db;
    QString m_user;
    State m_state = State::Browse;
    arvo::Rows m_rows;
    int m_current = -1;

    QLineEdit* medatainicial;
    QLineEdit* medatafinal;
    QLineEdit* edcc;
    QLineEdit* edhistoricoI;
    QPushButton* btfiltrar;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;

    QWidget* P_Dados;
    QLineEdit* edconta;
    QComboBox* cbconta;
    QLineEdit* medata;
    QLineEdit* eddoc;
    QLineEdit* eddocorigem;
    QComboBox* edhistorico;
    QLineEdit* edplanoconta;
    QLabel* lbplanoconta;
    QRadioButton* rbentrada;
    QRadioButton* rbsaida;
    QLineEdit* edvalor;
    QLineEdit* edcontrapartida;
    QComboBox* cbcontrapartida;
    QLabel* lbcodigo;

    QPushButton* btcentrocusto;
    std::unique_ptr<arvo::finance::RecordButtons> m_buttons;
    arvo::finance::CostCentrePanel* p_centrocusto;
    arvo::DateField* m_start;
    arvo::DateField* m_end;
    arvo::DateField* m_date;
};
