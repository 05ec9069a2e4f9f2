#pragma once

#include "finance/CostCentre.h"
#include "finance/screens/FinanceScreens.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace arvo::finance {

/// The cost-centre allocation panel (`p_centrocusto`) that payables and the cash book embed:
/// the allocations of one document, "Inserir" to add one, a double click to remove one with a
/// reason. The host screen says which document it shows through open().
class CostCentrePanel : public QWidget
{
    Q_OBJECT
public:
    CostCentrePanel(Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// Lists the allocations of `host` and shows the panel.
    void open(const CostCentreHost& host);
    /// The allocations listed.
    const Rows& allocations() const { return m_rows; }
    /// Asks the reason of a removal; an input dialog unless replaced.
    AskText askReason;

public Q_SLOTS:
    void btinserirClick();
    void DBGrid1DblClick();
    /// Removes the allocation on grid row `row`, as a double click on it does.
    void removeRow(int row);

private:
    void refresh();

    Db& m_db;
    QString m_user;
    CostCentreHost m_host;
    Rows m_rows;
    QLineEdit* edsigla_transp;
    QLineEdit* edvalorc;
    QPushButton* btinserir;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};

} // namespace arvo::finance
