#pragma once

#include <QString>

namespace arvo {

/// The ledger history of the production charge debited on a commission credit.
inline const QString kProductionChargeText = QStringLiteral("Encargos de produção");

/// The percentage of a credit debited as production charge: parametros.encPME for company
/// proposals (tipo "01"), encInd otherwise, and nothing when the producer bears no charges.
inline double productionChargeRate(const QString& proposalTipo, int producerDebencargos,
                                   double encPme, double encInd)
{
    if (producerDebencargos <= 0)
        return 0;
    const double p = proposalTipo == QLatin1String("01") ? encPme : encInd;
    return p > 0 ? p : 0;
}

} // namespace arvo
