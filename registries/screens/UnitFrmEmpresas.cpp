/*
 * Runs the company (Matriz/Filiais) registry as a RegistryScreen driven by a declaration of
 * fields, grid columns, search options and save, delete and in-use callbacks. The constructor then
 * looks up the CNPJ/CPF, name and city line edits by column to add behaviour the declaration
 * cannot express. The document field switches between two forms: a bare 0–14 digit validator while
 * it is being edited or a record is new, and a CPF or CNPJ input mask, chosen by digit count, when
 * a record is shown or the field is left. An event filter turns focus changes on the document and
 * city fields into their enter and exit handlers.
 */
#include "registries/screens/UnitFrmEmpresas.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "registries/Companies.h"
#include "registries/NameFilter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace arvo;

namespace {

// Builds a plain declared field from a column, a widget object name, a label, a maximum length and
// a required-field message, leaving the other RegistryField settings at their defaults.
RegistryField text(const char* column, const char* object, const char* label, int maxLength,
                   const char* required = "")
{
    RegistryField f;
    f.column = QString::fromUtf8(column);
    f.objectName = QString::fromUtf8(object);
    f.label = QString::fromUtf8(label);
    f.maxLength = maxLength;
    f.requiredMessage = QString::fromUtf8(required);
    return f;
}

// Masked fields keep the case the user typed and are stored as digits, with the mask taken from
// masks.
RegistryField masked(const char* column, const char* object, const char* label, const char* mask)
{
    RegistryField f = text(column, object, label, 0);
    f.upper = false;
    f.digits = true;
    f.inputMask = QString::fromLatin1(mask);
    return f;
}

// The text is lowercased rather than uppercased, which suits e-mail and home page addresses.
RegistryField lowerCase(const char* column, const char* object, const char* label, int maxLength)
{
    RegistryField f = text(column, object, label, maxLength);
    f.upper = false;
    f.lower = true;
    return f;
}

} // namespace

RegistryDecl TFrmEmpresas::declaration()
{
    RegistryDecl d;
    d.table = companiesTable();
    d.caption = QStringLiteral("Cadastro de  Matriz/Filiais");
    d.selectMessage = QStringLiteral("Selecione uma Empresa");
    d.deleteCaption = QStringLiteral("Velmor");
    // Deletion is confirmed with Yes, No and Cancel buttons under the declared caption.
    d.deleteButtons = MsgButtons::YesNoCancel;
    d.dataKeys = true;
    d.listingReport = false;
    d.emptyAfterDelete = true;

    // Fourteen digits fits a CNPJ, the longer of the two document kinds.
    RegistryField document = text("cnpj_cpf", "mecgc", "CNPJ/CPF", 14,
                                  "CNPJ/CPF da Empresa Deve Ser Preenchido");
    document.upper = false;
    document.digits = true;
    RegistryField code = text("codigo", "EdCodigo", "Código", 0);
    code.readOnly = true;
    // The state column holds a two-letter code, chosen from these three only.
    RegistryField state = text("estado", "cbestado", "Estado", 2);
    state.choices = {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")};
    d.fields = {document,
                text("ie_rg", "edie", "I.E./RG", 15),
                code,
                text("nome", "ednome", "Cliente", 70, "Nome da Empresa Deve Ser Preenchido"),
                text("contato", "EdContato", "Contato", 30),
                text("fantasia", "EdFantasia", "Fantasia", 50),
                text("endereco", "EdEndereco", "Endereço", 70,
                     "Endereço da Empresa Deve Ser Preenchido"),
                text("bairro", "EdBairro", "Bairro", 30, "Bairro da Empresa Deve Ser Preenchido"),
                text("cidade", "EdCidade", "Cidade", 30, "Cidade da Empresa Deve Ser Preenchido"),
                state,
                masked("cep", "mecep", "CEP", masks::kCep),
                masked("fone1", "mefone1", "Telefones", masks::kPhone),
                masked("fone2", "mefone2", "", masks::kPhone),
                masked("fone3", "mefone3", "", masks::kPhone),
                lowerCase("email", "Edemail", "E-mail", 60),
                lowerCase("homepage", "edhome", "Home Page", 40)};
    d.grid = {{QStringLiteral("Código"), QStringLiteral("codigo")},
              {QStringLiteral("Nome"), QStringLiteral("nome")},
              {QStringLiteral("Fantasia"), QStringLiteral("fantasia")},
              {QStringLiteral("Cidade"), QStringLiteral("cidade")},
              {QStringLiteral("CNPJ/CPF"), QStringLiteral("cnpj_cpf")},
              {QStringLiteral("Endereço"), QStringLiteral("endereco")},
              {QStringLiteral("Telefone"), QStringLiteral("fone1")}};
    d.searchOptions = {SearchOption::Codigo, SearchOption::Nome, SearchOption::Fantasia,
                       SearchOption::CnpjCpf, SearchOption::Geral};
    d.inUse = [](Db& db, qint64 key) { return companyInUse(db, key); };
    // Each save is stamped with screenToday(), and the key is empty for a new company.
    d.save = [](Db& db, std::optional<qint64> key, const QVariantMap& values,
                const QString& user) { return saveCompany(db, key, values, user, screenToday()); };
    // Deletion reads the code, name and document from the row being shown.
    d.remove = [](Db& db, const Row& company, const QString& user) {
        return deleteCompany(db, company["codigo"].toLongLong(), company["nome"].toString(),
                             company["cnpj_cpf"].toString(), user);
    };
    return d;
}

TFrmEmpresas::TFrmEmpresas(Db& db, const QString& currentUser, QWidget* parent)
    : RegistryScreen(db, currentUser, declaration(), parent), m_db(db),
      mecgc(field(QStringLiteral("cnpj_cpf"))), ednome(field(QStringLiteral("nome"))),
      EdCidade(field(QStringLiteral("cidade")))
{
    // Both fields need the filter so their focus changes reach eventFilter.
    for (QLineEdit* f : {mecgc, EdCidade})
        f->installEventFilter(this);
    // Accented letters typed in the name turn plain; digits and punctuation are dropped.
    rewriteTyping(ednome, nameFieldText);
    // Every shown record gets its document masked, and entering New removes the mask so a fresh
    // number is typed as bare digits.
    connect(this, &RegistryScreen::recordShown, this, &TFrmEmpresas::maskDocument);
    connect(this, &RegistryScreen::stateChanged, this, [this](State s) {
        if (s == State::New)
            unmaskDocument();
    });
    // Applies the right form to whatever the field holds at start-up.
    maskDocument();
}

void TFrmEmpresas::unmaskDocument()
{
    // The digits are read before the mask is cleared, so punctuation from the old mask is dropped
    // and the number survives.
    const QString digits = digitsOnly(mecgc->text());
    mecgc->setInputMask(QString());
    // The validator is parented to the field, so the field owns and deletes it.
    mecgc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}")),
                                                        mecgc));
    mecgc->setText(digits);
}

void TFrmEmpresas::maskDocument()
{
    const QString digits = digitsOnly(mecgc->text());
    // A blank field gets the digit validator instead of a mask.
    if (digits.isEmpty()) {
        unmaskDocument();
        return;
    }
    mecgc->setValidator(nullptr);
    // The digit count picks the mask: 11 digits get the CPF mask, 14 get the CNPJ mask.
    mecgc->setInputMask(QString::fromLatin1(digits.size() < 12 ? masks::kCpf : masks::kCnpj));
    mecgc->setText(digits);
}

// Returns false when the typed document is rejected; in Browse or on a blank field nothing is
// checked.
bool TFrmEmpresas::mecgcExit()
{
    if (state() == State::Browse)
        return true;
    const QString digits = digitsOnly(mecgc->text());
    if (digits.isEmpty())
        return true;
    if (!companyDocumentLengthOk(digits)) {
        messages().show(QStringLiteral("CPF/CNPJ Inválido!"), QStringLiteral("Atenção"),
                        MsgIcon::Error, MsgButtons::Ok);
        // Focus is put back on a zero-delay timer so it runs after the current focus change has
        // finished.
        QTimer::singleShot(0, mecgc, [f = mecgc]() { f->setFocus(); });
        return false;
    }
    // The duplicate check runs only while the name is still blank, so it fires before data is
    // typed for a company.
    if (ednome->text().trimmed().isEmpty()) {
        auto exists = companyDocumentExists(m_db, digits);
        if (!exists) {
            showError(exists.error());
            return false;
        }
        if (exists.value()) {
            messages().show(QStringLiteral("Registro já cadastrado!"), {}, MsgIcon::None,
                            MsgButtons::Ok);
            // A document that already exists ends the screen through the exit button's handler.
            btsairClick();
            return true;
        }
    }
    maskDocument();
    return true;
}

void TFrmEmpresas::EdCidadeEnter()
{
    // Prefills a default city only when the field is empty, editable and a record is being added
    // or changed.
    if (EdCidade->text().isEmpty() && !EdCidade->isReadOnly() && state() != State::Browse) {
        EdCidade->setText(QStringLiteral("SAO LUIS"));
        EdCidade->selectAll();
        // A mouse click places the caret after the focus arrives.
        QTimer::singleShot(0, EdCidade, [f = EdCidade]() { f->selectAll(); });
    }
}

void TFrmEmpresas::EdCidadeExit()
{
    const QString plain = withoutAccents(EdCidade->text());
    // Writes the field back only when stripping accents changed the text.
    if (plain != EdCidade->text())
        EdCidade->setText(plain);
}

bool TFrmEmpresas::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a menu is not leaving the field.
        const bool leaving = reason != Qt::ActiveWindowFocusReason &&
                             reason != Qt::PopupFocusReason && !focusGoesToExit();
        // m_leaving stops a focus-out raised while mecgcExit is running from calling it again.
        if (leaving && watched == mecgc && !m_leaving) {
            m_leaving = true;
            mecgcExit();
            m_leaving = false;
        } else if (leaving && watched == EdCidade) {
            EdCidadeExit();
        }
    }
    // Gaining focus unmasks the document for editing, except in Browse.
    if (type == QEvent::FocusIn) {
        if (watched == mecgc && state() != State::Browse)
            unmaskDocument();
        else if (watched == EdCidade)
            EdCidadeEnter();
    }
    // Events are always passed on to the base filter, so none are consumed here.
    return RegistryScreen::eventFilter(watched, event);
}
