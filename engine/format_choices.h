// The run's file names and formatting choices with their defaults, written
// once: the engine initialises its fields from them and the front ends'
// settings (app/settings.h) are built on them.
#pragma once
#include <cstdint>
#include <string_view>

namespace quorlin {

inline constexpr std::string_view DefaultInputName = "INPUT.PAS";
inline constexpr std::string_view DefaultOutputName = "OUTPUT.PAS";
inline constexpr std::string_view DefaultDictionaryName = "TPASCAL7.WRD";
inline constexpr std::string_view DefaultAsmDictionaryName = "BASM.WRD";
// The reserved words and directives Free Pascal's objfpc and Delphi modes
// add, loaded only for those dialects.
inline constexpr std::string_view DefaultObjPasDictionaryName = "OBJPAS.WRD";

// The language a source is read in. In tp every word means what it means
// in Turbo Pascal 7 ("try" and "class" are identifiers); auto takes the
// dialect from the source (DetectDialect).
enum DialectCode : uint8_t { DialectTp = 0, DialectObjFpc = 1, DialectDelphi = 2, DialectAuto = 3 };
constexpr bool IsObjectPascal(uint8_t dialect) { return dialect == DialectObjFpc || dialect == DialectDelphi; }
// Free Pascal's objfpc mode nests comments ({ { } } is one); Delphi does not.
constexpr bool NestsComments(uint8_t dialect) { return dialect == DialectObjFpc; }

// The choices, one byte each, with their defaults. Kept apart from the
// names so the delivered blocks can be built from them at compile time.
struct FormatChoices {
  uint8_t KeywordCase = 0;       // 0 dictionary spelling, 1 upper, 2 lower, 3 unchanged
  uint8_t IdentifierCase = 0;    // 0 standardized, 1 upper, 2 lower, 3 unchanged
  uint8_t IndentSpaces = 2;
  uint8_t ProcedureDivider = 1;  // 0 or 1
  uint8_t KeepComments = 0;      // 1 keeps ordinary comments; 0 drops them, as the classic program does
  uint8_t Dialect = DialectTp;   // a DialectCode
  bool operator==(const FormatChoices&) const = default;
};

// How the output's lines end: as the source's first line end (LF for a
// source without one), or always one way.
enum class LineEndStyle : uint8_t { Auto, Lf, CrLf };

// The repository forms' changes to the classic layout, a flag each: all of
// them there, none in the classic form, whose bytes stay as they are.
struct LayoutMends {
  // No blank before a line end, no line end before the first text, and the
  // last line ended as the source's was.
  bool TidyLineEnds = false;
  // The last variant of a record, with no ";" before END, ends its line
  // once: no blank line before the record's END.
  bool VariantEndOnce = false;
  // The last word of a variant part after a line the ";" before it ended
  // starts at the indentation, as the plain-word rule writes it, not after
  // a blank at column 0.
  bool VariantEndIndented = false;
  // A case label's ":" that the scan took with the operators before it
  // (") :") ends the label, as the lone ":" the next pass reads there.
  bool CaseColonAfterOperator = false;
  // In a variant part, a ":" before a "(" word stays on the arm's line:
  // the next pass, reading "( )" apart, sees it inside parentheses. The
  // last word then joins a word that ends in a blank.
  bool VariantColonBeforeParen = false;
  // The word after the line end the scan adds after a ")" in an object
  // starts at the indentation also where the ")" took no blank (")."), as
  // the next pass, which finds a blank there, writes it.
  bool ParenBreakIndents = false;
  // A directive that began its source line starts its output line; one
  // after code follows it after one blank; the lead of a heading (its blank
  // line and divider) goes before the directives that guard it. Kept
  // comments do the same.
  bool DirectiveLines = false;
  static constexpr LayoutMends All() {
    LayoutMends m;
    m.TidyLineEnds = true;
    m.VariantEndOnce = true;
    m.VariantEndIndented = true;
    m.CaseColonAfterOperator = true;
    m.VariantColonBeforeParen = true;
    m.ParenBreakIndents = true;
    m.DirectiveLines = true;
    return m;
  }
  bool operator==(const LayoutMends&) const = default;
};

}  // namespace quorlin
