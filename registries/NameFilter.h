#pragma once

#include <QChar>
#include <QString>

namespace arvo {

/// The name fields of clients and companies keep names plain: digits, the quotes and
/// punctuation are discarded. True when `c` is one of them, or a sign or letter without a
/// plain form.
bool isDiscardedNameCharacter(QChar c);

/// What the name fields keep of `text`, in upper case: accented letters in their plain form
/// ("Conceição" -> "CONCEICAO"), without the discarded characters.
QString nameFieldText(const QString& text);

} // namespace arvo
