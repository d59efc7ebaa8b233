#include "engine/printer.h"

#include "engine/formatter.h"

namespace quorlin {

int64_t Printer::Written() const {
  return File->Flushed + (File->NothingWritten ? 0 : static_cast<int64_t>(File->BufPos) - 1);
}

void Printer::Record() {
  places_->push_back({Engine->WordStart, Engine->ReadPos, Written()});
}

void Printer::Put(Piece p) {
  switch (p.Kind) {
    case PieceKind::None:
      return;
    case PieceKind::Blank:
    case PieceKind::Indentation:
      return PutBlanks(p.Text);
    case PieceKind::LineEnd:
      return EndLine();
    case PieceKind::Word:
      if (p.Text.empty()) return;
      Separate(static_cast<uint8_t>(p.Text[0]));
      if (detour_ & Recording) [[unlikely]] Record();
      // A word's buffer may be read sixteen bytes at a time.
      File->WritePadded(p.Text.data(), p.Text.size());
      last_ = static_cast<uint8_t>(p.Text.back());
      return;
    case PieceKind::Divider:
      return PutText(p.Text);
  }
}

[[gnu::noinline]] void Printer::WriteDetour(Piece a, Piece b, Piece c, bool line) {
  if (detour_ & Listening) return Comments.WriteWhileWaiting(a, b, c, line);
  Put(a);
  Put(b);
  Put(c);
  if (line) EndLine();
}

}  // namespace quorlin
