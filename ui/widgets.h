// The five drawing primitives. They keep no state: a window or a button is
// only cells on the screen, and pages test the polled mouse position
// against the cells they drew.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorlin {

// Glyphs of the program's font that the drawing uses.
constexpr uint8_t LeftEdgeGlyph = 0xBD;
constexpr uint8_t BottomEdgeGlyph = 0xD0;
constexpr uint8_t ShadowGlyph = 0xDF;
constexpr uint8_t SolidGlyph = 0xD9;

// Pictures for PutText: glyph A, "~", glyph B is drawn with glyph B in the
// swapped attribute, so both cells show ink in the current foreground.
constexpr std::string_view ControlBox = "~\xD8~\xF3";   // written with TextAttribute 0Fh
constexpr std::string_view BrowseButton = "\xD6~\xED";
constexpr std::string_view ScrollUpButton = "\xD3~\xEA";
constexpr std::string_view ScrollDownButton = "\xD7~\xEF";
constexpr std::string_view DecreaseButton = "\xDE~\xF3";
constexpr std::string_view IncreaseButton = "\xD8~\xF2";
// Drawn in one attribute.
constexpr std::string_view CheckBoxTicked = "\xD2\xB9";
constexpr std::string_view CheckBoxClear = "\xCD\xFD";
constexpr std::string_view RadioSelected = "\xDD\xF7";
constexpr std::string_view RadioClear = "\xD1\xF5";
constexpr std::string_view PasFileIcon = "\xCA\xE4";
constexpr std::string_view FileIcon = "\xC6\xE2";
constexpr std::string_view FolderIcon = "\xC6\xE0";
constexpr std::string_view DriveIcon = "\xCB\xCC\xE5";

// One cell in TextAttribute; cells past the screen's right or bottom edge
// are skipped.
void PutCell(int column, int row, uint8_t character);
// Text from (column, row) onward; "~" swaps the nibbles of TextAttribute
// and takes no cell. TextAttribute is the same afterwards. Hides the
// pointer meanwhile. Cells past column 80 are dropped.
void PutText(int column, int row, std::string_view text);
// The same, every byte a glyph ("~" included): for file names.
void PutRawText(int column, int row, std::string_view text);

// Title bar on row y, body on rows y+1 .. y+height-1, shadow one column to
// the right and a row below. The attribute in force is the colour under
// the window.
void DrawWindow(bool hasControlBox, int x, int y, int width, int height, uint8_t colour, std::string_view title);
// Face on row y, columns x+1 .. x+width; shadow right and below.
void DrawButton(int x, int y, int width, uint8_t colour, std::string_view label);

}  // namespace quorlin
