#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the proposal statuses.
class TFrmStatusProp : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmStatusProp(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
