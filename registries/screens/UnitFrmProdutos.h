#pragma once

#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

/// The products (Cadastro ▸ Produtos): a name tied to an insurer, with its active flag and
/// commission.
class TFrmProdutos : public QDialog
{
    Q_OBJECT
public:
    TFrmProdutos(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// 1 after Novo, 0 after Alterar.
    int mode() const { return m_mode; }
    bool browsing() const { return m_browsing; }
    const arvo::Rows& rows() const { return m_rows; }
    /// The product of the grid's current row.
    std::optional<qint64> selectedKey() const;

    /// The commission input box; tests answer it. Returns the text, or nothing on Cancel.
    using CommissionPrompt = std::function<std::optional<QString>(QWidget* parent)>;
    void setCommissionPrompt(CommissionPrompt prompt) { m_prompt = std::move(prompt); }

public Q_SLOTS:
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btsairClick();
    void DBGrid1CellClick();
    /// Leaving "Seguradora": false (and the focus stays) when no client has that trade name.
    bool cbseguradoraExit();
    void DBGrid1F11();
    void DBGrid1F12();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBrowsing(bool browsing);
    void refresh(std::optional<qint64> select = std::nullopt);
    void clearFields();

    arvo::Db& m_db;
    QString m_user;
    int m_mode = 0;
    bool m_browsing = true;
    arvo::Rows m_rows;
    CommissionPrompt m_prompt;

    QWidget* pndados;
    QComboBox* cbseguradora;
    QLineEdit* ednome;
    QPushButton* btnovo;
    QPushButton* btgravar;
    QPushButton* btalterar;
    QPushButton* btexcluir;
    QPushButton* btrelatorio;
    QPushButton* btsair;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};
