// The one way out of the engine. Every byte the layout rules and the kept
// comments write passes through these calls, and only here is the output
// buffer written: a word (the current one, with where it lies in the
// source), a blank, the indentation, a line end, the divider. With comments
// kept the interleaver hears every call; while nothing waits for it the
// text goes straight to the buffer, as without comments.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/buffered_file.h"
#include "engine/char_classes.h"
#include "engine/comment_interleaver.h"
#include "engine/piece.h"
#include "engine/word_text.h"

namespace quorlin {

class Formatter;

class Printer {
 public:
  // Where the bytes go; set only while a run writes.
  BufferedFile* File = nullptr;
  // The comments' listener, for an engine that keeps them.
  CommentInterleaver Comments;

  // Readies a run: nothing is written yet, and the detours are those asked
  // for (comments kept, word places recorded).
  // `lf`: lines end in LF alone, not CR LF. `tidy`: no blank before a line
  // end and no line end before the first text (the repository forms).
  void Start(bool keepComments, std::vector<WordPlace>* places, bool lf = false, bool tidy = false) {
    last_ = 10;
    places_ = places;
    lineEndBytes_ = lf ? LfBytes : lineEnd_;
    lineEndSize_ = lf ? 1 : 2;
    tidy_ = tidy;
    // With comments kept every line end is noted, for the comments' columns.
    care_ = lf || tidy || keepComments;
    noteLines_ = keepComments;
    start_ = 0;
    lineStart_ = 0;
    held_.reset();
    region_.reset();
    base_ = 0;
    detour_ = static_cast<uint8_t>((detour_ & LineEndInWord) | (keepComments ? Listening : 0) | (places ? Recording : 0) |
                                   (forced_ && !keepComments ? Forced : 0));
  }

  // The rules' writes, and the words the plain-word rule writes most: the
  // word after the indentation, joined to the word before, after a blank,
  // and ";" ending its line. The engine's current word (WordOut) at its
  // indentation; defined in printer_writes.h, where the engine is known.
  void Write(const Formatter& f, Piece a, Piece b, Piece c);
  void WriteLine(const Formatter& f, Piece a, Piece b);
  void WriteLine(const Formatter& f);
  void IndentedWord(const Formatter& f);
  void IndentedWordLine(const Formatter& f);
  void JoinedWord(const Formatter& f);
  void Indentation(const Formatter& f);
  void BlankWord(const Formatter& f);
  void StatementEnd(const Formatter& f);

  // The writes below the rules' pieces, for the interleaver as for the
  // pieces themselves.
  // A word's text, from a buffer that may be read sixteen bytes at a time;
  // on the straight path only, where no place is recorded.
  [[gnu::always_inline]] void PutWord(const WordText& word) {
    const size_t n = word.size();
    if (n == 0) return;
    Separate(static_cast<uint8_t>(word[0]));
    File->WritePadded(word.data(), n);
    last_ = static_cast<uint8_t>(word[n - 1]);
  }
  // The current word, of one to sixteen bytes and ending at `wordEnd` in
  // the source, after `lead` blanks (the indentation, or one), as
  // PutIndentation or a blank and PutWord write it, in moves of sixteen
  // bytes and no call; kept comments that wait for nothing learn where it
  // went, as on the straight path. False, nothing written, on any other
  // detour, for an empty or longer word, or when the buffer has no room left.
  [[gnu::always_inline]] bool WordStraight(const WordText& word, size_t lead, int32_t wordEnd) {
    const size_t n = word.size();
    if (n - 1 >= 16) return false;
    const bool separate = lead == 0 && IsIdentifierChar(last_) && IsIdentifierChar(static_cast<uint8_t>(word[0]));
    const size_t total = lead + separate + n;
    char* const d = File->RoomFor(total);
    if (!d) return false;
    if (detour_) [[unlikely]] {
      if (detour_ != Listening || Comments.Waits()) return false;
      Comments.WordPlaced(wordEnd);
      if (last_ == 10) Comments.LineBegun(lead);
    }
    for (size_t i = 0; i < lead; i += 16) std::memcpy(d + i, Spaces.data() + i, 16);
    // The separating blank; without one the word covers it.
    d[0] = ' ';
    std::memcpy(d + lead + separate, word.data(), 16);
    File->Took(total);
    last_ = static_cast<uint8_t>(word[n - 1]);
    return true;
  }
  // Blanks alone: the indentation, a separator, spacing held back.
  [[gnu::always_inline]] void PutIndentation(size_t n) {
    if (n == 0) return;
    File->WritePadded(Spaces.data(), n);
    last_ = ' ';
  }
  void PutBlank() { PutBlanks(" "); }
  void PutBlanks(std::string_view blanks) {
    if (blanks.empty()) return;
    File->WriteText(blanks);
    last_ = static_cast<uint8_t>(blanks.back());
  }
  // The rest of a word after the scan's first line end in it: a run of ")"
  // in an object's declaration holds more, each the printer's line end.
  void PutTextWithLineEnds(std::string_view rest);
  // A text that is no word of the rules (a comment's line, the divider).
  void PutText(std::string_view s) {
    if (s.empty()) return;
    Separate(static_cast<uint8_t>(s[0]));
    File->WriteText(s);
    last_ = static_cast<uint8_t>(s.back());
  }
  // The current word (or its start) on the detour, its place recorded when
  // asked; its buffer may be read sixteen bytes at a time.
  void PutPlacedWord(std::string_view s) {
    Separate(static_cast<uint8_t>(s[0]));
    if (detour_ & Recording) [[unlikely]] Record();
    File->WritePadded(s.data(), s.size());
    last_ = static_cast<uint8_t>(s.back());
  }
  // A comment's bytes as they stand in the source, which may begin with a
  // blank; the source may be read sixteen bytes past them.
  [[gnu::always_inline]] void PutCommentText(std::string_view s) {
    if (s.empty()) return;
    File->WriteAllPadded(s.data(), s.size());
    last_ = static_cast<uint8_t>(s.back());
  }
  // The source's UTF-8 byte-order mark, first in the output as it was: what
  // follows it starts a line of its own, joined to nothing.
  static constexpr std::string_view SourceMark = "\xEF\xBB\xBF";
  void PutSourceMark() {
    File->WriteText(SourceMark);
    last_ = 10;
    // The text begins after it: no line end comes first, none is taken past it.
    start_ = Written();
    lineStart_ = start_;
  }
  // The line end, the one place its bytes are written; after a ";" in the
  // same move.
  [[gnu::always_inline]] void EndLine(bool afterSemicolon = false) {
    if (care_) [[unlikely]] return EndLineWithCare(afterSemicolon);
    File->WritePadded(lineEnd_ + !afterSemicolon, LineEndSize + afterSemicolon);
    last_ = 10;
  }
  // The end of the run in the repository forms: the text ends with one line
  // end when the source did, else with its last text; inside an open
  // comment only the blanks after its last line end go.
  void FinishText(bool finalLineEnd, bool inOpenComment);

  uint8_t LastWritten() const { return last_; }
  // The output column the next byte goes to, tabs to multiples of eight.
  int32_t Column() const { return File->Column(); }
  // The line the rules write has text: no line end of theirs is held back
  // while comments wait.
  bool RulesLineHasText() const { return LineHasText() && !((detour_ & Listening) && Comments.HoldsLineEnd()); }
  // Text was written since the last line end. The rules' blanks are always
  // followed by a word or a line end, so the last byte tells (a NUL byte is
  // text).
  bool LineHasText() const { return last_ != 10; }
  // Bytes written since the run began.
  int64_t Written() const;
  // Where the current output line began (bytes written before it); with
  // comments kept only.
  int64_t LineStart() const { return lineStart_; }

  // Aligned trailing comments: their column is known only when their group
  // ends, so from the group's first comment on the output is held aside.
  // Offsets (Written, LineStart, the word places) count the held bytes as
  // written; Release inserts each pad (blanks at a held offset, in order)
  // and shifts the offsets recorded after it.
  struct Pad {
    int64_t At;
    int32_t Blanks;
  };
  bool Holding() const { return held_ != nullptr; }
  void Hold();
  void Release(const std::vector<Pad>& pads);

  // A region left alone: past its "off" mark the formatted text is set
  // aside, so that the layout follows its words as if it were written, and
  // at its "on" mark (or the end) the source's bytes take its place. The
  // places of its words move to their bytes. Never while output is held.
  bool InRegion() const { return region_ != nullptr; }
  void LeaveRegion(int32_t sourceFrom);
  void ResumeRegion(int32_t sourceTo);

  // The word scanned over the source byte before `sourcePos` holds the
  // scan's line end (after an object's ancestor list) as its two bytes at
  // `at`: its writes take the detour, which writes the printer's line end
  // there instead.
  void MarkLineEndInWord(int32_t sourcePos, int32_t at) {
    lineEndSource_ = sourcePos;
    lineEndAt_ = at;
    detour_ |= LineEndInWord;
  }
  // Where the current word has its line end; -1: none.
  int32_t LineEndIn(const Formatter& f) { return detour_ & LineEndInWord ? MarkedLineEndIn(f) : -1; }
  // The interleaver wrote the current word's line end.
  void LineEndWritten() { detour_ &= ~LineEndInWord; }

  // Tests only: every write takes the detour, as when comments wait, so
  // that the detour can be shown to give the bytes of the straight path.
  void ForceDetour() {
    forced_ = true;
    Comments.ForceGeneralPath();
  }

  // The engine whose current word is written.
  const Formatter* Engine = nullptr;

 private:
  enum Detour : uint8_t { Listening = 1, Recording = 2, Forced = 4, LineEndInWord = 8 };
  // Two words never touch: a rule's keyword written at indentation 0 after
  // a line a plain word left open would otherwise run into it.
  [[gnu::always_inline]] void Separate(uint8_t first) {
    if (IsIdentifierChar(last_) && IsIdentifierChar(first)) File->WriteChar(' ');
  }
  void Put(Piece p);
  void WriteDetour(Piece a, Piece b, Piece c, bool line);
  // The detour: straight to the interleaver when it listens.
  void Detour(Piece a, Piece b, Piece c, bool line) {
    if (detour_ & Listening) return Comments.WriteWhileWaiting(a, b, c, line);
    WriteDetour(a, b, c, line);
  }
  // EndLine for a chosen line end or a tidy text; apart, so that the
  // classic line end stays one move.
  void EndLineWithCare(bool afterSemicolon);
  // Takes back the blanks (with `lineEnds`, the line ends too) at the end of
  // what was written.
  void TakeBackBlanks(bool lineEnds);
  void StatementEndGeneral(const Formatter& f);
  void StatementEndBeforeComments(const Formatter& f);
  void PutWordWithLineEnd(std::string_view word, size_t at);
  int32_t MarkedLineEndIn(const Formatter& f);
  // The detour of a write of the current word after `lead`: two arguments
  // where the pieces would be seven.
  enum class Lead : uint8_t { None, Blank, Indentation };
  // The current word goes out on the straight path while comments are
  // kept: they learn where it ends and, on a new line, its indentation.
  void Placed(const Formatter& f, size_t lead);
  // The blanks a write puts before its first word.
  static size_t LeadSize(Piece a, Piece b) {
    if (a.Kind == PieceKind::Word) return 0;
    const size_t first = a.Kind == PieceKind::Blank || a.Kind == PieceKind::Indentation ? a.Size : 0;
    return b.Kind == PieceKind::Blank || b.Kind == PieceKind::Indentation ? first + b.Size : first;
  }
  void WordDetour(const Formatter& f, Lead lead, bool line);
  void Record();

  static constexpr size_t LineEndSize = 2;
  // Indentation is written from these spaces, and a line end from its
  // bytes: both readable sixteen bytes at a time past what is written.
  static constexpr std::array<char, 256 + 16> Spaces = [] {
    std::array<char, 256 + 16> t{};
    t.fill(' ');
    return t;
  }();
  static constexpr char lineEnd_[32] = {';', 13, 10};
  static constexpr char LfBytes[32] = {';', 10};

  uint8_t last_ = 10;
  uint8_t detour_ = 0;
  // Line ends need more than the classic bytes: a chosen line end, or tidy.
  bool care_ = false;
  bool tidy_ = false;
  // The chosen line end after a ";", as lineEnd_ holds the classic one.
  const char* lineEndBytes_ = lineEnd_;
  uint8_t lineEndSize_ = 2;
  // What was written before the first text (a byte-order mark).
  int64_t start_ = 0;
  // Where the current line begins, while line ends are noted.
  int64_t lineStart_ = 0;
  bool noteLines_ = false;
  bool forced_ = false;
  // Where File's first byte lies in the output: 0 but while a hold or a
  // region sets File aside.
  int64_t base_ = 0;
  // The output held aside, the file it goes to, and that file's base.
  std::string heldText_;
  std::unique_ptr<StringOutput> held_;
  BufferedFile* heldFor_ = nullptr;
  int64_t heldOuterBase_ = 0;
  size_t heldPlaces_ = 0;
  // A region's formatted text, the file it stands in for and that file's
  // base, where the region begins in the output and the source, the
  // places recorded before it, and the last byte written before it.
  std::string regionText_;
  std::unique_ptr<StringOutput> region_;
  BufferedFile* regionFor_ = nullptr;
  int64_t regionOuterBase_ = 0;
  int64_t regionOutput_ = 0;
  int32_t regionSource_ = 0;
  size_t regionPlaces_ = 0;
  uint8_t regionLast_ = 10;
  int32_t lineEndSource_ = -1, lineEndAt_ = 0;
  std::vector<WordPlace>* places_ = nullptr;
};

// A piece as the rules name it, straight to the buffer.
[[gnu::always_inline]] inline void Printer::Put(Piece p) {
  switch (p.Kind) {
    case PieceKind::None:
      return;
    case PieceKind::Blank:
    case PieceKind::Indentation:
      return PutBlanks(p.Text());
    case PieceKind::LineEnd:
      return EndLine();
    case PieceKind::Word: {
      if (detour_ & LineEndInWord) [[unlikely]] {
        const int32_t at = LineEndIn(*Engine);
        if (at >= 0) return PutWordWithLineEnd(p.Text(), static_cast<size_t>(at));
      }
      if (p.Size == 0) return;
      return PutPlacedWord(p.Text());
    }
    case PieceKind::Divider:
      return PutText(p.Text());
  }
}

}  // namespace quorlin
