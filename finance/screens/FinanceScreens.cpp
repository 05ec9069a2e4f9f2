#include "finance/screens/FinanceScreens.h"

namespace arvo::finance {

void financeScreensLinked() {}

} // namespace arvo::finance
