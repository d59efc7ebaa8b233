// Ordinary comments kept in the output. The rules place every word exactly
// as they do without comments; the interleaver hears the printer's typed
// calls and writes a comment from the source where the word after it is
// written, or, when it follows a word on that word's source line, after
// that word before the next line end. To put a comment between the
// engine's line ends and the indentation of the word after it, the spacing
// the rules write is held while a comment waits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/piece.h"
#include "engine/region_marker.h"

namespace quorlin {

class Formatter;
class Printer;

class CommentInterleaver {
 public:
  // Before a run that keeps comments.
  void Start(const Formatter& engine, Printer& out);

  // The scanner notes the source spans that held comments before a word.
  void NoteComments(int32_t from, int32_t to);
  // As NoteComments for a look-ahead: only a gap already noted grows.
  void NoteLookAheadComments(int32_t from, int32_t to);

  // Something waits (comments noted, blanks held, a line that must end,
  // the last text a comment, the output taken): every write takes the
  // general path. One set of bits, so no test can forget one.
  bool Waits() const { return waits_ != 0; }
  // The current word was written straight: comments after it on its source
  // line go before the next line end.
  void WordPlaced(int32_t wordEnd) { trailingFrom_ = wordEnd; }
  // At the line end after the word just placed: true when comments follow
  // it on its source line (they go before the line end); otherwise none is
  // waited for.
  bool TrailingCommentsFollow(const uint8_t* source) {
    if (!IsLineEndByte(source[trailingFrom_])) return true;
    trailingFrom_ = -1;
    return false;
  }
  // The same when no word may have been placed since the last line end.
  bool AnyTrailingCommentsFollow(const uint8_t* source) {
    return trailingFrom_ >= 0 && TrailingCommentsFollow(source);
  }

  // A word began its output line after `indent` blanks: the indentation
  // of the code above a comment group hung under it.
  void LineBegun(size_t indent) { lineIndent_ = static_cast<int32_t>(indent); }
  // A line end of the rules is held back while comments wait.
  bool HoldsLineEnd() const { return heldLineEnd_; }
  // The comments before the current word, past a group that belongs to the
  // code above, begin on their own line with a ruler of the author's (20
  // or more of one rule character), which stands for the divider.
  bool RulerAboveWord() const;

  // The paths the printer hands over.
  void EndLineAfterTrailingComments();
  // A text that begins with a line end, while nothing waits: the comments
  // after the word before go first.
  void WriteFromLineEnd(Piece lineEnd, Piece b, Piece c);
  // The general path: every piece in turn, then a line end for a line.
  void WriteWhileWaiting(Piece a, Piece b, Piece c, bool line);
  // After the source's last word: the comments left.
  void Finish();
  // The printer ended a line while a group of aligned comments is held.
  void HeldLineEnd();
  // The group held, padded to its column and written out.
  void EndGroup();

  // An unterminated comment runs to the end of the output: its text, line
  // ends and all, is the source's.
  bool TookOutput() const { return Is(OutputTaken); }

  // Tests only: every write takes the general path.
  void ForceGeneralPath() { waits_ |= Forced; }

 private:
  enum WaitBits : uint8_t {
    Spans = 1,         // comments noted before a word
    BlanksHeld = 2,    // the rules' spacing, held while a comment waits
    LineMustEnd = 4,   // after a "//" or an own-line comment nothing may join the line
    AfterComment = 8,  // the last text written was a comment
    OutputTaken = 16,  // an unterminated comment runs to the end: nothing may follow it
    Forced = 32,
  };
  static bool IsLineEndByte(uint8_t c) { return c == 10 || c == 13; }
  bool Is(WaitBits bit) const { return waits_ & bit; }
  void Set(WaitBits bit, bool on) { waits_ = on ? (waits_ | bit) : (waits_ & ~bit); }

  void Take(Piece p);
  // `lineEndAt`: where the word has its line end (after an object's
  // ancestor list); -1: none.
  void PlaceWord(std::string_view word, int32_t lineEndAt = -1);
  void WriteTrailingComments();
  void WriteTrailingCommentsAt(const uint8_t* src, int32_t pos);
  int32_t CommentEnd(int32_t pos, bool& lineEnds) const;
  int32_t WriteBraceComment(int32_t pos);
  // The region mark of the comment at pos; a mark ends the aligned group.
  RegionMark MarkAt(int32_t pos);
  RegionMark MarkFound(int32_t pos);
  // Any comment at pos, its end known unless in braces: its end. A region
  // left alone ends before an "on" mark and begins after an "off" mark.
  int32_t WriteCommentAt(int32_t pos, bool brace, int32_t end, bool lineEnds, RegionMark mark);
  int32_t WriteMark(int32_t pos, bool brace, int32_t end, bool lineEnds, RegionMark mark);
  void WriteComment(int32_t from, int32_t to, bool lineEnds);
  // A closed comment that spans lines: its continuation lines move with
  // its first line where they have the room.
  void WriteCommentLines(int32_t from, int32_t to);
  int32_t ContinuationShift(int32_t from, int32_t to) const;
  void PutShiftedLead(const uint8_t* from, const uint8_t* to, int32_t shift);
  bool IsDividerInSource(int32_t from, int32_t to) const;
  // The source's line structure around a comment.
  bool EndsSourceLine(int32_t end) const;
  int32_t SourceColumn(int32_t pos, int32_t& lineStart) const;
  size_t ContinuationIndent();
  size_t BodyIndent() const;
  size_t OwnLineIndent(int32_t pos, std::string_view word, bool wordStartsLine, size_t continuation) const;
  bool RegionBeginsFrom(int32_t pos) const;
  int32_t MarkEndFrom(int32_t pos, int32_t to, RegionMark mark) const;
  void PutContinuation(size_t indent);
  int32_t CommentEndAt(int32_t pos) const;
  bool IsRuler(int32_t from, int32_t to) const;
  int32_t GroupAboveEnd(bool& blankBelow) const;
  bool WriteGroupAbove();
  int32_t RegionEndInSpan(bool& blankBelow) const;
  void HoldBlanks(std::string_view blanks, bool lineEnd);
  void ReleaseBlanks();
  void DropHeldBlanks();
  void PutBlanks(std::string_view s, bool lineEnd);
  void PutText(std::string_view s);
  void PutIndentation(size_t n);
  void PutLineEnd();
  // Trailing comments that shared a source column on neighbouring lines
  // share an output column; an own-line comment that carries one on, in
  // its column, goes under it.
  bool EndsLineOnItsOwn(int32_t pos, int32_t& end) const;
  int32_t NextLineStart(int32_t end) const;
  bool FirstCommentAt(int32_t lineStart, int32_t column) const;
  void AlignTrailing(int32_t pos);
  bool AlignOwnLine(int32_t pos);
  void JoinGroup(int32_t end, bool trailing);

  // An ordinary comment in braces begins at pos (no directive), one whose
  // first "}" ends it: found and written in one pass.
  bool OnePassBrace(const uint8_t* src, int32_t pos) const {
    return src[pos] == '{' && src[pos + 1] != '$' && !nests_;
  }
  bool ClosesAtEnd(int32_t from, int32_t to) const;

  const Formatter* engine_ = nullptr;
  Printer* out_ = nullptr;
  bool nests_ = false;  // comments nest (the engine's dialect)

  struct CommentSpan {
    int32_t From, To;
  };
  std::vector<CommentSpan> commentSpans_;
  int32_t commentsWrittenTo_ = 0;  // comments before this index have been written
  int32_t trailingFrom_ = -1;      // the end of the last word placed, while its comments may wait
  std::string heldBlanks_;         // the rules' spacing, held while a comment waits
  bool heldLineEnd_ = false;       // the held spacing holds a line end
  uint8_t waits_ = 0;
  // A divider line waits for its heading, the word current when it was
  // written: that word's end, which no later word's placing matches; -1
  // for none. Kept so, no word's write has to end the wait.
  int32_t dividerFor_ = -1;
  // The last line a comment broke a statement onto: where it begins in the
  // output and its indentation, which the statement's further lines keep.
  int64_t continuationLine_ = -1;
  size_t continuationIndent_ = 0;
  // The indentation of the last output line a word began; -1 before one.
  int32_t lineIndent_ = -1;

  // No aligned column past this one (0-based); a comment whose code reaches
  // it stays one blank after the code.
  static constexpr int32_t AlignLimit = 79;
  struct GroupComment {
    int64_t At;      // where it begins in the held output
    int32_t Column;  // its column there
    bool Trailing;   // after code, not under the comment above
  };
  std::vector<GroupComment> group_;
  int32_t groupColumn_ = -1;     // the group's source column; -1: none held
  int32_t groupNextLine_ = -1;   // the source line a further comment must be on
  bool groupOnLine_ = false;     // the current output line holds one of them
};

}  // namespace quorlin
