// The file selection dialog: sub-directories and matching files side by
// side, chosen with the mouse. It navigates by changing the real current
// directory and puts the starting one back when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

// Geometry, relative to the dialog's top-left cell.
constexpr int FileDialogWidth = 41;
constexpr int FileDialogHeight = 15;
constexpr int ListRows = 9;

// Opens the dialog at (x, y) in the window colour, lists the files that
// match mask (the caller's copy is not changed) and returns when a file is
// clicked, putting its full path into fileName, or when the dialog is
// closed with the control box or "Cancel", leaving fileName alone. The
// screen under the dialog and TextAttribute are restored.
void SelectFile(int x, int y, uint8_t colour, std::string_view title, std::string mask, std::string& fileName);

}  // namespace quorlin
