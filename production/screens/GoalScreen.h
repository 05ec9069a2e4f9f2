#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace arvo {

/// The goal registries: monthly goals per line ("Metas") and the call-centre goals with the
/// amounts paid per life ("Metas Call Center"). Rows are only added and deleted.
class GoalScreen : public QDialog
{
    Q_OBJECT
public:
    /// The rows the grid shows, in its order.
    const Rows& rows() const { return m_rows; }

public Q_SLOTS:
    void btgravarClick();
    void DBGrid1DblClick(const QModelIndex& index);

protected:
    GoalScreen(Db& db, const QString& user, bool callCenter, QWidget* parent);

private:
    void reload();

    Db& m_db;
    QString m_user;
    bool m_callCenter;
    Rows m_rows;
    QLineEdit* mereferencia;
    QComboBox* cbproduto;
    QLineEdit* edqtd;
    QLineEdit* edvlrbb = nullptr;
    QLineEdit* edvlrcc = nullptr;
    QLineEdit* edvlrmeta = nullptr;
    QPushButton* btgravar;
    QPushButton* btcancelar;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};

} // namespace arvo
