/*
 * Issues a receipt from a dialog that collects the direction (Entrada or Saida), the payer's
 * CPF/CNPJ and name, a value and the "Referente" text. On first show the user's finance level is
 * read into m_level; it picks the default direction and, when it is "2", stops the document
 * look-up on leaving the CPF field. F10 in the CPF or name field runs the client or supplier
 * picker given by setPickers, chosen by the current direction, and fills both fields from the
 * party found. fill can preset value, name and text before the dialog is shown. Confirming
 * validates, loads the office parameters, calls issueReceipt, then shows the result through
 * m_viewer or the receipt print preview.
 */
#include "finance/screens/UnitFrmRecibo.h"

#include "core/AppConfig.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "finance/Receivables.h"
#include "platform/report/ReceiptPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arvo;

// The receipt city is read from the configuration once, here, and goes into every receipt this
// dialog issues.
TFrmRecibo::TFrmRecibo(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser), m_city(AppConfig::load().receiptCity)
{
    setObjectName(QStringLiteral("FrmRecibo"));
    setWindowTitle(QStringLiteral("Recibo"));
    resize(720, 380);
    auto* v = new QVBoxLayout(this);
    auto* kind = new QGroupBox(QStringLiteral("Tipo Movimento"));
    auto* kh = new QHBoxLayout(kind);
    rbentrada = new QRadioButton(QStringLiteral("Entrada"));
    rbsaida = new QRadioButton(QStringLiteral("Saida"));
    rbentrada->setObjectName(QStringLiteral("rbentrada"));
    rbsaida->setObjectName(QStringLiteral("rbsaida"));
    kh->addWidget(rbentrada);
    kh->addWidget(rbsaida);
    kh->addStretch();
    v->addWidget(kind);

    auto* g = new QGridLayout;
    mecpf = new QLineEdit;
    mecpf->setObjectName(QStringLiteral("mecpf"));
    mecpf->setMaxLength(14);
    // No validator, so any characters are accepted; punctuation is stripped by digitsOnly wherever
    // the document is used.
    mecpf->setValidator(nullptr);
    mecpf->setMaximumWidth(160);
    edsacado = upperCaseField(QStringLiteral("edsacado"), 70);
    edvalor = new QLineEdit;
    edvalor->setObjectName(QStringLiteral("edvalor"));
    edvalor->setMaximumWidth(160);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    lbf10 = new QLabel;
    lbf10->setObjectName(QStringLiteral("lbf10"));
    lbf10->setMinimumWidth(200);
    g->addWidget(new QLabel(QStringLiteral("CPF/CNPJ")), 0, 0);
    g->addWidget(mecpf, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nome")), 1, 0);
    g->addWidget(edsacado, 1, 1);
    g->addWidget(lbf10, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Valor R$")), 2, 0);
    g->addWidget(edvalor, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Referente")), 3, 0, Qt::AlignTop);
    g->addWidget(Memo1, 3, 1, 1, 2);
    v->addLayout(g);
    btconfirmar = new QPushButton(QStringLiteral("&Confirmar"));
    btconfirmar->setObjectName(QStringLiteral("btconfirmar"));
    btconfirmar->setAutoDefault(false);
    auto* bh = new QHBoxLayout;
    bh->addStretch();
    bh->addWidget(btconfirmar);
    v->addLayout(bh);

    FieldConventions::install(this);
    makeMoneyField(edvalor);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmRecibo::btconfirmarClick);
    connect(rbentrada, &QRadioButton::toggled, this, [this] { updateHint(); });
    onFieldExit(mecpf, [this] { mecpfExit(); });
    // Both fields send key presses through eventFilter, where F10 opens the party picker.
    mecpf->installEventFilter(this);
    edsacado->installEventFilter(this);
    // rbentrada's toggled handler does not fire here, since it stays unchecked, so the hint label
    // stays empty until FormShow calls updateHint.
    rbsaida->setChecked(true);
}

TFrmRecibo::~TFrmRecibo() = default;

void TFrmRecibo::fill(double value, const QString& name, const QString& text)
{
    edvalor->setText(moneyForDisplay(value));
    edsacado->setText(name);
    Memo1->setPlainText(text);
}

void TFrmRecibo::setPickers(std::function<std::optional<qint64>()> pickClient,
                            std::function<std::optional<qint64>()> pickSupplier)
{
    m_pickClient = std::move(pickClient);
    m_pickSupplier = std::move(pickSupplier);
}

void TFrmRecibo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The guard makes FormShow run on the first show only, so showing the dialog again keeps the
    // chosen direction and the typed fields.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmRecibo::FormShow()
{
    auto level = financeLevel(m_db, m_user);
    // A failed level look-up leaves the level empty, which selects Saida and allows the document
    // look-up.
    m_level = level ? *level : QString();
    (m_level == QLatin1String("2") ? rbentrada : rbsaida)->setChecked(true);
    updateHint();
    mecpf->setFocus();
}

ReceiptDirection TFrmRecibo::direction() const
{
    return rbentrada->isChecked() ? ReceiptDirection::In : ReceiptDirection::Out;
}

void TFrmRecibo::updateHint()
{
    lbf10->setText(rbentrada->isChecked() ? QStringLiteral("F10 para Consultar Cliente")
                                          : QStringLiteral("F10 para Consultar Fornecedor"));
}

bool TFrmRecibo::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == mecpf || watched == edsacado) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
        // Returning true consumes F10 so the field never receives it.
        pick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmRecibo::pick()
{
    // The picker follows the direction at the moment F10 is pressed: Entrada uses the client
    // picker, Saida the supplier picker.
    const auto& picker = direction() == ReceiptDirection::In ? m_pickClient : m_pickSupplier;
    if (!picker)
        return;
    const auto code = picker();
    // An unset picker or a cancelled pick leaves both fields untouched.
    if (!code)
        return;
    auto party = receiptPartyByCode(m_db, direction(), *code);
    if (!party) {
        showError(party.error());
        return;
    }
    // A party that is not found leaves the fields as they were; a found one overwrites both name
    // and document.
    if (party->has_value()) {
        edsacado->setText((**party).name);
        mecpf->setText((**party).document);
    }
}

void TFrmRecibo::mecpfExit()
{
    // For example "123.456.789-00" becomes "12345678900"; an empty result returns before the memo
    // is touched.
    const QString digits = digitsOnly(mecpf->text());
    if (digits.isEmpty())
        return;
    // The memo is cleared on every non-empty document, even at level "2", where the name look-up
    // is then skipped.
    Memo1->clear();
    if (m_level == QLatin1String("2"))
        return;
    auto name = receiptPartyByDocument(m_db, direction(), digits);
    if (!name) {
        showError(name.error());
        return;
    }
    if (name->has_value())
        edsacado->setText(**name);
}

void TFrmRecibo::btconfirmarClick()
{
    const auto value = moneyFromText(edvalor->text());
    // A value that is typed but does not parse fails just like an empty one; focus goes to the
    // name when it is empty, otherwise to the value.
    if (edvalor->text().trimmed().isEmpty() || !value || edsacado->text().trimmed().isEmpty()) {
        messages().show(QStringLiteral("Preencha o Nome e o Valor!"), QStringLiteral("Atenção"),
                        MsgIcon::Information, MsgButtons::Ok);
        (edsacado->text().trimmed().isEmpty() ? edsacado : edvalor)->setFocus();
        return;
    }
    auto office = loadParameters(m_db);
    if (!office) {
        showError(office.error());
        return;
    }
    ReceiptInput in;
    in.direction = direction();
    // The document is stored as digits only and the name trimmed, while the memo text is passed as
    // typed.
    in.document = digitsOnly(mecpf->text());
    in.name = edsacado->text().trimmed();
    in.valor = *value;
    in.referente = Memo1->toPlainText();
    in.financeLevel = m_level;
    in.city = m_city;
    in.date = screenToday();
    auto receipt = issueReceipt(m_db, in, *office, m_user);
    if (!receipt) {
        showError(receipt.error());
        return;
    }
    // A viewer set on the dialog replaces the print preview; either way the dialog stays open.
    if (m_viewer)
        m_viewer(*receipt);
    else
        report::previewReceipt({receipt->title, receipt->amount, receipt->body, receipt->dateLine,
                                receipt->signature, receipt->signatureDoc},
                               this);
    // Focus returns to the CPF field with its text selected, ready for the next receipt.
    mecpf->setFocus();
    mecpf->selectAll();
}
