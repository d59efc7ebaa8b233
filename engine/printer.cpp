/*
 * Handles the writes that the inline paths in the header hand over: line ends with extra
 * conditions, words holding a line end, and output set aside for a while. While text is set aside,
 * `File` points at a string buffer and `base_` at the output offset where that buffer begins, so
 * offsets keep counting as if all were written in place. Hold pairs with Release, and LeaveRegion
 * with ResumeRegion; the closing call puts both fields back and does nothing if its partner never
 * ran.
 */
#include "engine/printer.h"

#include "engine/formatter.h"

#include <algorithm>

namespace quorlin {

int64_t Printer::Written() const {
  return base_ + File->Flushed + (File->NothingWritten ? 0 : static_cast<int64_t>(File->BufPos) - 1);
}

// The mark belongs to the current word only if it lies after the word's start and no later than
// `ReadPos`.
int32_t Printer::MarkedLineEndIn(const Formatter& f) {
  if (f.ReadPos >= lineEndSource_ && f.CurrentWordStart() < lineEndSource_) return lineEndAt_;
  // A word passed unwritten: the mark is old.
  if (f.ReadPos > lineEndSource_) detour_ &= ~LineEndInWord;
  return -1;
}

// With ")\r\n" and `at` 1 this writes ")" and the printer's line end, and nothing is left over.
void Printer::PutWordWithLineEnd(std::string_view word, size_t at) {
  detour_ &= ~LineEndInWord;
  at = std::min(at, word.size());
  if (at > 0) PutPlacedWord(word.substr(0, at));
  EndLine();
  // Past the scan's own two bytes.
  if (at + 2 < word.size()) PutTextWithLineEnds(word.substr(at + 2));
}

void Printer::PutTextWithLineEnds(std::string_view rest) {
  for (size_t lineEnd; (lineEnd = rest.find("\r\n")) != std::string_view::npos;) {
    PutText(rest.substr(0, lineEnd));
    EndLine();
    rest.remove_prefix(lineEnd + 2);
  }
  PutText(rest);
}

void Printer::TakeBackBlanks(bool lineEnds) {
  File->TakeBackBlanks(lineEnds);
  const int64_t written = Written();
  // With no text left, `last_` reads as a line end, so the next word counts as starting a line.
  last_ = written <= start_ ? 10 : File->LastByte();
}

[[gnu::noinline]] void Printer::EndLineWithCare(bool afterSemicolon) {
  // After a ";" the line holds text and ends in no blank.
  if (!afterSemicolon && tidy_) {
    if (last_ == ' ' || last_ == '\t') [[unlikely]] TakeBackBlanks(false);
    // No blank line before the first text.
    if (last_ == 10 && Written() <= start_) return;
  }
  // The chosen bytes begin with ";": for CR LF, offset 0 and size 3 give ";" and the line end,
  // offset 1 and size 2 the line end alone.
  File->WritePadded(lineEndBytes_ + !afterSemicolon, lineEndSize_ + afterSemicolon);
  last_ = 10;
  if (noteLines_) lineStart_ = Written();
  if (held_) [[unlikely]] Comments.HeldLineEnd();
}

void Printer::Hold() {
  heldOuterBase_ = base_;
  // Must precede the switch of `File`, since Written() still measures the outer file here.
  base_ = Written();
  heldPlaces_ = places_ ? places_->size() : 0;
  const int32_t column = File->Column();
  heldFor_ = File;
  heldText_.clear();
  held_ = std::make_unique<StringOutput>(heldText_);
  // The held text goes on the line the file has open.
  held_->FlushedColumn = column;
  File = held_.get();
}

void Printer::Release(const std::vector<Pad>& pads) {
  if (!held_) return;
  held_->Close();
  File = heldFor_;
  const int64_t base = base_;
  base_ = heldOuterBase_;
  // The places and line start recorded after a pad move by its blanks.
  const auto shifted = [&pads](int64_t at) {
    // An offset equal to a pad's stays put: with 3 blanks at 110, 110 remains 110 and 112 becomes
    // 115.
    int64_t by = 0;
    for (const Pad& p : pads)
      if (p.At < at) by += p.Blanks;
    return at + by;
  };
  if (places_)
    for (size_t i = heldPlaces_; i < places_->size(); ++i) (*places_)[i].Output = shifted((*places_)[i].Output);
  if (lineStart_ > base) lineStart_ = shifted(lineStart_);
  size_t from = 0;
  for (const Pad& p : pads) {
    // Pads carry output offsets, so `base` is subtracted to index the held text; they must ascend,
    // as `at - from` is unsigned.
    const size_t at = std::min(heldText_.size(), static_cast<size_t>(p.At - base));
    File->WriteText(std::string_view(heldText_).substr(from, at - from));
    // `Spaces` serves at most 256 blanks a write: 300 go out as 256 and 44.
    for (int32_t n = p.Blanks; n > 0; n -= 256) File->WritePadded(Spaces.data(), static_cast<size_t>(std::min(n, 256)));
    from = at;
  }
  File->WriteText(std::string_view(heldText_).substr(from));
  held_.reset();
}

void Printer::LeaveRegion(int32_t sourceFrom) {
  regionOutput_ = Written();
  regionSource_ = sourceFrom;
  regionPlaces_ = places_ ? places_->size() : 0;
  regionLast_ = last_;
  const int32_t column = File->Column();
  regionFor_ = File;
  regionOuterBase_ = base_;
  regionText_.clear();
  region_ = std::make_unique<StringOutput>(regionText_);
  region_->FlushedColumn = column;
  File = region_.get();
  base_ = regionOutput_;
}

void Printer::ResumeRegion(int32_t sourceTo) {
  if (!region_) return;
  region_->Close();
  region_.reset();
  File = regionFor_;
  base_ = regionOuterBase_;
  const uint8_t* const src = Engine->StoredBytes();
  const std::string_view text(reinterpret_cast<const char*>(src) + regionSource_,
                              static_cast<size_t>(std::max(0, sourceTo - regionSource_)));
  File->WriteText(text);
  // An empty region leaves the byte before it as the last one, not the discarded layout's.
  last_ = text.empty() ? regionLast_ : static_cast<uint8_t>(text.back());
  // Its words lie where the source has them.
  if (places_)
    for (size_t i = regionPlaces_; i < places_->size(); ++i)
      (*places_)[i].Output = regionOutput_ + ((*places_)[i].SourceFrom - regionSource_);
  if (noteLines_) {
    const size_t lf = text.find_last_of('\n');
    if (lf != std::string_view::npos) lineStart_ = regionOutput_ + static_cast<int64_t>(lf + 1);
  }
}

void Printer::FinishText(bool finalLineEnd, bool inOpenComment) {
  if (!tidy_) return;
  if (inOpenComment) return TakeBackBlanks(false);
  // All closing blanks and line ends go first, so at most one line end remains.
  TakeBackBlanks(true);
  if (finalLineEnd && Written() > start_) {
    File->WritePadded(lineEndBytes_ + 1, lineEndSize_);
    last_ = 10;
  }
}

void Printer::Record() {
  // Runs before the word's bytes are written, so Written() is the offset of its first byte.
  places_->push_back({Engine->CurrentWordStart(), Engine->ReadPos, Written()});
}

// Apart, so that the statement end's own detour keeps few registers.
[[gnu::noinline]] void Printer::StatementEndGeneral(const Formatter& f) { Detour(f.WordOut, {}, {}, true); }

// The ";", then the comments after it on its source line, then the line end.
[[gnu::noinline]] void Printer::StatementEndBeforeComments(const Formatter& f) {
  PutWord(f.WordOut);
  Comments.EndLineAfterTrailingComments();
}

[[gnu::noinline]] void Printer::WordDetour(const Formatter& f, Lead lead, bool line) {
  const Piece a = lead == Lead::Indentation ? Piece(f.IndentText) : lead == Lead::Blank ? Piece(" ") : Piece();
  Detour(a, f.WordOut, {}, line);
}

[[gnu::noinline]] void Printer::WriteDetour(Piece a, Piece b, Piece c, bool line) {
  if (detour_ & Listening) return Comments.WriteWhileWaiting(a, b, c, line);
  Put(a);
  Put(b);
  Put(c);
  if (line) EndLine();
}

}  // namespace quorlin
