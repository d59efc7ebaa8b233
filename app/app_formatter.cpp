/*
 * Ties the engine to the program around it. CopySettings fills an engine before its run; during
 * the run the engine calls back into AppFormatter, which turns error codes into message lines and
 * hands them, like progress, to the display if there is one. Bare dictionary names become paths on
 * the way to the engine's loader, tried against an ordered list of directories. The message text
 * is CP437 and is converted only where it is written out as UTF-8.
 */
#include "app/app_formatter.h"

#include <unistd.h>

#include "platform/file_names.h"
#include "platform/own_executable.h"

namespace quorlin {

#ifndef QUORLIN_DATA_DIR
// Both directory macros must be string literals: DataDirectories joins "/" to them by literal
// concatenation.
#define QUORLIN_DATA_DIR "/usr/local/share/quorlin"
#endif
#ifndef QUORLIN_DATA_FROM_BIN
#define QUORLIN_DATA_FROM_BIN "../share/quorlin"
#endif

void AppFormatter::ReportError(uint8_t code) {
  Formatter::ReportError(code);
  if (!Display) return;
  // DictionaryLongLine holds the number of the offending line, and zero means the load failed for
  // another reason; then the general message is shown.
  if (DictionaryLongLine && (code == ErrorPascalDictionary || code == ErrorAsmDictionary || code == ErrorDialectDictionary)) {
    const std::string& name = code == ErrorPascalDictionary ? DictionaryName
                              : code == ErrorAsmDictionary  ? AsmDictionaryName
                                                            : ObjPasDictionaryName;
    Display->ShowError(code, LongDictionaryLineLines(code, name, DictionaryLongLine));
  } else {
    Display->ShowError(code, ErrorMessageLines(code));
  }
}

void AppFormatter::ShowProgress(uint8_t kind) {
  // The engine passed over the display's quiet positions already.
  if (kind == 1 && Display) Display->ShowProgress(ReadPos, Length);
}

// Both dictionaries load through here, so both names are resolved.
bool AppFormatter::LoadDictionary(const std::string& name) {
  // A name found nowhere comes back unchanged, so the engine still tries the name the user gave.
  return Formatter::LoadDictionary(ResolveDictionaryName(name));
}

void CopySettings(const FormatSettings& settings, Formatter& engine) {
  engine.InputName = settings.InputName;
  engine.OutputName = settings.OutputName;
  engine.DictionaryName = settings.DictionaryName;
  engine.AsmDictionaryName = settings.AsmDictionaryName;
  // Each row pairs a settings member with an engine member, so a choice added to the table is
  // copied without a change here.
  for (const ChoiceSpec& c : Choices) engine.*c.EngineField = settings.*c.Field;
  // An explicit line end wins; without one, repository forms follow the source and the classic run
  // writes CR LF.
  engine.LineEnds = settings.LineEnds.value_or(settings.RepositoryForm ? LineEndStyle::Auto : LineEndStyle::CrLf);
  engine.Mends = settings.RepositoryForm ? LayoutMends::All() : LayoutMends{};
}

// A hex escape takes in every hex digit that follows it, so each accented letter here must be
// followed by a character that is not one, such as a space. The first two lines of each dictionary
// message must name the dictionary, because LongDictionaryLineLines keeps just those.
std::vector<std::string> ErrorMessageLines(uint8_t code) {
  switch (code) {
    case ErrorPascalDictionary:
      return {"Errore caricando il dizionario delle parole riservate di", "Turbo Pascal.",
              "Probabilmente il file specificato come dizionario non ",
              "esiste oppure \x8A di sola lettura e non pu\x95 essere aperto."};
    case ErrorAsmDictionary:
      return {"Errore caricando il dizionario delle parole riservate di", "\"Turbo Pascal built-in assembler\".",
              "Probabilmente il file specificato come dizionario non ",
              "esiste oppure \x8A di sola lettura e non pu\x95 essere aperto."};
    case ErrorDialectDictionary:
      return {"Errore caricando il dizionario delle parole riservate di", "Object Pascal (OBJPAS.WRD).",
              "Probabilmente il file non esiste accanto al programma",
              "oppure non pu\x95 essere aperto."};
    case ErrorInputFile:
      return {"Errore caricando il file di input contenente il listato", "da riordinare.",
              "Probabilmente il file specificato non esiste oppure \x8A di", "sola lettura e non pu\x95 essere aperto."};
    case ErrorOutputFile:
      return {"Errore registrando il file di output.", "Ci\x95 pu\x95 essere dovuto ad una condizione di \"disco ",
              "pieno\", di \"disco protetto da scrittura\" oppure il file",
              "che si sta registrando esiste gi\x85 ed \x8A di sola lettura."};
    case ErrorSourceTooLarge:
      return {"Errore caricando il file di input in memoria.",
              "Il file di input \x8A troppo grosso per essere caricato in",
              "memoria, quindi non pu\x95 essere elaborato. Cerca di ren-",
              "dere pi\x97 piccolo il file (suddividilo in unit) e riprova."};
    default:
      return {"Errore numero " + std::to_string(code)};
  }
}

std::string LongDictionaryLineReason(int line) {
  return "la riga " + std::to_string(line) + " \x8A troppo lunga (pi\x97 di " +
         std::to_string(WordTable::MaxWordLength) + " caratteri)";
}

std::vector<std::string> LongDictionaryLineLines(uint8_t code, std::string_view name, int line) {
  std::vector<std::string> lines = ErrorMessageLines(code);
  lines.resize(2);
  lines.push_back(LongDictionaryLineReason(line) + " in:");
  lines.back()[0] = 'L';  // the window's sentence begins there
  // The name's cells on one row of the window: a line end in it must not
  // split the message, and a long path keeps its end, where the file's name is.
  std::string cells = NameToCells(name);
  for (char& c : cells)
    if (c == '\t' || c == '\n' || c == '\r') c = static_cast<char>(NameStandIn);
  constexpr size_t Row = 56;
  // CP437 uses one byte per cell, so size() is the width: a name of 60 cells becomes "..." and its
  // last 53, 56 in all.
  if (cells.size() > Row) cells = "..." + cells.substr(cells.size() - (Row - 3));
  lines.push_back(cells);
  return lines;
}

// The products are taken in 64 bits, since position * 100 passes 32 bits beyond about 21 million.
// With width 50, position 1 of 3 gives 16 cells and 33 percent.
ProgressBar ProgressBarFor(int32_t position, int32_t total, uint8_t width) {
  if (total == 0) return {0, 0};
  return {static_cast<int32_t>((int64_t{width} * position) / total),
          static_cast<uint8_t>((int64_t{position} * 100) / total)};
}

std::string ProgressBarCells(int32_t filled, uint8_t width) {
  // Clamping keeps width - solid from going negative, which the cast to size_t would turn into a
  // huge length.
  const int32_t solid = filled < 0 ? 0 : (filled > width ? width : filled);
  std::string bar(static_cast<size_t>(solid), '\xD9');
  bar.append(static_cast<size_t>(width - solid), ' ');
  return bar;
}

std::string ProgressBarText(int32_t position, int32_t total, uint8_t width, uint8_t& percentage) {
  const ProgressBar bar = ProgressBarFor(position, total, width);
  percentage = bar.Percentage;
  return ProgressBarCells(bar.Filled, width);
}

std::string ProgramDirectory() {
  const std::string path = OwnExecutablePath();
  if (path.empty()) return "./";
  return path.substr(0, path.rfind('/') + 1);
}

namespace {
// Beside the program, in the data directory of the tree it is installed in,
// in the data directory chosen at build time.
std::vector<std::string> DataDirectories() {
  const std::string program = ProgramDirectory();
  // Each entry ends in "/", so callers append the name directly: /opt/q/bin/ also yields
  // /opt/q/bin/../share/quorlin/.
  return {program, program + QUORLIN_DATA_FROM_BIN "/", std::string(QUORLIN_DATA_DIR "/")};
}
}  // namespace

std::string ResolveDictionaryName(const std::string& name) {
  // F_OK tests existence alone, so an unreadable file in the current directory still hides a
  // shipped one.
  if (name.empty() || name.find('/') != std::string::npos || ::access(name.c_str(), F_OK) == 0) return name;
  for (const std::string& dir : DataDirectories()) {
    const std::string candidate = dir + name;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
  }
  return name;
}

// Unlike ResolveDictionaryName this skips the current directory, and its fallback does not mean
// the file is there.
std::string ShippedDictionaryDirectory(const std::string& name) {
  for (const std::string& dir : DataDirectories())
    if (::access((dir + name).c_str(), F_OK) == 0) return dir;
  return ProgramDirectory();
}

}  // namespace quorlin
