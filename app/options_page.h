// The "Opzioni" page: the four formatting choices, "Salva Opzioni" and
// "Orig. Opzioni". OptionsPage itself is declared with the other pages.
#pragma once

#include <string>

#include "app/pages.h"

namespace quorlin {

// A failed save: a window over the page with the reason, closed by the next
// click (or the end of the face), after which the page is as before.
void ShowSaveFailure(const std::string& reason);

}  // namespace quorlin
