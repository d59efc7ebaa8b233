#include "app/app_formatter.h"

#include <climits>
#include <unistd.h>

namespace quorlin {

#ifndef QUORLIN_DATA_DIR
#define QUORLIN_DATA_DIR "/usr/local/share/quorlin"
#endif

void AppFormatter::ReportError(uint8_t code) {
  Formatter::ReportError(code);
  if (Display) Display->ShowError(code, ErrorMessageLines(code));
}

void AppFormatter::ShowProgress(uint8_t kind) {
  if (kind == 1 && Display) Display->ShowProgress(ReadPos, Length);
}

bool AppFormatter::LoadDictionary() {
  // DictionaryName also carries the assembler dictionary's name while that
  // one loads, so both are resolved here.
  const std::string given = DictionaryName;
  DictionaryName = ResolveDictionaryName(given);
  const bool ok = Formatter::LoadDictionary();
  DictionaryName = given;
  return ok;
}

void CopySettings(const FormatSettings& settings, Formatter& engine) {
  engine.InputName = settings.InputName;
  engine.OutputName = settings.OutputName;
  engine.DictionaryName = settings.DictionaryName;
  engine.AsmDictionaryName = settings.AsmDictionaryName;
  engine.KeywordCase = settings.KeywordCase;
  engine.IdentifierCase = settings.IdentifierCase;
  engine.IndentSpaces = settings.IndentSpaces;
  engine.ProcedureDivider = settings.ProcedureDivider;
  engine.KeepComments = settings.KeepComments;
}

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

std::string ProgressBarText(int32_t position, int32_t total, uint8_t width, uint8_t& percentage) {
  const int32_t filled = total ? static_cast<int32_t>((int64_t{width} * position) / total) : 0;
  percentage = total ? static_cast<uint8_t>((int64_t{position} * 100) / total) : 0;
  std::string bar;
  const int32_t solid = filled < 0 ? 0 : (filled > width ? width : filled);
  bar.assign(static_cast<size_t>(solid), '\xD9');
  bar.append(static_cast<size_t>(width - solid), ' ');
  return bar;
}

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

std::string ResolveDictionaryName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || ::access(name.c_str(), F_OK) == 0) return name;
  for (const std::string& dir : {ProgramDirectory(), std::string(QUORLIN_DATA_DIR "/")}) {
    const std::string candidate = dir + name;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
  }
  return name;
}

}  // namespace quorlin
