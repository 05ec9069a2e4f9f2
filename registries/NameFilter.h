#pragma once

#include <QChar>
#include <QString>

namespace arvo {

/// The name fields of clients and companies discard some typed characters: digits, the quotes,
/// punctuation and accented letters, so names are stored plain. True when `c` is one of them.
bool isDiscardedNameCharacter(QChar c);

/// `text` without the characters the name fields discard.
QString withoutDiscardedNameCharacters(const QString& text);

} // namespace arvo
