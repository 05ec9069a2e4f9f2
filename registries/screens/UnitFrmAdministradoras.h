#pragma once

#include "core/screens/LookupListScreen.h"

#include <optional>

/// The look-up list of the health-plan administrators (Cadastro ▸ Administradoras).
class TFrmAdministradoras : public arvo::LookupListScreen
{
    Q_OBJECT
public:
    TFrmAdministradoras(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
