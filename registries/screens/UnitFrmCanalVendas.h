#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the sales channels (an open command without a menu entry).
class TFrmCanalVendas : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmCanalVendas(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
