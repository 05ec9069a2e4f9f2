#pragma once

namespace arvo::finance {

/// Placeholder unit so the finance screen library exists before its first screen.
void financeScreensLinked();

} // namespace arvo::finance
