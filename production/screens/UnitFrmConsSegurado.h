#pragma once

#include "platform/db/Db.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

/// The insured look-up ("Consulta Segurado"): lists seguros_clientes by name or document. As a
/// picker (F10 in the seller ledger's insured field) Enter on a row chooses it and closes.
class TFrmConsSegurado : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConsSegurado(arvo::Db& db, QWidget* parent = nullptr);

    /// Picker mode: Enter on a grid row chooses it and closes the screen with OK.
    void setPicker(bool picker) { m_picker = picker; }
    std::optional<qint64> chosenKey() const { return m_chosen; }
    /// Opens the look-up modally as a picker; the chosen insured's code, or nothing.
    static std::optional<qint64> pick(arvo::Db& db, QWidget* parent);

    const arvo::Rows& rows() const { return m_rows; }

public Q_SLOTS:
    void edpesquisaExit();
    void rbgeralClick();
    void DBGrid1KeyPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid();

    arvo::Db& m_db;
    bool m_picker = false;
    std::optional<qint64> m_chosen;
    arvo::Rows m_rows;
    QLineEdit* edpesquisa;
    QRadioButton* rbnome;
    QRadioButton* rbcnpj;
    QRadioButton* rbgeral;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
    QPushButton* btsair;
};
