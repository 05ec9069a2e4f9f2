#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// A code and the name a drop-down shows for it.
struct NamedCode
{
    QString code; ///< integer keys as text; bank accounts keep their text key
    QString name;
};

/// The drop-downs of the ledger screen, each ordered by name.
struct LedgerChoices
{
    QList<NamedCode> insurers;  ///< clientes: codigo, fantasia
    QList<NamedCode> accounts;  ///< contascorrente: conta, descricao
    QList<NamedCode> producers; ///< fornecedores of tipo 'J': codigo, apelido
    QList<NamedCode> branches;  ///< empresas: codigo, fantasia
    QHash<int, QString> nicknames; ///< apelido of every fornecedores row (sellers too)
};

Result<LedgerChoices> loadLedgerChoices(Db& db);

/// The account owner's registry row as the statement, the receipt and the e-mail use it.
struct ProducerAccount
{
    int code = 0;
    QString nome;
    QString apelido;
    QString cpf;
    QString banco;
    QString agencia;
    QString cc;
    QString tipocc; ///< "S" current account, otherwise savings
    QString email;
};

/// The producer with `code`, or nothing when it is not registered.
Result<std::optional<ProducerAccount>> loadProducerAccount(Db& db, int code);

/// What a deleted ledger row was, for its audit row.
struct LedgerRowInfo
{
    int code = 0;
    bool credit = false;   ///< the credit is above 0
    QString insuredName;
    qint64 favorecido = 0; ///< the insured code shown (0 when empty)
    double valor = 0;
    QString obs;
};

/// "Excluir": the audit row "E" ("Crédito " or "Dédito " + the insured's name, cut to 60) and
/// the deletion, together.
Status deleteLedgerRow(Db& db, const LedgerRowInfo& row, const QString& user);

/// The raw view's deletion: audit "Exclusao do Crédito" / "Exclusão do Dédito" with the row's
/// insured and amount, then the row, together.
Status deleteRawLedgerRow(Db& db, int code, bool credit, qint64 segurado, double valor,
                          const QString& user);

/// Undoing a statement import: every ledger row of `insurer` dated `date`, of every producer,
/// with one audit row "Data: dd/mm/yyyy - Seguradora: name". Returns the rows deleted.
Result<qint64> deleteStatementDay(Db& db, int insurer, const QDate& date,
                                  const QString& insurerName, const QString& user);

/// One listed row as "Excluir a consulta filtrada" needs it.
struct ListedRow
{
    int code = 0;
    QDate date;
    QString insurerName;
};

/// Deletes every listed row, each with its audit row "Data: ... - Seguradora: ...", all or
/// nothing.
Status deleteListedRows(Db& db, const QList<ListedRow>& rows, const QString& user);

/// "Alterar Data do Lançamento": audit "A" ("Data Atual: " new, obs "Data Ant.: " old) and the
/// new date, together.
Status changeLedgerDate(Db& db, int code, const QDate& newDate, const QDate& oldDate,
                        qint64 favorecido, double valor, const QString& user);

/// "Alterar Débito": audit "A" ("Repasse: " + nickname, obs "Débito Ant.: " old amount) and the
/// new debit, together.
Status changeLedgerDebit(Db& db, int code, double newDebit, double oldDebit,
                         const QString& producerNickname, qint64 favorecido,
                         const QString& user);

/// The raw view: every column of the producer's rows, by date.
Result<Rows> rawLedger(Db& db, int producer);

/// The audit row of an issued receipt: "RECIBO", "I", "Vlr ref pagto " + nickname.
Status auditLedgerReceipt(Db& db, const QString& producerNickname, double valor,
                          const QString& obs, const QString& user);

} // namespace arvo
