#pragma once

#include "platform/db/Db.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace arvo {
class DateField;
}

/// Movimentação ▸ Baixar/Antecipar Parcela Manualmente: writes off, anticipates or pays one
/// commission installment of one proposal by hand.
class TFrmBaixarParcManual : public QDialog
{
    Q_OBJECT
public:
    TFrmBaixarParcManual(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
    ~TFrmBaixarParcManual() override;

    /// The proposal of the grid's current row; 0 when none is listed.
    int currentProposal() const;

public Q_SLOTS:
    void edpesquisaExit();
    void edparcelaExit();
    void DBGrid1CellClick(int row, int column);
    void chanteciparClick();
    void btgravarClick();
    void btAnteciparClick();

private:
    void search();
    void clearFields();
    bool checkInstallment();
    void run(bool writeOff);

    arvo::Db& m_db;
    QString m_user;
    QRadioButton* rbProposta;
    QRadioButton* rbnome;
    QRadioButton* rbContrato;
    QLineEdit* edpesquisa;
    QTableWidget* DBGrid1;
    QLineEdit* edparcela;
    QLineEdit* edvlrparcela;
    QComboBox* cbconta;
    QLineEdit* mepagto;
    QLineEdit* ednfatura;
    QPushButton* btgravar;
    QPushButton* btAntecipar;
    QCheckBox* chantecipar;
    QPushButton* BitBtn1;
    arvo::DateField* m_date;
};
