// File names where they cross into the program. The file system's names
// are bytes, UTF-8 as a rule; the program shows and edits them as code page
// 437 cells. A name read from the system keeps its own bytes for opening,
// beside the cells it is shown in; a name typed in cells is encoded before
// it reaches the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

// Shown for a character code page 437 lacks, or a byte that is no part of
// a UTF-8 character: the small square, which the program's font keeps.
constexpr uint8_t NameStandIn = 0xFE;

// One cell per character: ASCII as it is, any other UTF-8 character as its
// code page 437 byte, or NameStandIn.
std::string NameToCells(std::string_view name);
// The name for the file system: ASCII cells as they are, the others as the
// UTF-8 of their glyphs.
std::string CellsToName(std::string_view cells);

}  // namespace quorlin
