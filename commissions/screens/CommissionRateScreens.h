/*
 * Declares three Qt dialogs that edit commission schedules. Each dialog holds a reference to an
 * `arvo::Db`, the `Rows` from its last query and a `QStandardItemModel` that feeds its table view.
 * The rate fields of each dialog sit in a fixed-size array of line edits that is value-initialised
 * to null pointers. `TFrmComPersonal` also asks the user for the copy's base date through a
 * replaceable callback, and exposes its loaded rows.
 */
#pragma once

#include "commissions/CommissionRates.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

/// "Comissão de Seguradora/Corretora": what each insurer pays the brokerage per line.
class TFrmComSeguradoraCorretora : public QDialog
{
    Q_OBJECT
public:
    TFrmComSeguradoraCorretora(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

public Q_SLOTS:
    void btgravarClick();
    void DBGrid1DblClick(const QModelIndex& index);

private:
    void reload();

    // A reference, not a copy, so the `Db` passed to the constructor must outlive the dialog.
    arvo::Db& m_db;
    QString m_user;
    arvo::Rows m_rows;
    QComboBox* cbseguradora;
    QComboBox* cbtipo;
    // Five edits, null until the constructor creates them; the `{}` initialiser guarantees null
    // rather than garbage before then.
    std::array<QLineEdit*, 5> edcom{};
    QCheckBox* chvitalicio;
    QPushButton* btgravar;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};

/// "Comissionamento Personalizado": each producer's schedule and its copy into proposals.
class TFrmComPersonal : public QDialog
{
    Q_OBJECT
public:
    TFrmComPersonal(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// Asks for the base date of the copy; nullopt when cancelled. An input dialog unless replaced.
    std::function<std::optional<QString>()> askBaseDate;
    // Returns a reference to the member itself, so its contents change whenever `m_rows` is
    // reassigned.
    const arvo::Rows& rows() const { return m_rows; }

public Q_SLOTS:
    void btnovoClick();
    void btgravarClick();
    void btexcluirClick();
    void AtualizarComissoesClick();
    void ReconectarClick();
    void reload();

private:
    arvo::PersonalRateInput input() const;
    void fillGrid();

    arvo::Db& m_db;
    QString m_user;
    arvo::Rows m_rows;
    QComboBox* cbseguradora;
    QComboBox* cbvendedor;
    QComboBox* cbproduto;
    QComboBox* cbtipoprod;
    QComboBox* cbadministradora;
    // Six rate edits here, one more than the insurer/brokerage screen; the array size fixes how
    // many values the dialog reads and shows.
    std::array<QLineEdit*, 6> edcom{};
    QPushButton* btnovo;
    QPushButton* btgravar;
    QPushButton* btexcluir;
    QPushButton* btcancelar;
    QProgressBar* Gauge1;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};

/// "Alterar Comissões": one proposal's rates and discount, and the F12 / F11 batch fills.
class TFrmAlterarComissoes : public QDialog
{
    Q_OBJECT
public:
    TFrmAlterarComissoes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

public Q_SLOTS:
    void search();
    void btgravarClick();
    void fillDefaults();
    void fillDiscounts();

protected:
    // Receives the events of every widget this dialog is installed on as a filter; returning true
    // swallows the event before that widget sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();

    arvo::Db& m_db;
    arvo::Rows m_rows;
    QRadioButton* rbProposta;
    QRadioButton* rbnome;
    QRadioButton* rbVendedor;
    QLineEdit* edpesquisa;
    std::array<QLineEdit*, 6> edcom{};
    QLineEdit* eddesccom;
    QPushButton* btgravar;
    QPushButton* BitBtn1;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};
