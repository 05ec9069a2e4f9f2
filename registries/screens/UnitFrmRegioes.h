#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the regions.
class TFrmRegioes : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmRegioes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
