// The printer's writes for the layout rules, inline where the rules' writes
// are made (engine/output.cpp): they read the engine's current word, its
// indentation and position directly.
#pragma once
#include "engine/formatter.h"
#include "engine/printer.h"

namespace quorlin {

[[gnu::always_inline]] inline void Printer::Placed(const Formatter& f, size_t lead) {
  Comments.WordPlaced(f.ReadPos);
  if (last_ == 10) Comments.LineBegun(lead);
}

inline void Printer::Write(const Formatter& f, Piece a, Piece b, Piece c) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return Detour(a, b, c, false);
    // The rules write a line end of their own only first in a call.
    if (a.Kind == PieceKind::LineEnd) [[unlikely]] return Comments.WriteFromLineEnd(a, b, c);
    if (a.Kind == PieceKind::Word || b.Kind == PieceKind::Word || c.Kind == PieceKind::Word) Placed(f, LeadSize(a, b));
  }
  Put(a);
  Put(b);
  Put(c);
}

inline void Printer::WriteLine(const Formatter& f, Piece a, Piece b) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits() || a.Kind == PieceKind::LineEnd) return Detour(a, b, {}, true);
    // A divider written here has no comments waiting for its heading:
    // none were noted before the heading word, so none can bring an old
    // divider back.
    if (a.Kind == PieceKind::Word || b.Kind == PieceKind::Word) Placed(f, LeadSize(a, b));
    Put(a);
    Put(b);
    // The comments after the last word on its source line end the line
    // (mostly the source line ends there too).
    if (Comments.AnyTrailingCommentsFollow(f.StoredBytes())) [[unlikely]] return Comments.EndLineAfterTrailingComments();
    return EndLine();
  }
  Put(a);
  Put(b);
  EndLine();
}

inline void Printer::WriteLine(const Formatter& f) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return Detour({}, {}, {}, true);
    if (Comments.AnyTrailingCommentsFollow(f.StoredBytes())) [[unlikely]] return Comments.EndLineAfterTrailingComments();
  }
  EndLine();
}

[[gnu::always_inline]] inline void Printer::IndentedWord(const Formatter& f) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return WordDetour(f, Lead::Indentation, false);
    Placed(f, f.IndentText.size());
  }
  PutIndentation(f.IndentText.size());
  PutWord(f.WordOut);
}

[[gnu::always_inline]] inline void Printer::IndentedWordLine(const Formatter& f) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return WordDetour(f, Lead::Indentation, true);
    Placed(f, f.IndentText.size());
    PutIndentation(f.IndentText.size());
    PutWord(f.WordOut);
    return Comments.TrailingCommentsFollow(f.StoredBytes()) ? Comments.EndLineAfterTrailingComments() : EndLine();
  }
  PutIndentation(f.IndentText.size());
  PutWord(f.WordOut);
  EndLine();
}

[[gnu::always_inline]] inline void Printer::JoinedWord(const Formatter& f) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return WordDetour(f, Lead::None, false);
    Placed(f, 0);
  }
  PutWord(f.WordOut);
}

[[gnu::always_inline]] inline void Printer::Indentation(const Formatter& f) {
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return Detour(f.IndentText, {}, {}, false);
    if (last_ == 10) Comments.LineBegun(f.IndentText.size());
  }
  PutIndentation(f.IndentText.size());
}

[[gnu::always_inline]] inline void Printer::BlankWord(const Formatter& f) {
  const WordText& word = f.WordOut;
  const size_t n = word.size();
  if (detour_) [[unlikely]] {
    if (detour_ != Listening || Comments.Waits()) return WordDetour(f, Lead::Blank, false);
    Placed(f, 1);
  }
  if (n > 15) {
    PutBlank();
    return PutWord(word);
  }
  // Both in one move while the word is short: its buffer may be read
  // sixteen bytes at a time.
  char text[16];
  text[0] = ' ';
  std::memcpy(text + 1, word.data(), 15);
  File->WritePadded(text, n + 1);
  last_ = static_cast<uint8_t>(text[n]);
}

// The ";" that ends a statement's line: both in one move.
[[gnu::always_inline]] inline void Printer::StatementEnd(const Formatter& f) {
  if (detour_) [[unlikely]] {
    // The rest apart, so that the path without comments keeps its registers.
    if (detour_ != Listening || Comments.Waits()) return StatementEndGeneral(f);
    Placed(f, 0);
    if (Comments.TrailingCommentsFollow(f.StoredBytes())) return StatementEndBeforeComments(f);
  }
  EndLine(true);
}

}  // namespace quorlin
