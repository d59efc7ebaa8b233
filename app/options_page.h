// The "Opzioni" page: the four formatting choices, "Salva Opzioni" and
// "Orig. Opzioni". OptionsPage itself is declared with the other pages.
#pragma once

#include <string>

#include "app/pages.h"

namespace quorlin {

// A failed save: a window over the page with the reason, closed by the next
// click (or the end of the face), after which the page is as before.
void ShowSaveFailure(const std::string& reason);
// The same window for a save the program file could not take: two lines
// and a click to go on.
void ShowSaveMessage(const std::string& title, const std::string& first, const std::string& second);
std::string ShortenedPath(const std::string& path, size_t room);

}  // namespace quorlin
