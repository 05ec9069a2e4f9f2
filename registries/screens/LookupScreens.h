#pragma once

#include "core/screens/LookupListScreen.h"
#include "registries/LookupLists.h"

namespace arvo {

/// The look-up list screen's declaration for one list: caption, name field, hint line,
/// in-use guard, confirmation and audit rules.
LookupDecl lookupDecl(Lookup which);

} // namespace arvo
