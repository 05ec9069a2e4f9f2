#pragma once

#include "finance/Listings.h"
#include "platform/report/Report.h"

class QPagedPaintDevice;

namespace arvo {

enum class SupplierLayout { Card, Analytic, Synthetic };

/// "Relatório de Produtores" or "Relatório de Fornecedores", plus " - Repasse: " and the nickname.
QString supplierTitle(const SupplierFilter& filter);
report::Report supplierReport(const Rows& rows, SupplierLayout layout, const QString& title);
/// The 27-column workbook.
Status exportSuppliers(const QString& path, const Rows& rows, const QString& title);

QString clientTitle(const ClientFilter& filter);
report::Report clientReport(const Rows& rows, bool analytic, const QString& title);

/// Address labels, two columns of seven per A4 page.
int labelPageCount(const Rows& clients);
Status renderLabels(QPagedPaintDevice& device, const Rows& clients);
Status writeLabelsPdf(const QString& path, const Rows& clients);

} // namespace arvo
