// The "File" page: the four file names of CurrentSettings, typed into
// fields or picked with the file selection dialog.
#pragma once

#include <string>

namespace quorlin {

constexpr int NameFieldColumn = 28;
constexpr int NameFieldWidth = 39;
constexpr int BrowseColumn = 67;

// Redraws the four fields from CurrentSettings; leaves TextAttribute black
// on light grey, the fields' colour.
void ShowFileNames();
// What a field shows of a name: the cells of its first 39 characters.
std::string FieldText(const std::string& name);

// InputOutputPage itself is declared with the other pages in app/pages.h.

}  // namespace quorlin
