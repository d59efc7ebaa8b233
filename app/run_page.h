// The "Avvia" page: a run on every showing, then the two file views.
#pragma once

#include <string>

#include "app/pages.h"

namespace quorlin {

// Shows one file in the viewer in the taller text mode, then gives the
// 80 x 25 page back exactly as it was (font, cells, pointer, attribute).
void ShowFileViewer(const std::string& name);

}  // namespace quorlin
