// The "Info." page: name and version, a notice and acknowledgements.
#pragma once

#include <string_view>

#include "app/pages.h"

namespace quorlin {

// Texts of the page, CP437, with their positions.
struct InfoLine {
  int Column, Row;
  std::string_view Text;
};
extern const InfoLine InfoLines[7];

}  // namespace quorlin
