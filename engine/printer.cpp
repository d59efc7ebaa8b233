#include "engine/printer.h"

#include "engine/formatter.h"

namespace quorlin {

int64_t Printer::Written() const {
  return File->Flushed + (File->NothingWritten ? 0 : static_cast<int64_t>(File->BufPos) - 1);
}

void Printer::Record() {
  places_->push_back({Engine->CurrentWordStart(), Engine->ReadPos, Written()});
}

[[gnu::noinline]] void Printer::StatementEndDetour(const Formatter& f) {
  if (detour_ != Listening || Comments.Waits(f.ParenBreakAdded)) return WriteDetour(f.WordOut, {}, {}, true);
  Comments.WordPlaced(f.ReadPos);
  if (Comments.TrailingCommentsFollow(f.Data())) {
    PutWord(f.WordOut);
    return Comments.EndLineAfterTrailingComments();
  }
  EndLine(true);
}

[[gnu::noinline]] void Printer::WordDetour(const Formatter& f, Lead lead, bool line) {
  const Piece a = lead == Lead::Indentation ? Piece(f.IndentText) : lead == Lead::Blank ? Piece(" ") : Piece();
  WriteDetour(a, f.WordOut, {}, line);
}

[[gnu::noinline]] void Printer::WriteDetour(Piece a, Piece b, Piece c, bool line) {
  if (detour_ & Listening) return Comments.WriteWhileWaiting(a, b, c, line);
  Put(a);
  Put(b);
  Put(c);
  if (line) EndLine();
}

}  // namespace quorlin
