#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

/// Plano Contas - Consulta: picks a chart-of-accounts code. The code chosen by a double click
/// goes out through chosen(); the screen that opened the dialog decides where it goes.
class TFrmPlanoContasCons : public QDialog
{
    Q_OBJECT
public:
    TFrmPlanoContasCons(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// Chooses the grid's row `row`, as a double click on it does.
    void choose(int row);

Q_SIGNALS:
    void chosen(const QString& code);

public Q_SLOTS:
    void eddescricaoExit();
    void btincluirClick();
    void DBGrid1DblClick();

private:
    void fill(const QString& filter);

    arvo::Db& m_db;
    QString m_user;
    arvo::Rows m_rows;
    QLineEdit* eddescricao;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};

namespace arvo::finance {

/// Makes `field` a chart-code field: F10 opens the chart look-up and writes the chosen code
/// into it; leaving it with a code looks the code up, shows its name in `name` (when given) or
/// says "Plano de Conta não Localizado" and keeps the focus. An empty field is accepted.
void attachChartLookup(QLineEdit* field, Db& db, const QString& currentUser,
                       QLabel* name = nullptr);

} // namespace arvo::finance
