// Which dialect a source is written in, for --dialect=auto: its first
// {$MODE ...} directive, else its file name's extension.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/format_choices.h"

namespace quorlin {

// OBJFPC gives objfpc, DELPHI and DELPHIUNICODE delphi, any other mode tp;
// without a mode a .dpr or .dpk file is delphi and anything else tp.
// Directives inside comments and strings do not count.
DialectCode DetectDialect(std::string_view source, std::string_view name);

}  // namespace quorlin
