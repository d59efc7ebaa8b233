// The batch face's options, applied left to right to the run settings.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace quorlin {

// False when a parameter was not understood: the usage text is due and
// nothing is formatted. The options before the bad one have been applied.
bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings);

// The usage text, CP437, one entry a line.
const std::vector<std::string>& UsageLines();

// An integer as the option -s reads it: optional sign, then decimal digits or
// "$" and hexadecimal digits, nothing after, within 32 bits.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace quorlin
