#pragma once

#include "platform/db/Db.h"

#include <QList>

namespace arvo {

/// One seller's row of the shared work table `curvaabc`: production per line of business (in
/// premium or in lives, as the run decides). `total` is written as the sum of the eight.
struct CurvaAbcLine
{
    int vendedor = 0;
    double pme = 0;
    double indiv = 0;
    double adesao = 0;
    double automovel = 0; ///< column `auto`
    double re = 0;
    double consorcio = 0;
    double cartao = 0;
    double vidas = 0;

    double total() const { return pme + indiv + adesao + automovel + re + consorcio + cartao + vidas; }
};

/// Holds the server lock under which `curvaabc` is rebuilt and read, for its lifetime. Every
/// run that uses the table (the ABC curve, the call-centre commissions) takes it, so two seats
/// never mix their rows nor read each other's half-written table.
class CurvaAbcLock
{
public:
    explicit CurvaAbcLock(Db& db) : m_db(db) {}
    ~CurvaAbcLock();
    CurvaAbcLock(const CurvaAbcLock&) = delete;
    CurvaAbcLock& operator=(const CurvaAbcLock&) = delete;

    /// Waits up to `timeoutSeconds`; on a timeout returns a message for the user.
    Status take(int timeoutSeconds = 30);

private:
    Db& m_db;
    bool m_held = false;
};

/// Replaces the whole content of `curvaabc` with `lines`: one transaction, one delete and a
/// batch insert. Takes the table's lock unless the caller already holds it (`locked`).
Status replaceCurvaAbc(Db& db, const QList<CurvaAbcLine>& lines, bool locked = false);

/// Recomputes `total` of the rows already in the table (empty columns count 0).
Status recomputeCurvaAbcTotals(Db& db);

/// The table joined with the sellers' nicknames, highest total first: vendedor, pme, indiv,
/// adesao, auto, re, consorcio, cartao, vidas, apelido, total.
Result<Rows> readCurvaAbc(Db& db);

} // namespace arvo
