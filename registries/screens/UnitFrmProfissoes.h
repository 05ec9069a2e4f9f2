#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the professions of insured persons; F10 on the profession field of the proposals opens it as a picker.
class TFrmProfissoes : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmProfissoes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// Opens the list as a picker (F10): the code of the row chosen with Enter, or nothing.
    static std::optional<qint64> pick(arvo::Db& db, const QString& currentUser, QWidget* parent);
};
