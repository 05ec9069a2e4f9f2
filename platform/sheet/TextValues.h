#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// An amount written as text, read by Brazilian rules: "," is the decimal separator and "."
/// groups thousands ("1.234" = 1234, "1.234,56" = 1234.56, "1,5" = 1.5); with both separators
/// the last one is the decimal ("1,234.56" = 1234.56); a single "." not followed by exactly three
/// digits is decimal ("1234.56", "0.5"). Blanks, "R$" and a leading or trailing sign are allowed
/// ("R$ -1.234,56", "1.234,56-"); parentheses mean a negative amount. Nothing for a text that is
/// not an amount ("", "ABC", "1.23.4", "1,2,3").
std::optional<double> amountFromText(const QString& text);

/// A date written as text: dd/mm/yyyy (also d/m/yyyy and dd/mm/yy), yyyy-mm-dd or yyyy/mm/dd,
/// each optionally followed by a time ("10/05/2024 08:00", "2024-05-10T08:00:00"). Nothing for
/// any other text.
std::optional<QDate> dateFromText(const QString& text);

} // namespace arvo
