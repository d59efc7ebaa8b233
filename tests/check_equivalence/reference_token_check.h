// The reference check the streaming one is compared with.
#pragma once
#include <string_view>

#include "engine/token_check.h"

namespace quorlin::reference {

TokenCheck CheckTokens(std::string_view source, std::string_view output, bool commentsKept = false,
                       bool objectPascal = false, bool nestedComments = false);

}  // namespace quorlin::reference
