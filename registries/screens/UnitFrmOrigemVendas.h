#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the sales origins (an open command without a menu entry).
class TFrmOrigemVendas : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmOrigemVendas(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
