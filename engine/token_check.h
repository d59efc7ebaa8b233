// The safety check before a formatted text is written: the output read back
// as Turbo Pascal 7 tokens must be the source's tokens. Letter case, blanks,
// line ends and ordinary comments do not count; directives do, byte for
// byte; inside an assembler block a line end or comment between two
// instructions counts, since it ends the first. The one token the output may
// lack is a ";" directly before the END of a record with a variant part,
// which the layout drops. The two-character operators Turbo Pascal 7's
// successors added (+=, **, ><, << ...) are one token each. A UTF-8
// byte-order mark is passed over at the start of a text, where both texts
// must have it or neither; anywhere else it is a token. Written apart from
// the scanner, so that it does not share the scanner's mistakes.
//
// When the layout keeps comments, every ordinary comment is a token too,
// compared by its text (any line end inside it matching any other); the
// divider line is the one comment the output may add, or lack where an
// earlier run wrote it.
#pragma once
#include <cstdint>
#include <string_view>

namespace quorlin {

struct TokenCheck {
  bool Same = true;
  // Where the two texts part (1-based): the line of the first token that
  // differs in each, or of its last token where one text ended first.
  int32_t SourceLine = 0;
  int32_t OutputLine = 0;
  // The tokens that differ, as each text has them ("\n" for an assembler
  // line end); empty where that text ended first.
  std::string_view SourceToken, OutputToken;
};

// objectPascal: the texts are read as Free Pascal's objfpc and Delphi
// modes read them (&names, %binary and &octal numbers); nestedComments: as
// the objfpc mode reads its comments, { { } } one.
TokenCheck CheckTokens(std::string_view source, std::string_view output, bool commentsKept = false,
                       bool objectPascal = false, bool nestedComments = false);

}  // namespace quorlin
