#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the entities of adhesion plans; F10 on the entity field of the individual proposal opens it as a picker.
class TFrmEntidades : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmEntidades(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// Opens the list as a picker (F10): the code of the row chosen with Enter, or nothing.
    static std::optional<qint64> pick(arvo::Db& db, const QString& currentUser, QWidget* parent);
};
