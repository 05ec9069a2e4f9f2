#pragma once

#include "finance/Receipt.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

/// "Recibo": prints a numbered receipt for money received ("Entrada") or paid ("Saida"),
/// records it in the audit trail and, for finance level "5", in the cash account "CX".
class TFrmRecibo : public QDialog
{
    Q_OBJECT
public:
    TFrmRecibo(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
    ~TFrmRecibo() override;

    /// Value, payer and text, as the receivables screen opens it.
    void fill(double value, const QString& name, const QString& text);

    /// F10 look-ups: clients ("Entrada") and suppliers ("Saida"); nothing when not set.
    void setPickers(std::function<std::optional<qint64>()> pickClient,
                    std::function<std::optional<qint64>()> pickSupplier);
    /// Shows the receipt; the print preview unless set.
    void setReceiptViewer(std::function<void(const arvo::ReceiptText&)> viewer)
    {
        m_viewer = std::move(viewer);
    }
    /// The city of the date line.
    void setCity(const QString& city) { m_city = city; }

public Q_SLOTS:
    void FormShow();
    void btconfirmarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    arvo::ReceiptDirection direction() const;
    void mecpfExit();
    void pick();
    void updateHint();

    arvo::Db& m_db;
    QString m_user;
    QString m_city;
    QString m_level;
    bool m_shown = false;
    std::function<std::optional<qint64>()> m_pickClient;
    std::function<std::optional<qint64>()> m_pickSupplier;
    std::function<void(const arvo::ReceiptText&)> m_viewer;

    QLineEdit* mecpf = nullptr;
    QLineEdit* edsacado = nullptr;
    QLineEdit* edvalor = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QRadioButton* rbentrada = nullptr;
    QRadioButton* rbsaida = nullptr;
    QLabel* lbf10 = nullptr;
    QPushButton* btconfirmar = nullptr;
};
